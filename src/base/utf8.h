#pragma once
#include <string_view>

namespace pisko {

inline constexpr char32_t kBadUtf8 = 0xFFFFFFFF;

// The code point at s[at], at moved past it; kBadUtf8 (at moved one byte)
// for a malformed or cut sequence.
inline char32_t next_code_point(std::string_view s, std::size_t& at) {
    const auto c = static_cast<unsigned char>(s[at]);
    const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || at + static_cast<std::size_t>(extra) >= s.size()) {
        ++at;
        return kBadUtf8;
    }
    char32_t code = extra == 0 ? c : c & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const auto k = static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
        if ((k & 0xC0) != 0x80) {
            ++at;
            return kBadUtf8;
        }
        code = code << 6 | (k & 0x3F);
    }
    at += static_cast<std::size_t>(extra) + 1;
    return code;
}

}  // namespace pisko
