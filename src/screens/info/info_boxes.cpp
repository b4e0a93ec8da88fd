#include "screens/info/info_boxes.h"

namespace pisko {

// Not built yet: the menu bar keeps its item highlighted.
Move show_info_box(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::info)}; }
Move show_intro_box(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::intro)}; }

}  // namespace pisko
