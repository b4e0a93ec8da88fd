/*
 * Keeps a pixel buffer in step with the text screen. render works out how each cell should look,
 * with pointer and cursor worked in, and compares that with what was drawn there last; draw_cell
 * runs just for the cells that differ. A pointer or cursor that moves therefore repaints both the
 * cell it left and the one it reached. The first frame is drawn whole, as shown_ does not yet
 * describe the pixels.
 */
#include "platform/text_mode/frame_renderer.h"

#include <algorithm>

#include "base/cp437.h"
#include "base/pc_palette.h"

namespace pisko {

namespace {

// The cursor's scan lines as the BIOS sets them for a 16-line cell: the
// underline on lines 13 and 14, the block on all of them.
constexpr std::uint8_t kCursorNone = 0, kCursorBlock = 1, kCursorUnderline = 2;

}  // namespace

FrameRenderer::FrameRenderer(const GlyphSource& glyphs)
    : pixels_(static_cast<std::size_t>(kFrameWidth * kFrameHeight), 0) {
    // Copies the glyphs, so glyphs need not outlive the constructor.
    for (int ch = 0; ch < 256; ++ch) glyphs_[static_cast<std::size_t>(ch)] = glyphs.glyph(cp437_to_unicode(static_cast<std::uint8_t>(ch)));
}

void FrameRenderer::draw_cell(int col, int row, Drawn d) {
    const Glyph& g = glyphs_[d.ch];
    // Bits 4-6 are the background; bit 7 (blink) is not shown.
    const std::uint32_t fg = kPcColours[d.attr & 0x0F], bg = kPcColours[(d.attr >> 4) & 0x07];
    // Without a cursor the first line is 16, past the last row, so no row matches.
    const int first_cursor_line = d.cursor == kCursorBlock ? 0 : d.cursor == kCursorUnderline ? 13 : kGlyphHeight;
    const int last_cursor_line = d.cursor == kCursorBlock ? 15 : 14;
    // Columns and rows count from 1: cell (2, 1) starts at pixel 8, cell (1, 2) at 16 * 640 =
    // 10240.
    std::uint32_t* p = pixels_.data() + static_cast<std::size_t>((row - 1) * kGlyphHeight * kFrameWidth + (col - 1) * kGlyphWidth);
    for (int y = 0; y < kGlyphHeight; ++y, p += kFrameWidth) {
        const bool cursor_line = y >= first_cursor_line && y <= last_cursor_line;
        const std::uint8_t bits = cursor_line ? 0xFF : g[static_cast<std::size_t>(y)];
        // Without a branch per pixel: all ones picks the foreground.
        for (int x = 0; x < kGlyphWidth; ++x) p[x] = bg ^ ((fg ^ bg) & (0u - ((bits >> (7 - x)) & 1u)));
    }
}

PixelRect FrameRenderer::render(const ScreenView& view) {
    const bool cursor = view.cursor_shown();
    // The bounds start inside out, so the first drawn cell sets all four; right still 0 at the end
    // means that nothing was drawn.
    int left = kScreenCols + 1, right = 0, top = kScreenRows + 1, bottom = 0;
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int col = 1; col <= kScreenCols; ++col) {
            const Cell& cell = view.grid.at(col, row);
            Drawn d{cell.ch, cell.attr, kCursorNone};
            if (view.pointer_at(col, row)) d.attr = pointer_attr(d.attr);
            if (cursor && col == view.cursor_col && row == view.cursor_row)
                d.cursor = view.cursor_shape == 1 ? kCursorBlock : kCursorUnderline;
            Drawn& shown = shown_[static_cast<std::size_t>((row - 1) * kScreenCols + (col - 1))];
            if (!whole_ && shown == d) continue;
            shown = d;
            draw_cell(col, row, d);
            left = std::min(left, col);
            right = std::max(right, col);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
    }
    whole_ = false;
    if (right == 0) return {};
    // One rectangle around all drawn cells, which may take in unchanged ones: cells (3, 2) and (5,
    // 2) give x 16, y 16, w 24, h 16.
    return {(left - 1) * kGlyphWidth, (top - 1) * kGlyphHeight, (right - left + 1) * kGlyphWidth,
            (bottom - top + 1) * kGlyphHeight};
}

}  // namespace pisko
