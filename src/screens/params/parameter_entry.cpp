#include "screens/params/parameter_entry.h"

namespace pisko {

// Not built yet: the menu bar keeps its item highlighted.
Move set_frequency(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::parameters)}; }
Move set_unit_length(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::parameters)}; }
Move reset_parameters(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::parameters)}; }

}  // namespace pisko
