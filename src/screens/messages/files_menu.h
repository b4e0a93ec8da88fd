#pragma once
#include "screens/common/context.h"
#include "base/states.h"

namespace pisko {

Move open_files_menu(Context& ctx);
Move files_menu(Context& ctx);

}  // namespace pisko
