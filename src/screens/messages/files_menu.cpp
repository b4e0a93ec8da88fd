#include "screens/messages/files_menu.h"

namespace pisko {

// Not built yet: the menu bar keeps its item highlighted.
Move open_files_menu(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::files)}; }
Move files_menu(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::files)}; }

}  // namespace pisko
