/*
 * Turns a typed name into a file tree path, or into nothing for a foreign drive.
 */
#include "screens/messages/message_path.h"

#include <cctype>

namespace pisko {

std::optional<std::string> message_file_path(std::string_view name) {
    std::string path;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
        if (std::tolower(static_cast<unsigned char>(name[0])) != 'c') return std::nullopt;
        name.remove_prefix(2);
        // "c:a\b" becomes "/a/b" and "c:" alone "/"; "c:\a" brings its own slash.
        if (name.empty() || (name[0] != '\\' && name[0] != '/')) path = "/";
    }
    for (char c : name) path += c == '\\' ? '/' : c;
    return path;
}

}  // namespace pisko
