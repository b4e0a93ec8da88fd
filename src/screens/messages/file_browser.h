#pragma once
#include "app/context.h"
#include "ui/states.h"

namespace pisko {

Move open_file_browser(Context& ctx);
Move show_directory_screen(Context& ctx);
Move browse_files(Context& ctx);

}  // namespace pisko
