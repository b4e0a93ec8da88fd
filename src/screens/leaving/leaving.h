#pragma once
#include "screens/common/context.h"
#include "screens/common/states.h"

namespace pisko {

Move confirm_exit(Context& ctx);
Move leave_program(Context& ctx);

// The answer to Ctrl-Break: a black window, the reproach, ten seconds, the end.
[[noreturn]] void break_handler(Context& ctx);

}  // namespace pisko
