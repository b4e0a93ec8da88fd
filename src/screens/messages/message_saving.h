#pragma once
#include "screens/common/context.h"
#include "screens/common/states.h"

namespace pisko {

// The file-name box over the message box.
Move save_message(Context& ctx);
// The name typed in it; the message written to that file.
Move message_name_entry(Context& ctx);

}  // namespace pisko
