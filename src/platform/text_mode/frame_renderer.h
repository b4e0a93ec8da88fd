#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "devices/display.h"
#include "platform/text_mode/psf_font.h"

namespace pisko {

constexpr int kFrameWidth = kScreenCols * kGlyphWidth;    // 640
constexpr int kFrameHeight = kScreenRows * kGlyphHeight;  // 400

// A rectangle of pixels that changed.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// Draws the screen as the PC's text mode does into 640 x 400 pixels
// (0xRRGGBB each), redrawing only the cells that changed since the last frame.
class FrameRenderer {
public:
    // The glyphs of all 256 characters are looked up once, through the same
    // code page mapping the terminal uses.
    explicit FrameRenderer(const GlyphSource& glyphs);

    // Brings the pixels to this view; returns the rectangle that changed.
    PixelRect render(const ScreenView& view);
    // The next frame is drawn whole.
    void invalidate() { whole_ = true; }

    const std::vector<std::uint32_t>& pixels() const { return pixels_; }
    std::uint32_t pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y * kFrameWidth + x)]; }

private:
    // What a cell looks like on screen: the character, its colours as shown
    // and the cursor lines drawn over it.
    struct Drawn {
        std::uint8_t ch = 0, attr = 0, cursor = 0;
        bool operator==(const Drawn&) const = default;
    };
    void draw_cell(int col, int row, Drawn d);

    std::array<Glyph, 256> glyphs_{};
    std::array<Drawn, kScreenCols * kScreenRows> shown_{};
    std::vector<std::uint32_t> pixels_;
    bool whole_ = true;
};

}  // namespace pisko
