/*
 * Writes characters into the grid through a window whose cursor counts from 1 at the top-left
 * corner. put_text and put_formatted feed put_char, which handles control bytes, wraps and
 * scrolls; put_plain uses the same put_char with the window widened for the length of its text.
 * Cursor moves and writes raise moves_, and that count tells whether the end put_plain last
 * recorded still holds.
 */
#include "ui/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace pisko {

void Console::set_window(int left, int top, int right, int bottom) {
    Rect r{left, top, right, bottom};
    if (!r.inside_screen()) return;
    window_ = r;
    col_ = row_ = 1;
    ++moves_;
}

void Console::clear_window() {
    const Cell blank{' ', attribute()};
    for (int row = window_.top; row <= window_.bottom; ++row)
        for (int col = window_.left; col <= window_.right; ++col) grid.at(col, row) = blank;
    col_ = row_ = 1;
    ++moves_;
}

void Console::goto_xy(int col, int row) {
    // A place outside the window is ignored, so put_at with such a place writes at the old cursor.
    if (col < 1 || row < 1 || col > window_.width() || row > window_.height()) return;
    col_ = col;
    row_ = row;
    ++moves_;
}

void Console::scroll_up() {
    // Goes from the top down, so that each row is read before it is overwritten; a window of one
    // row is only blanked.
    for (int row = window_.top; row < window_.bottom; ++row)
        for (int col = window_.left; col <= window_.right; ++col)
            grid.at(col, row) = grid.at(col, row + 1);
    const Cell blank{' ', attribute()};
    for (int col = window_.left; col <= window_.right; ++col) grid.at(col, window_.bottom) = blank;
}

void Console::line_feed() {
    if (row_ < window_.height()) {
        ++row_;
    } else {
        scroll_up();
    }
}

void Console::put_char(std::uint8_t ch) {
    ++moves_;
    switch (ch) {
        case 7:
            if (ring_bell) ring_bell();
            return;
        case 8:
            if (col_ > 1) --col_;
            return;
        case 10:
            line_feed();
            return;
        case 13:
            col_ = 1;
            return;
        default:
            break;
    }
    grid.at(cursor_screen_col(), cursor_screen_row()) = Cell{ch, attribute()};
    // Wraps at once, not at the next character: filling the last cell of the bottom row already
    // scrolls the window.
    if (++col_ > window_.width()) {
        col_ = 1;
        line_feed();
    }
}

void Console::put_text(std::string_view text) {
    for (char c : text) put_char(static_cast<std::uint8_t>(c));
}

void Console::put_plain(std::string_view text) {
    const Rect window = window_;
    const int window_col = col_, window_row = row_;
    // Output starts where the cursor stands, in screen terms; where the last
    // output left the window and nothing has moved the cursor since, where
    // that output ended, as standard output's one cursor would.
    int col = cursor_screen_col();
    int row = cursor_screen_row();
    if (plain_end_now()) {
        col = plain_end_->col;
        row = plain_end_->row;
    }
    window_ = Rect{};
    col_ = col;
    row_ = row;
    for (char c : text) {
        // line_feed keeps the column, so the carriage return has to come first.
        if (c == '\n') put_char('\r');
        put_char(static_cast<std::uint8_t>(c));
    }
    col = col_;
    row = row_;
    window_ = window;
    // Recorded after the last write, so the count matches until something else moves the cursor;
    // the direct assignments below do not raise it.
    plain_end_ = PlainEnd{moves_, col, row};
    // A cursor that left the window stays where the window had it.
    if (col >= window.left && col <= window.right && row >= window.top && row <= window.bottom) {
        // With the window's left edge at 10, text ending at screen column 14 leaves the cursor in
        // column 5.
        col_ = col - window.left + 1;
        row_ = row - window.top + 1;
    } else {
        col_ = window_col;
        row_ = window_row;
    }
}

void Console::put_formatted(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the length the whole text would have, so longer output is cut here to 1023
    // characters.
    put_text(std::string_view(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1)));
}

void Console::save_rect(int left, int top, int right, int bottom, ScreenSave& buffer) const {
    Rect r{left, top, right, bottom};
    if (!r.inside_screen() || static_cast<std::size_t>(r.width() * r.height()) > buffer.size()) return;
    std::size_t i = 0;
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) buffer[i++] = grid.at(col, row);
}

void Console::restore_rect(int left, int top, int right, int bottom, const ScreenSave& buffer) {
    Rect r{left, top, right, bottom};
    if (!r.inside_screen() || static_cast<std::size_t>(r.width() * r.height()) > buffer.size()) return;
    // Cells come back row by row as save_rect packed them, so the rectangle must have the saved
    // width.
    std::size_t i = 0;
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) grid.at(col, row) = buffer[i++];
}

}  // namespace pisko
