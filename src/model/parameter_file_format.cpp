/*
 * Turns a parameter file's text into two 16-bit numbers with a state machine fed one character at
 * a time, and writes such a text. take passes characters to take_char, which waits for an "=" or
 * feeds number_; when a number is over, number_ended checks it and moves step_ on. The reader
 * keeps its state between pieces, so a piece may end inside a number. finish must follow the last
 * piece, since it closes a number that runs up to the end.
 */
#include "model/parameter_file_format.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace pisko {

namespace {

std::uint32_t digit_value(unsigned char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
    // Above the largest base, 16, so the one test d >= base turns away non-digits as well as
    // digits too large for the base.
    return 99;
}

}  // namespace

bool ParameterFileReader::Number::take(unsigned char c) {
    const std::uint32_t d = digit_value(c);
    switch (phase) {
        case Phase::space:
            if (std::isspace(c)) return true;
            if (c == '+' || c == '-') {
                negative = c == '-';
                phase = Phase::signed_;
                return true;
            }
            [[fallthrough]];
        case Phase::signed_:
            if (c == '0') {
                phase = Phase::zero;
            } else if (d < 10) {
                value = d;
                phase = Phase::digits;
            } else {
                phase = Phase::failed;
            }
            return true;
        case Phase::zero:
            if (c == 'x' || c == 'X') {
                phase = Phase::zero_x;
                return true;
            }
            // The leading 0 makes the number octal and c is then tried as its next digit: "010"
            // gives 8, while "08" ends at the 8 with the value 0.
            base = 8;
            phase = Phase::digits;
            [[fallthrough]];
        case Phase::digits:
            if (d >= base) {
                phase = Phase::ended;
                return false;
            }
            // Wrapping at every digit keeps value below 65536, so a long run of digits cannot
            // overflow it: 65537 becomes 1.
            value = (value * base + d) & 0xFFFF;
            return true;
        case Phase::zero_x:
            // "0x" without a hexadecimal digit reads as 0, which no value may be.
            if (d >= 16) {
                phase = Phase::failed;
                return true;
            }
            base = 16;
            value = d;
            phase = Phase::digits;
            return true;
        case Phase::ended:
        case Phase::failed:
            return false;
    }
    return false;
}

void ParameterFileReader::Number::end_of_file() {
    if (phase == Phase::zero || phase == Phase::digits) phase = Phase::ended;
    if (phase != Phase::ended) phase = Phase::failed;
}

std::int16_t ParameterFileReader::Number::result() const {
    // For -5 this is 65536 - 5 = 65531, which as 16 signed bits is -5; the mask turns the 65536 of
    // a negative zero into 0.
    return static_cast<std::int16_t>(negative ? (0x10000 - value) & 0xFFFF : value);
}

void ParameterFileReader::number_ended(unsigned char c) {
    const std::int16_t value = number_.result();
    // Tested after the wrap, so 65536 is refused as zero too; values_ stays empty unless both
    // numbers pass.
    if (number_.phase == Number::Phase::failed || value == 0) {
        step_ = Step::done;
        return;
    }
    number_ = Number{};
    if (step_ == Step::frequency) {
        frequency_ = value;
        step_ = Step::second_equals;
        take_char(c);  // the character that ended the number comes next
    } else {
        values_ = ParameterValues{frequency_, value};
        step_ = Step::done;
    }
}

void ParameterFileReader::take_char(unsigned char c) {
    switch (step_) {
        case Step::first_equals:
        case Step::second_equals:
            if (c == '=') step_ = step_ == Step::first_equals ? Step::frequency : Step::unit;
            return;
        case Step::frequency:
        case Step::unit:
            // take returns true for the character that makes a number fail, so the phase has to be
            // looked at too.
            if (!number_.take(c) || number_.phase == Number::Phase::failed) number_ended(c);
            return;
        case Step::done:
            return;
    }
}

bool ParameterFileReader::take(std::string_view piece) {
    for (std::size_t i = 0; i < piece.size(); ++i) {
        // Up to an "=" nothing counts but the end of the file: skipped in one go.
        if (step_ == Step::first_equals || step_ == Step::second_equals) {
            const std::size_t equals = std::min(piece.find('=', i), piece.size());
            // Lands on the "=" or on a 0x1A before it; with neither, i is the piece's size and the
            // piece is used up.
            i = std::min(piece.substr(0, equals).find('\x1A', i), equals);
            if (i == piece.size()) return true;
        }
        const auto c = static_cast<unsigned char>(piece[i]);
        if (c == '\r') continue;
        if (c == 0x1A) {
            finish();
            return false;
        }
        take_char(c);
        if (step_ == Step::done) return false;
    }
    return true;
}

std::optional<ParameterValues> ParameterFileReader::finish() {
    if (step_ == Step::frequency || step_ == Step::unit) {
        number_.end_of_file();
        number_ended(0);  // nothing follows the end: the 0 ends no search for "="
    }
    step_ = Step::done;
    return values_;
}

std::optional<ParameterValues> parse_parameter_file(std::string_view text) {
    ParameterFileReader reader;
    reader.take(text);
    return reader.finish();
}

std::string parameter_file_text(std::int16_t frequency_hz, std::int16_t unit_ms) {
    char text[64];
    // The reader takes the numbers after the first two "=", so the heading must not contain one.
    // At their longest, -32768 twice, the text is 50 characters and its closing zero, within the
    // 64.
    std::snprintf(text, sizeof text, "[Pisko ver. 1.0T]\nFq(Hz)=%i\nsgnl(delay)=%i", frequency_hz, unit_ms);
    return text;
}

}  // namespace pisko
