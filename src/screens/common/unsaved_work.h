#pragma once
#include "screens/common/context.h"

namespace pisko {

// Whether ending now would lose what the user made: parameters changed since
// they were loaded, or a message typed (or being typed) and not saved since.
// A face that can be closed from outside the program (the page's tab) asks
// this before it lets go.
bool work_unsaved(const Context& ctx);

}  // namespace pisko
