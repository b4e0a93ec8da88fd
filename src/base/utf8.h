#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace pisko {

inline constexpr char32_t kBadUtf8 = 0xFFFFFFFF;

// Strict UTF-8, a byte at a time, for input that arrives in pieces (a
// terminal's reads). Only the shortest form of a code point is one: no
// overlong forms, no surrogates (U+D800-U+DFFF), nothing above U+10FFFF.
class Utf8Decoder {
public:
    enum class Step {
        more,        // a character has begun, more bytes are due
        code_point,  // a character is whole: code_point() holds it
        bad,         // the bytes so far are no character and are dropped
        bad_retry,   // the same, and this byte cannot go on one: it starts afresh
    };
    Step feed(unsigned char b);
    char32_t code_point() const { return code_; }
    // A character has begun and is not whole yet.
    bool midway() const { return due_ > 0; }

private:
    char32_t code_ = 0;
    int due_ = 0;  // continuation bytes still due
    unsigned char low_ = 0x80, high_ = 0xBF;  // the range the next byte must be in
};

// The code point at s[at], at moved past it; kBadUtf8 for a malformed or cut
// sequence, at moved past what cannot be one (at least one byte).
char32_t next_code_point(std::string_view s, std::size_t& at);

// Appends a code point of the Basic Multilingual Plane (every glyph of code
// page 437 is one) as UTF-8.
void append_utf8(char32_t cp, std::string& out);

}  // namespace pisko
