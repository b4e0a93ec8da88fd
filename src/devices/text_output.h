#pragma once
#include <string>
#include <string_view>

namespace pisko {

// Standard output or standard error, unbuffered.
class TextOutput {
public:
    virtual ~TextOutput() = default;
    virtual void write(std::string_view bytes) = 0;
    // True once a write did not go out whole (a full disk, a closed pipe).
    virtual bool failed() const { return false; }
};

// A name as a message line may show it: control bytes (and the backslash that
// introduces an escape) written as C escapes, so a name cannot move the cursor,
// recolour the terminal or break the line.
inline std::string printable(std::string_view name) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\\') {
            out += "\\\\";
        } else if (b < 0x20 || b == 0x7F) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace pisko
