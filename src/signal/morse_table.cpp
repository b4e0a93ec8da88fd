/*
 * Finds a character's code by its distance from 'A', 'a' or '0' in one of two constant tables; 'c'
 * gives index 2, "-.-.".
 */
#include "signal/morse_table.h"

#include <array>

namespace pisko {

namespace {

// International Morse code (ITU-R M.1677-1): the 26 letters and the 10 digits.
constexpr std::array<std::string_view, 26> kLetters = {
    ".-",   "-...", "-.-.", "-..",  ".",   "..-.", "--.",  "....", "..",
    ".---", "-.-",  ".-..", "--",   "-.",  "---",  ".--.", "--.-", ".-.",
    "...",  "-",    "..-",  "...-", ".--", "-..-", "-.--", "--..",
};

// Zero comes first so that the digit's value is the index: '3' finds "...--".
constexpr std::array<std::string_view, 10> kDigits = {
    "-----", ".----", "..---", "...--", "....-", ".....", "-....", "--...", "---..", "----.",
};

}  // namespace

std::string_view morse_code(std::uint8_t ch) {
    if (ch >= 'A' && ch <= 'Z') return kLetters[ch - 'A'];
    if (ch >= 'a' && ch <= 'z') return kLetters[ch - 'a'];
    if (ch >= '0' && ch <= '9') return kDigits[ch - '0'];
    // Callers test for this empty view to skip characters without a code.
    return {};
}

}  // namespace pisko
