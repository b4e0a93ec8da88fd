#pragma once
#include "screens/common/context.h"
#include "base/states.h"

namespace pisko {

Move message_actions(Context& ctx);
Move sound_message(Context& ctx);

}  // namespace pisko
