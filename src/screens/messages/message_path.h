#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pisko {

// A typed file name as a path of the file tree: a leading "c:" starts at the
// root, "\" separates directories; any other drive letter names nothing.
std::optional<std::string> message_file_path(std::string_view name);

}  // namespace pisko
