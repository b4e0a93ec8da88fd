#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "screens/common/context.h"
#include "base/states.h"

namespace pisko {

Move message_actions(Context& ctx);
Move sound_message(Context& ctx);
Move save_message(Context& ctx);
Move message_name_entry(Context& ctx);

// A typed file name as a path of the file tree: a leading "c:" starts at the
// root, "\" separates directories; any other drive letter names nothing.
std::optional<std::string> message_file_path(std::string_view name);

}  // namespace pisko
