#pragma once
#include "base/states.h"
#include "screens/common/context.h"

namespace pisko {

Move open_message_editor(Context& ctx);

}  // namespace pisko
