/*
 * Each state here reads one key, drops it and returns idle_menu_bar.
 */
#include "ui/menu_bar.h"

namespace pisko {

Move idle_menu_bar(Io& io) {
    read_key(io);
    return {State::idle_menu_bar};
}

Move highlighted_item(Io& io, MenuItem) {
    read_key(io);
    return {State::idle_menu_bar};
}

}  // namespace pisko
