/*
 * State that takes typed text into ctx.text, then passes to the buttons.
 */
#pragma once
#include "screens/common/context.h"
#include "screens/common/states.h"

namespace pisko {

Move open_message_editor(Context& ctx);

}  // namespace pisko
