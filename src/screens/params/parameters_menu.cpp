#include "screens/params/parameters_menu.h"

namespace pisko {

// Not built yet: the menu bar keeps its item highlighted.
Move open_parameters_menu(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::parameters)}; }
Move parameters_menu(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::parameters)}; }

}  // namespace pisko
