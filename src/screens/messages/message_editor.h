#pragma once
#include "screens/common/context.h"
#include "base/states.h"

namespace pisko {

Move open_message_editor(Context& ctx);

}  // namespace pisko
