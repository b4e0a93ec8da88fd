#include "screens/hangman/hangman.h"

namespace pisko {

// Not built yet: the menu bar keeps its item highlighted.
Move start_hangman(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::quiz)}; }
Move hangman_game(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::quiz)}; }

}  // namespace pisko
