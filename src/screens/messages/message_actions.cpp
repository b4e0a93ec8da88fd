#include "screens/messages/message_actions.h"

namespace pisko {

// Not built yet: the menu bar keeps its item highlighted.
Move message_actions(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::files)}; }
Move sound_message(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::files)}; }
Move save_message(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::files)}; }
Move message_name_entry(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::files)}; }

}  // namespace pisko
