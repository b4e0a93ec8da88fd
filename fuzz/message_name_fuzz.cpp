// A typed name maps to a path of the one file tree: "\" becomes "/", only
// drive C: names anything, and "c:" starts at the root.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "screens/messages/message_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view name(reinterpret_cast<const char*>(data), size);
    auto path = pisko::message_file_path(name);
    bool has_drive = name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
    bool drive_c = has_drive && (name[0] == 'c' || name[0] == 'C');
    if (has_drive && !drive_c) {
        if (path) std::abort();
        return 0;
    }
    if (!path) std::abort();
    if (path->find('\\') != std::string::npos) std::abort();
    if (drive_c && (path->empty() || (*path)[0] != '/')) std::abort();
    if (!has_drive && path->size() != name.size()) std::abort();
    return 0;
}
