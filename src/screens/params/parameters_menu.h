#pragma once
#include "app/context.h"
#include "ui/states.h"

namespace pisko {

Move open_parameters_menu(Context& ctx);
Move parameters_menu(Context& ctx);

}  // namespace pisko
