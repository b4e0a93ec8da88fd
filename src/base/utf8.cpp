/*
 * Decodes UTF-8 strictly and encodes code points back into it. The decoder keeps the bits gathered
 * so far, the number of bytes due and the range allowed for the next byte, so a character may be
 * split between reads. next_code_point runs a fresh decoder over a string for each character.
 */
#include "base/utf8.h"

namespace pisko {

Utf8Decoder::Step Utf8Decoder::feed(unsigned char b) {
    if (due_ == 0) {
        low_ = 0x80, high_ = 0xBF;
        if (b < 0x80) {
            code_ = b;
            return Step::code_point;
        }
        // The second byte's range rules out the overlong forms (E0, F0), the
        // surrogates (ED) and what lies beyond U+10FFFF (F4); C0, C1 and
        // F5-FF begin nothing.
        if (b >= 0xC2 && b <= 0xDF) {
            due_ = 1, code_ = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            due_ = 2, code_ = b & 0x0F;
            if (b == 0xE0) low_ = 0xA0;
            if (b == 0xED) high_ = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            due_ = 3, code_ = b & 0x07;
            if (b == 0xF0) low_ = 0x90;
            if (b == 0xF4) high_ = 0x8F;
        } else {
            return Step::bad;
        }
        return Step::more;
    }
    if (b < low_ || b > high_) {
        due_ = 0;
        // After C3, the byte 41 gives bad_retry: fed again, it is the letter A. A continuation
        // byte out of range, as in E0 80, is dropped with its lead.
        return (b & 0xC0) == 0x80 ? Step::bad : Step::bad_retry;
    }
    // Only the second byte has a narrowed range.
    low_ = 0x80, high_ = 0xBF;
    // E2 82 AC gathers 0x2, then 0x82, then 0x20AC.
    code_ = code_ << 6 | (b & 0x3F);
    return --due_ == 0 ? Step::code_point : Step::more;
}

char32_t next_code_point(std::string_view s, std::size_t& at) {
    Utf8Decoder d;
    while (at < s.size()) {
        const Utf8Decoder::Step step = d.feed(static_cast<unsigned char>(s[at]));
        // at stays on this byte, so the next call begins with it.
        if (step == Utf8Decoder::Step::bad_retry) return kBadUtf8;  // never the first byte
        ++at;
        if (step == Utf8Decoder::Step::code_point) return d.code_point();
        if (step == Utf8Decoder::Step::bad) return kBadUtf8;
    }
    return kBadUtf8;  // cut short
}

// U+0160 takes the two-byte branch and becomes C5 A0.
void append_utf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace pisko
