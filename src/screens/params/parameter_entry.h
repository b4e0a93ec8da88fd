#pragma once
#include "app/context.h"
#include "ui/states.h"

namespace pisko {

Move set_frequency(Context& ctx);
Move set_unit_length(Context& ctx);
Move reset_parameters(Context& ctx);

}  // namespace pisko
