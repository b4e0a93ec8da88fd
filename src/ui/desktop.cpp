/*
 * Draws the shared parts of the screen: background, box frames, shadows, dimmed menu letters and
 * the status line. A box is made by setting its window, calling draw_frame, which works in window
 * coordinates, and then draw_shadow, which switches to the whole screen.
 */
#include "ui/desktop.h"

#include <string>

namespace pisko {

void paint_background(Console& con) {
    con.clear_window();
    con.set_text_color(1);
    con.goto_xy(1, 2);
    const std::string shade(105, glyph::kLightShade);
    // Writes 105 * 18 = 1890 cells by wrapping: 1840 fill rows 2 to 24 and the last 50 fall in row
    // 25, within the 54 columns that write_status covers.
    for (int i = 0; i < 18; ++i) con.put_text(shade);
}

void draw_frame(Console& con, int width, int height) {
    con.clear_window();
    auto put_at = [&](int col, int row, std::string_view s) {
        con.goto_xy(col, row);
        con.put_text(s);
    };
    put_at(2, 1, std::string(1, glyph::kTopLeft));
    put_at(width - 1, 1, std::string{glyph::kHorizontal, glyph::kTopRight, ' '});
    put_at(2, height, std::string(1, glyph::kBottomLeft));
    // Needs a window wider than the frame: a corner in the window's last cell would wrap and
    // scroll the box.
    put_at(width - 1, height, std::string{glyph::kHorizontal, glyph::kBottomRight});
    for (int col = 3; col <= width - 2; ++col) {
        put_at(col, 1, std::string(1, glyph::kHorizontal));
        put_at(col, height, std::string(1, glyph::kHorizontal));
    }
    for (int row = 2; row <= height - 1; ++row) {
        put_at(2, row, std::string(1, glyph::kVertical));
        put_at(width, row, std::string(1, glyph::kVertical));
    }
}

void draw_shadow(Console& con, int left, int right, int top, int bottom) {
    con.set_window(1, 1, 80, 25);
    const std::string two(2, glyph::kDarkShade);
    // Starts one row down, and the bottom strip two columns in, to look offset: a box at 9 to 47,
    // rows 2 to 6, gets columns 48 and 49 on rows 3 to 7.
    for (int row = top + 1; row <= bottom + 1; ++row) {
        con.goto_xy(right + 1, row);
        con.put_text(two);
    }
    for (int col = left + 2; col <= right; ++col) {
        con.goto_xy(col, bottom + 1);
        con.put_text(std::string(1, glyph::kDarkShade));
    }
}

void dim_menu_letters(Console& con) {
    struct HotLetter {
        int col;
        char letter;
    };
    static constexpr HotLetter kHotLetters[] = {
        {3, 'I'}, {10, 'P'}, {29, 'D'}, {39, 'A'}, {48, 'Q'}, {57, 'U'}, {75, 'K'},
    };
    con.set_text_color(8);
    for (const HotLetter& hot : kHotLetters) {
        con.goto_xy(hot.col, 1);
        con.put_text(std::string(1, hot.letter));
    }
    con.set_text_color(0);
}

void write_status(Console& con, std::string_view text) {
    std::string line(text.substr(0, 54));
    // Padding wipes what a longer earlier text left behind.
    line.resize(54, ' ');
    con.goto_xy(1, 25);
    con.put_text(line);
}

void mark_status_open(Console& con) {
    con.goto_xy(3, 25);
    con.put_text(std::string(1, glyph::kSquare));
}

}  // namespace pisko
