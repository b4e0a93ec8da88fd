#pragma once

#include "base/states.h"
#include "screens/common/context.h"

namespace pisko {

// The recovery state after a disk error, by disk_error_context.
Move disk_error_recovery(Context& ctx);

// The red parameter-file box after a disk error; ends the program with status 1.
[[noreturn]] void config_error_screen(Context& ctx);

}  // namespace pisko
