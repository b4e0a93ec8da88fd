#pragma once
#include "screens/common/context.h"
#include "screens/common/states.h"

namespace pisko {

enum class NumberKind : int { frequency = 0, unit_length = 1 };

// The small modal entry box: shows the parameter's value, reads digits until
// Enter and returns the number typed, or the current value when none was.
// Leaves the box on the screen and the whole screen as the window.
int enter_number(Context& ctx, NumberKind kind);

Move set_frequency(Context& ctx);
Move set_unit_length(Context& ctx);
Move reset_parameters(Context& ctx);

}  // namespace pisko
