#pragma once
#include "app/context.h"
#include "ui/states.h"

namespace pisko {

Move open_chart(Context& ctx);
Move chart(Context& ctx);

}  // namespace pisko
