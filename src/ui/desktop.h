#pragma once
#include <string_view>

#include "ui/console.h"

namespace pisko {

// Code page 437 characters of the desktop and the boxes.
namespace glyph {
constexpr char kTopLeft = '\xDA';
constexpr char kTopRight = '\xBF';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';
constexpr char kHorizontal = '\xC4';
constexpr char kVertical = '\xB3';
constexpr char kDarkShade = '\xB2';
constexpr char kLightShade = '\xB0';
constexpr char kSquare = '\xFE';
constexpr char kMarker = '\x10';
}  // namespace glyph

// The whole screen light grey, rows 2 to 24 the blue light-shade pattern.
void paint_background(Console& con);
// Clears the window and draws a single-line frame over columns 2..width, rows 1..height.
void draw_frame(Console& con, int width, int height);
// The box window's shadow; leaves the whole screen as the window.
void draw_shadow(Console& con, int left, int right, int top, int bottom);
// The menu bar's hot letters in dark grey while a box is open.
void dim_menu_letters(Console& con);
// The 54-character status text at column 1 of row 25 (padded with blanks).
void write_status(Console& con, std::string_view text);
// Puts the open-box mark into the status text's brackets.
void mark_status_open(Console& con);

}  // namespace pisko
