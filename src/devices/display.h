#pragma once
#include <string_view>

#include "base/cell_grid.h"

namespace pisko {

// What the screen shows at a moment: the grid, the cursor and the mouse pointer.
struct ScreenView {
    const CellGrid& grid;
    int cursor_col = 1;       // absolute screen column of the cursor
    int cursor_row = 1;
    int cursor_shape = 0;     // 0 hidden, 1 block, 2 underline
    bool pointer_visible = false;
    int pointer_col = 1;
    int pointer_row = 1;

    // Whether the cell at (col, row) of the screen shows the pointer.
    bool pointer_at(int col, int row) const { return pointer_visible && col == pointer_col && row == pointer_row; }
    // Whether the cursor shows, and so stands on the screen.
    bool cursor_shown() const {
        return cursor_shape != 0 && cursor_col >= 1 && cursor_col <= kScreenCols && cursor_row >= 1 &&
               cursor_row <= kScreenRows;
    }
};

// The terminal side of the console: mirrors the grid, rings the bell.
class Display {
public:
    virtual ~Display() = default;
    // Takes over the terminal for the full screen; false when there is no terminal.
    virtual bool open() = 0;
    virtual bool is_open() const = 0;
    // Gives the screen back as it was and shows the farewell, the lines the
    // user must still read, where the face shows text once it has ended: a
    // terminal on its normal screen, a window on the terminal it was started
    // from, the page in its place. failed: the program ends with a failure.
    virtual void close(std::string_view farewell, bool failed) = 0;
    virtual void present(const ScreenView& view) = 0;
    virtual void bell() = 0;
    // A short line shown beside the PC screen without changing it (a title),
    // until it is replaced; empty takes it away.
    virtual void show_note(std::string_view /*note*/) {}
};

}  // namespace pisko
