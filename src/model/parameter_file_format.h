#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pisko {

constexpr const char* kParameterFileName = "pisko.cfg";

// The three lines of the file for the given values.
std::string parameter_file_text(std::int16_t frequency_hz, std::int16_t unit_ms);

// The two numbers of a parameter file, as the loader reads them; nothing when
// the file is unusable (a number missing, malformed or zero). more_follows: the
// text is only the start of the file, so a number running to its end is cut
// and unusable too.
struct ParameterValues {
    std::int16_t frequency_hz;
    std::int16_t unit_ms;
};
std::optional<ParameterValues> parse_parameter_file(std::string_view text, bool more_follows = false);

}  // namespace pisko
