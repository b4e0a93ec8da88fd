#pragma once
#include "base/states.h"
#include "screens/common/context.h"

namespace pisko {

Move message_actions(Context& ctx);
Move sound_message(Context& ctx);

}  // namespace pisko
