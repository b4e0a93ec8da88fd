/*
 * Turns successive screen grids into escape sequences appended to a string; nothing here writes to
 * the terminal itself. A copy of the last drawn cells, plus the position, attribute, charset and
 * cursor state the terminal is known to have, lets each step leave out what would change nothing.
 * Those records hold only if the appended bytes reach the terminal complete and in order. Drawing
 * goes cell by cell through position, colour and glyph, and ends with the cursor; a terminal that
 * is too small gets a text notice instead.
 */
#include "platform/terminal/screen_renderer.h"

#include <cstdio>

#include "base/cp437.h"
#include "base/pc_palette.h"
#include "base/utf8.h"

namespace pisko {

namespace {

// PC colours count blue, green, red from bit 0; ANSI colours count red, green, blue.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

void ScreenRenderer::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    reset();
}

// The stored cells stay as they are, since full_ makes the next frame ignore them. shape_set_ also
// survives, so the caller still learns that the cursor's style was changed earlier.
void ScreenRenderer::reset() {
    full_ = true;
    notice_shown_ = false;
    attr_ = -1;
    row_ = col_ = 0;
    line_drawing_ = -1;
    shape_ = -1;
    cursor_visible_ = -1;
}

void ScreenRenderer::use_line_drawing(bool on, std::string& out) {
    if (line_drawing_ == static_cast<int>(on)) return;
    out += on ? "\x1b(0" : "\x1b(B";
    line_drawing_ = on;
}

// Positions are 1-based, so the unknown position 0, 0 matches no real target and the sequence is
// sent.
void ScreenRenderer::move_to(int row, int col, std::string& out) {
    if (row == row_ && col == col_) return;
    char buf[32];
    std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row, col);
    out += buf;
    row_ = row;
    col_ = col;
}

// Bits 0-3 pick the foreground and bits 4-6 the background; bit 7 does not affect the colours.
// Without truecolor, 0x1E gives foreground 14, so 90 + kAnsi[6] = 93, and background 1, so 40 +
// kAnsi[1] = 44.
void ScreenRenderer::set_attr(std::uint8_t attr, std::string& out) {
    if (attr == attr_) return;
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    char buf[48];
    if (options_.truecolor) {
        const std::uint32_t f = kPcColours[static_cast<std::size_t>(fg)], b = kPcColours[static_cast<std::size_t>(bg)];
        std::snprintf(buf, sizeof buf, "\x1b[38;2;%u;%u;%u;48;2;%u;%u;%um", f >> 16, (f >> 8) & 0xFF, f & 0xFF,
                      b >> 16, (b >> 8) & 0xFF, b & 0xFF);
    } else {
        int fg_code = fg < 8 ? 30 + kAnsi[fg] : 90 + kAnsi[fg - 8];
        std::snprintf(buf, sizeof buf, "\x1b[%d;%dm", fg_code, 40 + kAnsi[bg]);
    }
    out += buf;
    attr_ = attr;
}

void ScreenRenderer::put_glyph(std::uint8_t ch, std::string& out) {
    if (options_.utf8) {
        append_utf8(cp437_to_unicode(ch), out);
    } else if (!options_.line_drawing) {
        out += cp437_to_ascii(ch);
    } else if (char line = cp437_to_line_drawing(ch)) {
        use_line_drawing(true, out);
        out += line;
    } else {
        use_line_drawing(false, out);
        out += cp437_to_ascii(ch);
    }
    // At the right margin the terminal's cursor stays put or wraps: either way it is not known.
    if (++col_ > cols_) row_ = col_ = 0;
}

void ScreenRenderer::notice(std::string& out) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "Pisko treba terminal od barem %d x %d; ovaj je %d x %d. Povecajte prozor, npr. "
                  "xterm -geometry %dx%d, ili u tmuxu ugasite statusnu liniju: tmux set status off. "
                  "Izlaz: q ili Esc.",
                  kScreenCols, kScreenRows, cols_, rows_, kScreenCols, kScreenRows);
    // Must come before the two assignments at the end, which it would otherwise undo; it also
    // leaves the position unknown, as the text below bypasses move_to.
    reset();
    out += "\x1b[0m\x1b[2J\x1b[?25l";
    if (!options_.utf8 && options_.line_drawing) use_line_drawing(false, out);
    // Wrapped at spaces to the terminal's width (a longer word is cut into
    // pieces), so that a narrow terminal shows it whole.
    const std::size_t width = static_cast<std::size_t>(cols_ > 0 ? cols_ : kScreenCols);
    std::string_view text(buf);
    for (int row = 1; !text.empty() && (rows_ <= 0 || row <= rows_); ++row) {
        std::size_t take = text.size();
        if (take > width) {
            // Searching from index width, not width - 1, lets a line fill the width exactly when a
            // space follows it: at width 11 "Pisko treba" stays whole, at 10 only "Pisko" fits.
            take = text.rfind(' ', width);
            if (take == std::string_view::npos || take == 0) take = width;
        }
        char at[32];
        std::snprintf(at, sizeof at, "\x1b[%d;1H", row);
        out += at;
        out += text.substr(0, take);
        text.remove_prefix(take);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    cursor_visible_ = 0;
    notice_shown_ = true;
}

void ScreenRenderer::render(const ScreenView& view, std::string& out) {
    if (!fits()) {
        if (!notice_shown_) notice(out);
        // The notice has replaced the grid, so the stored cells no longer match the terminal.
        full_ = true;
        return;
    }
    notice_shown_ = false;
    if (full_) {
        out += "\x1b[0m\x1b[2J";
        attr_ = -1;
        row_ = col_ = 0;
    }
    const int top = (rows_ - kScreenRows) / 2, left = (cols_ - kScreenCols) / 2;
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int col = 1; col <= kScreenCols; ++col) {
            Cell cell = view.grid.at(col, row);
            // Changed in the local copy before the comparison, so when the pointer moves, both the
            // cell it left and the one it entered differ and are redrawn.
            if (view.pointer_at(col, row)) cell.attr = pointer_attr(cell.attr);
            Cell& shown = shown_[static_cast<std::size_t>((row - 1) * kScreenCols + (col - 1))];
            if (!full_ && cell == shown) continue;
            // Sends nothing within a run of changed cells, because put_glyph has already advanced
            // the known column.
            move_to(top + row, left + col, out);
            set_attr(cell.attr, out);
            put_glyph(cell.ch, out);
            shown = cell;
        }
    }
    full_ = false;
    // Last, because drawing cells moves the terminal's cursor away from its place.
    cursor(view, out);
}

void ScreenRenderer::cursor(const ScreenView& view, std::string& out) {
    if (!view.cursor_shown()) {
        if (cursor_visible_ != 0) out += "\x1b[?25l";
        cursor_visible_ = 0;
        return;
    }
    if (shape_ != view.cursor_shape) {
        out += view.cursor_shape == 1 ? "\x1b[2 q" : "\x1b[4 q";  // steady block, steady underline
        shape_ = view.cursor_shape;
        shape_set_ = true;
    }
    move_to((rows_ - kScreenRows) / 2 + view.cursor_row, (cols_ - kScreenCols) / 2 + view.cursor_col, out);
    if (cursor_visible_ != 1) out += "\x1b[?25h";
    cursor_visible_ = 1;
}

}  // namespace pisko
