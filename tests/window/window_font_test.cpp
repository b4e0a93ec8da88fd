/*
 * Checks the path from font file to pixels: PSF fonts are parsed from bytes built here, a glyph
 * source chooses between drawn shapes, a main font and a fallback, and a frame renderer paints
 * cells with the result. The parser tests need no files, while the ShippedFonts tests load fonts
 * installed on the machine. The renderer keeps its last frame and returns the rectangle it
 * changed, so the order of renders matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text_mode/frame_renderer.h"
#include "platform/text_mode/psf_font.h"
#include "platform/window/font_files.h"

namespace pisko {
namespace {

// One byte per pixel row, with the seed in the first, so glyphs of different seeds differ. Seed 1
// gives 1, 18, 35 and so on, which lets a test tell which glyph a lookup found.
Glyph pattern(std::uint8_t seed) {
    Glyph g{};
    for (std::size_t r = 0; r < g.size(); ++r) g[r] = static_cast<std::uint8_t>(seed + r * 17);
    return g;
}

void append_glyphs(std::string& b, int count) {
    for (int i = 0; i < count; ++i)
        for (std::uint8_t v : pattern(static_cast<std::uint8_t>(i))) b += static_cast<char>(v);
}

void le16(std::string& b, unsigned v) { b += static_cast<char>(v & 0xFF), b += static_cast<char>(v >> 8); }
void le32(std::string& b, unsigned v) { le16(b, v & 0xFFFF), le16(b, v >> 16); }

// Glyph 0: U+0041 and U+0391, then a sequence (A + combining ring) that a cell never uses.
// Glyph 1: U+2554. Glyphs 2..255: nothing.
std::string psf1() {
    std::string b = "\x36\x04";
    // Mode 2 says that a Unicode table follows the glyphs; 0x10 is the number of bytes in each
    // glyph, one for each of 16 rows.
    b += '\x02', b += '\x10';
    append_glyphs(b, 256);
    // In this table 0xFFFE opens a sequence and 0xFFFF ends a glyph's list.
    le16(b, 0x41), le16(b, 0x391), le16(b, 0xFFFE), le16(b, 0x41), le16(b, 0x30A), le16(b, 0xFFFF);
    le16(b, 0x2554), le16(b, 0xFFFF);
    // A glyph without characters still needs its end mark, as the lists are matched to glyphs by
    // position alone.
    for (int g = 2; g < 256; ++g) le16(b, 0xFFFF);
    return b;
}

std::string psf2(unsigned width = 8, unsigned height = 16) {
    std::string b = "\x72\xb5\x4a\x86";
    // In order: version, header size, flags (1 for a Unicode table), glyph count, bytes per glyph,
    // height, width. Bytes per glyph equal the height because a row 8 pixels wide is one byte.
    le32(b, 0), le32(b, 32), le32(b, 1), le32(b, 3), le32(b, height), le32(b, height), le32(b, width);
    append_glyphs(b, 3);
    // Here the table is UTF-8, with 0xFE opening a sequence and 0xFF ending a list. The literal is
    // split because a hex escape would take the A that follows as another digit.
    b += "A\xCE\x91\xFE" "A\xCC\x8A\xFF";  // glyph 0
    b += "\xE2\x95\x94\xFF";               // glyph 1: U+2554
    b += "\xF0\x9F\x98\x80\xFF";           // glyph 2: U+1F600
    return b;
}

TEST(PsfFont, ReadsBothVersionsAndTheirTables) {
    for (const std::string& bytes : {psf1(), psf2()}) {
        std::string error;
        auto font = PsfFont::parse(bytes, error);
        ASSERT_TRUE(font) << error;
        ASSERT_TRUE(font->find(U'A'));
        EXPECT_EQ(*font->find(U'A'), pattern(0));
        // Greek capital alpha is listed beside the Latin A, so both lead to glyph 0.
        EXPECT_EQ(font->find(U'Α'), font->find(U'A'));
        EXPECT_EQ(*font->find(U'╔'), pattern(1));
        EXPECT_FALSE(font->find(0x30A)) << "a code point inside a sequence is no glyph of its own";
        EXPECT_FALSE(font->find(U'B'));
    }
    std::string error;
    // Only the second version is asked for this one: the first stores 16-bit values, too small for
    // 0x1F600.
    EXPECT_EQ(*PsfFont::parse(psf2(), error)->find(0x1F600), pattern(2));
}

TEST(PsfFont, RefusesWhatItCannotDraw) {
    const std::string v1 = psf1(), v2 = psf2();
    std::string no_table = v1;
    // Byte 2 is the mode, so this clears the table flag and leaves the glyphs as they were.
    no_table[2] = 0;
    // The cuts fall in different places: 1000 bytes end among the glyphs, which fill bytes 4 to
    // 4099; three bytes off the first version cost the last list its end mark; three off the
    // second leave F0 9F, half a UTF-8 character.
    const struct {
        std::string bytes;
        const char* error;
    } cases[] = {
        {"", "not a PSF font"},
        {"hello, world, this is no font at all", "not a PSF font"},
        {psf2(9, 16), "not an 8x16 font"},
        {psf2(8, 14), "not an 8x16 font"},
        {no_table, "the font has no Unicode table"},
        {v1.substr(0, 1000), "the font is cut short"},
        {v1.substr(0, v1.size() - 3), "the font's Unicode table is cut short"},
        {v2.substr(0, v2.size() - 3), "the font's Unicode table is malformed"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(PsfFont::parse(c.bytes, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(PsfFont, LoadNamesTheFileThatFailed) {
    std::string error;
    EXPECT_FALSE(load_psf_font("/nonexistent/font.psf.gz", error));
    EXPECT_EQ(error, "/nonexistent/font.psf.gz: No such file or directory");
}

// The fonts Debian ships: the main one has the letters, the shades are drawn,
// and what the main font lacks comes from the fallback.
class ShippedFonts : public ::testing::Test {
protected:
    // The error text is dropped; a font that can't be loaded leaves an empty optional, which the
    // first test reports with the package to install.
    static std::optional<PsfFont> first(const std::vector<std::string>& paths) {
        std::string error;
        return load_first_font(paths, error);
    }
    std::optional<PsfFont> main_ = first(default_font_paths());
    std::optional<PsfFont> fallback_ = first(default_fallback_font_paths());
};

TEST_F(ShippedFonts, GiveEveryCharacterAGlyph) {
    ASSERT_TRUE(main_) << "install console-setup-linux";
    ASSERT_TRUE(fallback_) << "install psf-unifont";
    GlyphSource source(main_, fallback_);
    EXPECT_EQ(source.glyph(U'A'), *main_->find(U'A'));
    // The shade and the triangle must equal the computed shapes, whatever the fonts hold for them.
    EXPECT_EQ(source.glyph(U'▓'), *geometric_glyph(U'▓'));
    EXPECT_EQ(source.glyph(U'►'), *geometric_glyph(U'►'));
    // What only the fallback has comes from it.
    ASSERT_FALSE(main_->find(U'☺'));
    ASSERT_TRUE(fallback_->find(U'☺'));
    EXPECT_EQ(source.glyph(U'☺'), *fallback_->find(U'☺'));
    Glyph box = source.glyph(U'♥');
    EXPECT_EQ(box[3], 0x7E) << "a character no font has shows as a hollow box";
}

// Each case is one cell drawn on a blank screen; every pixel of it is checked
// against the glyph and the two PC colours it must show in.
TEST_F(ShippedFonts, CellsAreDrawnPixelByPixel) {
    GlyphSource source(main_, fallback_);
    FrameRenderer renderer(source);
    Glyph block{}, underline{};
    block.fill(0xFF);
    underline[13] = underline[14] = 0xFF;
    auto with = [&source](char32_t code, const Glyph& cursor) {
        // Rows the cursor covers become solid and the others keep the character, so the underline
        // replaces only rows 13 and 14 of the letter.
        Glyph g = source.glyph(code);
        for (std::size_t r = 0; r < g.size(); ++r) g[r] = cursor[r] ? 0xFF : g[r];
        return g;
    };
    // The colours follow from the attribute: 0x1F is white on blue. In 0x98 the top bit is
    // ignored, which leaves background 1 and foreground 8. Under the pointer 0x1F shows as 0x60,
    // black on brown: foreground F loses its bright bit and 7 flips to 0, background 1 flips to 6.
    const struct {
        std::uint8_t ch, attr;
        int cursor_shape;
        bool pointer;
        Glyph expected;
        std::uint32_t fg, bg;
    } cases[] = {
        {'A', 0x1F, 0, false, source.glyph(U'A'), 0xFFFFFF, 0x0000AA},
        {0xC9, 0x4E, 0, false, source.glyph(U'╔'), 0xFFFF55, 0xAA0000},
        {0xB2, 0x70, 0, false, source.glyph(U'▓'), 0x000000, 0xAAAAAA},
        {0x10, 0x0C, 0, false, source.glyph(U'►'), 0xFF5555, 0x000000},
        {0x9F, 0x36, 0, false, source.glyph(U'ƒ'), 0xAA5500, 0x00AAAA},
        {0x00, 0x2D, 0, false, Glyph{}, 0xFF55FF, 0x00AA00},
        {'x', 0x98, 0, false, source.glyph(U'x'), 0x555555, 0x0000AA},  // blink bit not shown
        {'k', 0x07, 1, false, block, 0xAAAAAA, 0x000000},
        {'k', 0x07, 2, false, with(U'k', underline), 0xAAAAAA, 0x000000},
        {'m', 0x1F, 0, true, source.glyph(U'm'), 0x000000, 0xAA5500},  // pointer: colours inverted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "char 0x" << std::hex << int(c.ch) << " attr 0x" << int(c.attr));
        CellGrid grid;
        const int col = 37, row = 12;
        grid.at(col, row) = {c.ch, c.attr};
        // Cursor and pointer both sit on the tested cell; shape 0 and a false flag keep them out
        // of sight. The renderer is shared by the cases, so the two k cases, alike but for the
        // cursor, also show that a new shape alone redraws the cell.
        renderer.render(ScreenView{grid, col, row, c.cursor_shape, c.pointer, col, row});
        for (int y = 0; y < kGlyphHeight; ++y)
            for (int x = 0; x < kGlyphWidth; ++x) {
                // The highest bit is the leftmost pixel.
                const bool on = c.expected[static_cast<std::size_t>(y)] & (0x80 >> x);
                // Cells count from 1 and pixels from 0: column 37, row 12 starts at pixel 288,
                // 176.
                ASSERT_EQ(renderer.pixel((col - 1) * 8 + x, (row - 1) * 16 + y), on ? c.fg : c.bg)
                    << "pixel " << x << "," << y;
            }
        // Pixel 287, the last one of column 36, would change if the cell were painted too far
        // left.
        EXPECT_EQ(renderer.pixel((col - 2) * 8 + 7, (row - 1) * 16), 0x000000u) << "the neighbour stays black";
    }
}

TEST_F(ShippedFonts, OnlyChangedCellsAreRedrawn) {
    GlyphSource source(main_, fallback_);
    FrameRenderer renderer(source);
    CellGrid grid;
    ScreenView view{grid};
    PixelRect whole = renderer.render(view);
    EXPECT_EQ((std::array{whole.x, whole.y, whole.w, whole.h}), (std::array{0, 0, 640, 400}));
    EXPECT_TRUE(renderer.render(view).empty());
    grid.at(80, 25).ch = 'Z';
    PixelRect one = renderer.render(view);
    // The last cell starts at 79 * 8 = 632 and 24 * 16 = 384.
    EXPECT_EQ((std::array{one.x, one.y, one.w, one.h}), (std::array{632, 384, 8, 16}));
    ScreenView with_pointer{grid, 1, 1, 0, true, 3, 2};
    // The grid is unchanged, so only the pointer's cell at column 3, row 2 is repainted, from
    // pixel 16, 16.
    PixelRect pointer = renderer.render(with_pointer);
    EXPECT_EQ((std::array{pointer.x, pointer.y, pointer.w, pointer.h}), (std::array{16, 16, 8, 16}));
}

}  // namespace
}  // namespace pisko
