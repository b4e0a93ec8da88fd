#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pisko {

constexpr const char* kParameterFileName = "pisko.cfg";

// The three lines of the file for the given values.
std::string parameter_file_text(std::int16_t frequency_hz, std::int16_t unit_ms);

// The two numbers of a parameter file, as the loader reads them.
struct ParameterValues {
    std::int16_t frequency_hz;
    std::int16_t unit_ms;
};

// Reads a parameter file piece by piece, in constant memory whatever its
// size: everything up to the first "=" is skipped, a number is read as
// scanf's %i reads it (white space, a sign, 0x for hexadecimal, a leading 0
// for octal, else decimal; kept modulo 65536, as 16 bits hold it), then
// everything up to the next "=", then the second number. Read as text:
// carriage returns are dropped, 0x1A ends the file.
class ParameterFileReader {
public:
    // The next piece of the file; false once the values are decided, so no
    // more of the file needs to be read.
    bool take(std::string_view piece);
    // At the end of the file: the values, or nothing when the file is
    // unusable (a number missing, malformed or zero).
    std::optional<ParameterValues> finish();

private:
    // scanf's %i over a stream of characters.
    struct Number {
        enum class Phase : std::uint8_t { space, signed_, zero, zero_x, digits, ended, failed };
        Phase phase = Phase::space;
        bool negative = false;
        std::uint32_t base = 10, value = 0;
        // false: the number ended before c, which belongs to what follows.
        bool take(unsigned char c);
        void end_of_file();
        std::int16_t result() const;
    };
    enum class Step : std::uint8_t { first_equals, frequency, second_equals, unit, done };
    void take_char(unsigned char c);
    void number_ended(unsigned char c);

    Step step_ = Step::first_equals;
    Number number_;
    std::int16_t frequency_ = 0;
    std::optional<ParameterValues> values_;
};

// The values of a whole file's text, as the reader above gives them.
std::optional<ParameterValues> parse_parameter_file(std::string_view text);

}  // namespace pisko
