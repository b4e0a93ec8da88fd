#pragma once
#include "app/context.h"
#include "ui/states.h"

namespace pisko {

Move message_actions(Context& ctx);
Move sound_message(Context& ctx);
Move save_message(Context& ctx);
Move message_name_entry(Context& ctx);

}  // namespace pisko
