#include "platform/web/page_icon.h"

#include <algorithm>
#include <string_view>

#include "base/pc_palette.h"

namespace pisko {

namespace {

constexpr int kRed = 4, kBlack = 0, kLightGrey = 7;

// The picture in cells: two rows of seven, each character with its colour.
struct IconText {
    std::string_view text;
    int first_colour, colour, indent;  // indent in cells
};
constexpr IconText kRows[] = {
    {"Pisko", kRed, kBlack, 1},
    {". _ _ .", kBlack, kBlack, 0},  // P, as the chart shows it
};
constexpr int kCols = 7;
constexpr int kPictureWidth = kCols * kGlyphWidth;  // 56
constexpr int kPictureHeight = 2 * kGlyphHeight;    // 32

}  // namespace

std::vector<std::uint32_t> page_icon(const GlyphSource& glyphs, int size, bool maskable) {
    // How much of the side the picture may take: a maskable icon's middle
    // circle, all a launcher's mask is sure to leave, has 80 % of the side
    // as its diameter.
    const double share = maskable ? 0.7 : 0.9;
    const int zoom = std::max(1, static_cast<int>(size * share) / kPictureWidth);
    const int left = (size - kPictureWidth * zoom) / 2, top = (size - kPictureHeight * zoom) / 2;

    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size * size), kPcColours[kLightGrey]);
    for (int row = 0; row < 2; ++row) {
        const IconText& r = kRows[row];
        for (std::size_t i = 0; i < r.text.size(); ++i) {
            const Glyph g = glyphs.glyph(static_cast<unsigned char>(r.text[i]));
            const std::uint32_t ink = kPcColours[static_cast<std::size_t>(i == 0 ? r.first_colour : r.colour)];
            for (int gy = 0; gy < kGlyphHeight; ++gy)
                for (int gx = 0; gx < kGlyphWidth; ++gx) {
                    if (!(g[static_cast<std::size_t>(gy)] & (0x80 >> gx))) continue;
                    const int x0 = left + ((r.indent + static_cast<int>(i)) * kGlyphWidth + gx) * zoom;
                    const int y0 = top + (row * kGlyphHeight + gy) * zoom;
                    for (int y = y0; y < y0 + zoom; ++y)
                        std::fill_n(pixels.begin() + y * size + x0, zoom, ink);
                }
        }
    }
    return pixels;
}

}  // namespace pisko
