#pragma once
#include "screens/common/states.h"
#include "ui/io.h"

namespace pisko {

// The idle bar: no item highlighted; the pointer's column picks an item.
Move idle_menu_bar(Io& io);
// One item highlighted on green; its neighbours follow the pointer.
Move highlighted_item(Io& io, MenuItem item);

}  // namespace pisko
