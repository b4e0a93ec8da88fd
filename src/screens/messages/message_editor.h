#pragma once
#include "app/context.h"
#include "base/states.h"

namespace pisko {

Move open_message_editor(Context& ctx);

}  // namespace pisko
