#pragma once
#include "base/states.h"
#include "screens/common/context.h"

namespace pisko {

Move show_info_box(Context& ctx);
Move show_intro_box(Context& ctx);

}  // namespace pisko
