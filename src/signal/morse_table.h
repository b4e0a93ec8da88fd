#pragma once
#include <cstdint>
#include <string_view>

namespace pisko {

// The Morse code of a letter (either case) or digit: "." a dot, "-" a dash, in
// the order sounded. Empty for every other byte.
std::string_view morse_code(std::uint8_t ch);

}  // namespace pisko
