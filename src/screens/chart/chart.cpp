#include "screens/chart/chart.h"

namespace pisko {

// Not built yet: the menu bar keeps its item highlighted.
Move open_chart(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::chart)}; }
Move chart(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::chart)}; }

}  // namespace pisko
