/*
 * The button states; sound_message hands back to message_actions.
 */
#pragma once
#include "screens/common/context.h"
#include "screens/common/states.h"

namespace pisko {

Move message_actions(Context& ctx);
Move sound_message(Context& ctx);

}  // namespace pisko
