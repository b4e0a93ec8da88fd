#pragma once
#include <array>
#include <string>

#include "devices/display.h"

namespace pisko {

struct RenderOptions {
    bool utf8 = true;        // glyphs as UTF-8, else ASCII stand-ins
    bool truecolor = false;  // exact VGA colours, else the 16 ANSI colours
    // Without UTF-8: lines and shades from the terminal's line-drawing set,
    // else ASCII stand-ins for them too.
    bool line_drawing = true;
};

// Brings a terminal from the frame it shows to the next one with as few bytes
// as it can: only changed cells are written, the grid centred in a larger
// terminal, a one-line notice in a smaller one.
class ScreenRenderer {
public:
    explicit ScreenRenderer(RenderOptions options = {}) : options_(options) {}

    // The terminal's size; the next frame is drawn whole.
    void resize(int rows, int cols);
    // Someone else may have changed the terminal (a shell while the program
    // was stopped): nothing known of it holds, the next frame is drawn whole.
    void reset();
    // True once a frame has set the cursor's shape.
    bool cursor_shape_set() const { return shape_set_; }
    bool fits() const { return rows_ >= kScreenRows && cols_ >= kScreenCols; }
    // Whether the terminal shows the notice instead of the grid.
    bool notice_shown() const { return notice_shown_; }

    // Appends to out what turns the last frame into this one.
    void render(const ScreenView& view, std::string& out);

private:
    void move_to(int row, int col, std::string& out);
    void set_attr(std::uint8_t attr, std::string& out);
    void put_glyph(std::uint8_t ch, std::string& out);
    void use_line_drawing(bool on, std::string& out);
    void cursor(const ScreenView& view, std::string& out);
    void notice(std::string& out);

    RenderOptions options_;
    int rows_ = kScreenRows, cols_ = kScreenCols;
    bool full_ = true;
    bool notice_shown_ = false;
    std::array<Cell, kScreenCols * kScreenRows> shown_{};
    // What the terminal is known to be in; -1 and 0 mean not known.
    int attr_ = -1;
    int row_ = 0, col_ = 0;
    int shape_ = -1;
    int cursor_visible_ = -1;
    int line_drawing_ = -1;  // whether the line-drawing set is designated
    bool shape_set_ = false;
};

}  // namespace pisko
