#include "screens/messages/message_editor.h"

namespace pisko {

// Not built yet: the menu bar keeps its item highlighted.
Move open_message_editor(Context&) { return {State::highlighted_item, static_cast<int>(MenuItem::files)}; }

}  // namespace pisko
