#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace pisko {

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;

// One screen cell: a code page 437 character and a PC attribute
// (bits 0-3 foreground, bits 4-6 background).
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

constexpr std::uint8_t make_attr(int fg, int bg) {
    return static_cast<std::uint8_t>((fg & 0x0F) | ((bg & 0x07) << 4));
}

// The program's video memory: 80 x 25 cells, 1-based column and row.
struct CellGrid {
    std::array<Cell, kScreenCols * kScreenRows> cells{};

    Cell& at(int col, int row) { return cells[index(col, row)]; }
    const Cell& at(int col, int row) const { return cells[index(col, row)]; }
    bool operator==(const CellGrid&) const = default;

private:
    static std::size_t index(int col, int row) { return static_cast<std::size_t>((row - 1) * kScreenCols + (col - 1)); }
};

// A rectangle in absolute screen coordinates, inclusive.
struct Rect {
    int left = 1, top = 1, right = kScreenCols, bottom = kScreenRows;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    bool inside_screen() const {
        return left >= 1 && top >= 1 && right <= kScreenCols && bottom <= kScreenRows &&
               left <= right && top <= bottom;
    }
    bool operator==(const Rect&) const = default;
};

// The shared buffer for one saved rectangle: 4096 bytes, 2048 cells, row-major.
// A rectangle is put back from the start of the buffer, whatever rectangle filled it.
using ScreenSave = std::array<Cell, 2048>;

}  // namespace pisko
