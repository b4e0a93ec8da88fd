#pragma once
#include <cstdint>

namespace pisko {

// The glyph of a code page 437 byte as a Unicode code point. Byte 0 is a blank
// cell and maps to the space, so no NUL ever reaches the terminal.
char32_t cp437_to_unicode(std::uint8_t ch);

// A printable ASCII stand-in for the glyph, for terminals that cannot show UTF-8.
char cp437_to_ascii(std::uint8_t ch);

// The glyph's character in the terminal's line-drawing set (DEC special graphics,
// the set curses draws its boxes with), or 0 when the set has nothing like it.
// That set has single lines only: double and mixed lines become single ones.
char cp437_to_line_drawing(std::uint8_t ch);

}  // namespace pisko
