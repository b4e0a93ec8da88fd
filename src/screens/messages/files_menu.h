#pragma once
#include "base/states.h"
#include "screens/common/context.h"

namespace pisko {

Move open_files_menu(Context& ctx);
Move files_menu(Context& ctx);

}  // namespace pisko
