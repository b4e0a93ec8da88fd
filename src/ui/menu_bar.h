/*
 * Two program states that take the Io and return a Move.
 */
#pragma once
#include "ui/io.h"
#include "ui/states.h"

namespace pisko {

Move idle_menu_bar(Io& io);
Move highlighted_item(Io& io, MenuItem item);

}  // namespace pisko
