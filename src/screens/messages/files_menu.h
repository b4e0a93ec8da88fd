/*
 * States of the dropdown that leads to the message editor or the file browser.
 */
#pragma once
#include "screens/common/context.h"
#include "screens/common/states.h"

namespace pisko {

Move open_files_menu(Context& ctx);
Move files_menu(Context& ctx);

}  // namespace pisko
