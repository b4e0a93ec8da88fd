/*
 * Two box states that both lead back to the idle bar.
 */
#pragma once
#include "screens/common/context.h"
#include "screens/common/states.h"

namespace pisko {

Move show_info_box(Context& ctx);
Move show_intro_box(Context& ctx);

}  // namespace pisko
