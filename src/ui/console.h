#pragma once
#include <functional>
#include <optional>
#include <string_view>

#include "base/cell_grid.h"

namespace pisko {

// Console services on the cell grid: a text window with its own cursor and
// colours, wrapping and scrolling writes, and saved rectangles.
class Console {
public:
    CellGrid grid;

    // Rings the terminal bell for a BEL written through the console.
    std::function<void()> ring_bell;

    void set_window(int left, int top, int right, int bottom);
    const Rect& window() const { return window_; }
    void clear_window();
    void goto_xy(int col, int row);
    void put_text(std::string_view text);
    void put_char(std::uint8_t ch);
    [[gnu::format(printf, 2, 3)]] void put_formatted(const char* format, ...);
    // Writes as standard output shows on the screen: it knows no windows. The
    // text starts at the cursor (a window's top-left corner after clear_window),
    // wraps at the screen's right edge to its left edge and scrolls the whole
    // screen; a line break starts the next line at the left edge. The window
    // stays active; its cursor follows the text while the text stays inside it,
    // and the next output goes on where this one ended.
    void put_plain(std::string_view text);

    void set_text_color(int color) { fg_ = color & 0x0F; }
    void set_back_color(int color) { bg_ = color & 0x07; }
    int text_color() const { return fg_; }
    int back_color() const { return bg_; }
    std::uint8_t attribute() const { return make_attr(fg_, bg_); }

    void set_cursor_shape(int shape) { cursor_shape_ = shape; }
    int cursor_shape() const { return cursor_shape_; }

    // Absolute coordinates, whatever the window; out-of-screen rectangles and
    // rectangles larger than the buffer are ignored.
    void save_rect(int left, int top, int right, int bottom, ScreenSave& buffer) const;
    void restore_rect(int left, int top, int right, int bottom, const ScreenSave& buffer);

    int cursor_col() const { return col_; }  // in the window
    int cursor_row() const { return row_; }
    int cursor_screen_col() const { return window_.left + col_ - 1; }
    int cursor_screen_row() const { return window_.top + row_ - 1; }
    // Where the screen's one cursor stands, in screen coordinates: after the
    // last letter standard output wrote while nothing has moved the cursor
    // since (a PC's teletype output moves it so), else at the window's cursor.
    int shown_cursor_col() const { return plain_end_now() ? plain_end_->col : cursor_screen_col(); }
    int shown_cursor_row() const { return plain_end_now() ? plain_end_->row : cursor_screen_row(); }

private:
    bool plain_end_now() const { return plain_end_ && plain_end_->moves == moves_; }
    void scroll_up();
    void line_feed();

    Rect window_{};
    // Counts what moves the cursor or writes, so put_plain knows whether its
    // output's end is still where standard output would go on.
    unsigned long moves_ = 0;
    struct PlainEnd {
        unsigned long moves;
        int col, row;  // screen coordinates
    };
    std::optional<PlainEnd> plain_end_;
    int col_ = 1;
    int row_ = 1;
    int fg_ = 7;
    int bg_ = 0;
    int cursor_shape_ = 2;
};

// Writes text from a place in the window.
inline void put_at(Console& con, int col, int row, std::string_view text) {
    con.goto_xy(col, row);
    con.put_text(text);
}

}  // namespace pisko
