#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pisko {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

// One 8 x 16 glyph: a byte a row, the leftmost pixel in the top bit.
using Glyph = std::array<std::uint8_t, kGlyphHeight>;

// A console font in PSF format (version 1 or 2) with its Unicode table. Only 8 x 16 fonts are taken: that is the PC's text cell.
class PsfFont {
public:
    // Reads a font from its bytes (already unpacked); an empty optional and
    // the reason in error when they are not an 8 x 16 PSF font with a table.
    static std::optional<PsfFont> parse(std::string_view bytes, std::string& error);

    // The glyph the table gives for a code point, if any.
    const Glyph* find(char32_t code) const;

private:
    std::vector<Glyph> glyphs_;
    std::unordered_map<char32_t, std::uint32_t> index_;
};

// The shade and block characters, whose glyphs are geometric: drawn as the
// PC's own font has them, so that a font lacking them does not matter.
std::optional<Glyph> geometric_glyph(char32_t code);

// The glyphs the window draws: the main font first, the shades and blocks
// drawn, then the fallback font, then a hollow box for what none has.
class GlyphSource {
public:
    GlyphSource(std::optional<PsfFont> main, std::optional<PsfFont> fallback);
    Glyph glyph(char32_t code) const;

private:
    std::optional<PsfFont> main_, fallback_;
};

}  // namespace pisko
