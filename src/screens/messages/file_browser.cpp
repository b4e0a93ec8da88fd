#include "screens/messages/file_browser.h"

namespace pisko {

// Not built yet: the menu bar keeps its item highlighted.
Move open_file_browser(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::files)}; }
Move show_directory_screen(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::files)}; }
Move browse_files(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::files)}; }

}  // namespace pisko
