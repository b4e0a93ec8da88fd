#pragma once
#include "screens/common/context.h"
#include "screens/common/states.h"

namespace pisko {

// The recovery state after a disk error, by disk_error_context.
Move disk_error_recovery(Context& ctx);

}  // namespace pisko
