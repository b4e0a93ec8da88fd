#pragma once
#include <string>
#include <string_view>

#include "devices/file_system.h"

namespace pisko {

// Puts contents under the path (relative to the directory at), as
// FileSystem::replace_file describes: the old file stays whole until the new
// one is complete, and then keeps its owner, group, mode bits, extended
// attributes and hard links; two saves at once end with one text or the
// other, whole.
FileResult replace_at(int at, const std::string& path, std::string_view contents);

}  // namespace pisko
