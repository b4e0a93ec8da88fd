#include "model/parameter_file_format.h"

#include <cctype>
#include <cstdio>

namespace pisko {

namespace {

// Reads an integer as scanf's %i does: white space, a sign, then 0x for hex,
// a leading 0 for octal, else decimal. Kept modulo 65536, as 16 bits hold it.
struct IntReader {
    std::string_view text;
    std::size_t pos = 0;

    bool at_end() const { return pos >= text.size(); }
    unsigned char peek(std::size_t ahead = 0) const {
        return pos + ahead < text.size() ? static_cast<unsigned char>(text[pos + ahead]) : 0;
    }
    void skip_space() {
        while (!at_end() && std::isspace(peek())) ++pos;
    }
    // Skips everything up to and including the next '='; false when there is none.
    bool skip_past_equals() {
        std::size_t eq = text.find('=', pos);
        if (eq == std::string_view::npos) {
            pos = text.size();
            return false;
        }
        pos = eq + 1;
        return true;
    }

    static int digit_value(unsigned char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return 99;
    }

    std::optional<std::int16_t> read_int() {
        skip_space();
        bool negative = false;
        if (peek() == '+' || peek() == '-') {
            negative = peek() == '-';
            ++pos;
        }
        int base = 10;
        std::uint32_t value = 0;
        bool any_digit = false;
        if (peek() == '0') {
            any_digit = true;
            ++pos;
            if ((peek() == 'x' || peek() == 'X') && digit_value(peek(1)) < 16) {
                base = 16;
                ++pos;
            } else {
                base = 8;
            }
        }
        while (digit_value(peek()) < base) {
            value = (value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit_value(peek()))) & 0xFFFF;
            any_digit = true;
            ++pos;
        }
        if (!any_digit) return std::nullopt;
        if (negative) value = (0x10000 - value) & 0xFFFF;
        return static_cast<std::int16_t>(value);
    }
};

}  // namespace

std::optional<ParameterValues> parse_parameter_file(std::string_view contents, bool more_follows) {
    // The file is read as text: carriage returns dropped, 0x1A ends it.
    std::string text;
    for (char c : contents) {
        if (c == '\x1A') {
            more_follows = false;
            break;
        }
        if (c != '\r') text += c;
    }
    IntReader reader{text};
    reader.skip_space();
    if (!reader.skip_past_equals()) return std::nullopt;
    auto frequency = reader.read_int();
    if (!frequency || *frequency == 0) return std::nullopt;
    reader.skip_space();
    if (!reader.skip_past_equals()) return std::nullopt;
    auto unit = reader.read_int();
    if (!unit || *unit == 0) return std::nullopt;
    // A number that runs to the end of a cut text may go on beyond it.
    if (more_follows && reader.at_end()) return std::nullopt;
    return ParameterValues{*frequency, *unit};
}

std::string parameter_file_text(std::int16_t frequency_hz, std::int16_t unit_ms) {
    char text[64];
    std::snprintf(text, sizeof text, "[Pisko ver. 1.0T]\nFq(Hz)=%i\nsgnl(delay)=%i", frequency_hz, unit_ms);
    return text;
}

}  // namespace pisko
