/*
 * Looks up the compiled terminfo entry for a terminal name and reads one fact from it.
 * terminal_can_move_cursor settles the plain cases from the name, read_entry takes the first file
 * found along the search path, and entry_has_cursor_address walks that file's sections to one
 * string offset. An entry that is not found or cannot be read counts as able to move the cursor.
 */
#include "platform/terminal/terminfo.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pisko {

namespace {

// In octal: 0432 is 0x011A, so such a file starts with the bytes 1A 01; 01036 is 0x021E, the bytes
// 1E 02.
constexpr int kLegacyMagic = 0432;    // numbers of 16 bits
constexpr int kExtendedMagic = 01036;  // numbers of 32 bits
constexpr int kCursorAddress = 10;     // its index among the strings

// The caller checks that at + 1 is inside bytes. The casts keep bytes from 0x80 up from turning
// negative, so the result is 0 to 65535.
int le16(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// The order is the search order: the user's own directories come before the system's, so a private
// entry hides the shared one.
std::vector<std::string> terminfo_dirs() {
    std::vector<std::string> dirs;
    if (const char* own = std::getenv("TERMINFO"); own && *own) dirs.emplace_back(own);
    if (const char* home = std::getenv("HOME"); home && *home) dirs.push_back(std::string(home) + "/.terminfo");
    if (const char* list = std::getenv("TERMINFO_DIRS")) {
        std::stringstream in(list);
        for (std::string dir; std::getline(in, dir, ':');)
            if (!dir.empty()) dirs.push_back(dir);
    }
    for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) dirs.emplace_back(dir);
    return dirs;
}

std::optional<std::string> read_entry(const std::string& name) {
    char hex[3];
    static const char digits[] = "0123456789abcdef";
    hex[0] = digits[static_cast<unsigned char>(name[0]) >> 4];
    hex[1] = digits[static_cast<unsigned char>(name[0]) & 0xF];
    hex[2] = '\0';
    for (const std::string& dir : terminfo_dirs()) {
        // Databases name the subdirectory by the first letter or by its hex code: "xterm" is tried
        // as x/xterm, then as 78/xterm.
        for (const std::string& sub : {std::string(1, name[0]), std::string(hex)}) {
            std::ifstream in(dir + "/" + sub + "/" + name, std::ios::binary);
            if (!in) continue;
            std::ostringstream bytes;
            bytes << in.rdbuf();
            return bytes.str();
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<bool> entry_has_cursor_address(std::string_view entry) {
    if (entry.size() < 12) return std::nullopt;
    const int magic = le16(entry, 0);
    if (magic != kLegacyMagic && magic != kExtendedMagic) return std::nullopt;
    const std::size_t names = static_cast<std::size_t>(le16(entry, 2)), bools = static_cast<std::size_t>(le16(entry, 4));
    const std::size_t numbers = static_cast<std::size_t>(le16(entry, 6)), strings = static_cast<std::size_t>(le16(entry, 8));
    // An entry may end its string list early; with 10 strings or fewer, index 10 is not there and
    // the capability is absent.
    if (strings <= kCursorAddress) return false;
    std::size_t at = 12 + names + bools;
    at += at % 2;  // the numbers start on an even byte
    // With 20 bytes of names, 37 booleans and 10 short numbers, at goes from 69 to 70, then to 90,
    // and the wanted offset is at 110.
    at += numbers * (magic == kExtendedMagic ? 4 : 2);
    at += 2 * kCursorAddress;
    if (at + 2 > entry.size()) return std::nullopt;
    const int offset = le16(entry, at);
    // 0xFFFF absent, 0xFFFE cancelled.
    return offset < 0xFFFE;
}

bool terminal_can_move_cursor(const char* term) {
    if (!term || !*term) return false;
    const std::string name(term);
    if (name == "dumb") return false;
    // A name is one file in the database, never a path.
    if (name.find('/') != std::string::npos || name == "." || name == "..") return true;
    if (auto entry = read_entry(name))
        if (auto has = entry_has_cursor_address(*entry)) return *has;
    return true;
}

}  // namespace pisko
