/*
 * Reads console fonts and picks the picture for a code point. parse brings both PSF headers down
 * to the same few values, checks them against the size of the data, copies the glyphs and then
 * walks the Unicode table to fill the index that find uses. GlyphSource lays two such fonts and
 * the drawn shapes over one another and ends in a box, so a lookup there always yields a glyph.
 */
#include "platform/text_mode/psf_font.h"

#include <cstring>
#include <iterator>

#include "base/utf8.h"

namespace pisko {

namespace {

// Goes from the highest byte down, so 10 02 00 00 gives 0x210. The caller makes sure that four
// bytes are there.
std::uint32_t le32(std::string_view b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

}  // namespace

std::optional<PsfFont> PsfFont::parse(std::string_view b, std::string& error) {
    PsfFont font;
    std::size_t count = 0, charsize = 0, glyphs_at = 0;
    bool table = false, psf2 = false;
    if (b.size() >= 4 && b[0] == '\x36' && b[1] == '\x04') {
        const auto mode = static_cast<unsigned char>(b[2]);
        // Version 1 keeps everything in one mode byte: bit 0 doubles the glyph count, and either
        // of the next two bits announces a table.
        count = mode & 0x01 ? 512 : 256;
        table = (mode & 0x06) != 0;
        charsize = static_cast<unsigned char>(b[3]);
        glyphs_at = 4;
    } else if (b.size() >= 32 && b.substr(0, 4) == std::string_view("\x72\xb5\x4a\x86", 4)) {
        psf2 = true;
        // The header gives its own length, so the glyphs are found even behind a longer header
        // than the 32 bytes read here.
        glyphs_at = le32(b, 8);
        table = (le32(b, 12) & 1) != 0;
        count = le32(b, 16);
        charsize = le32(b, 20);
        if (le32(b, 24) != kGlyphHeight || le32(b, 28) != kGlyphWidth) {
            error = "not an 8x16 font";
            return std::nullopt;
        }
    } else {
        error = "not a PSF font";
        return std::nullopt;
    }
    // One byte a row for 16 rows. This also rules out a zero charsize before the division below.
    if (charsize != kGlyphHeight) {
        error = "not an 8x16 font";
        return std::nullopt;
    }
    if (!table) {
        error = "the font has no Unicode table";
        return std::nullopt;
    }
    // Dividing the bytes left avoids a product that could overflow, and the subtraction is reached
    // only once glyphs_at is known to lie within the data. 256 glyphs need 4096 bytes.
    if (count == 0 || count > 65536 || glyphs_at > b.size() || (b.size() - glyphs_at) / charsize < count) {
        error = "the font is cut short";
        return std::nullopt;
    }
    font.glyphs_.resize(count);
    for (std::size_t g = 0; g < count; ++g)
        std::memcpy(font.glyphs_[g].data(), b.data() + glyphs_at + g * charsize, kGlyphHeight);

    // The table: for each glyph its code points, then sequences (which a
    // single cell never needs), then a terminator.
    std::size_t at = glyphs_at + count * charsize;
    // The lists stand in glyph order and each ends with its own terminator, so a list that is
    // skipped or misread would shift all later ones. Bytes after the last list are ignored.
    for (std::uint32_t g = 0; g < count; ++g) {
        // Once a sequence starts, the rest of this glyph's list is passed over up to the
        // terminator; the next glyph starts afresh.
        bool in_sequence = false;
        for (;;) {
            if (psf2) {
                if (at >= b.size()) goto cut;
                const auto c = static_cast<unsigned char>(b[at]);
                // 0xFF and 0xFE never occur in UTF-8, so they are tested before the bytes are
                // decoded.
                if (c == 0xFF) { ++at; break; }
                if (c == 0xFE) { ++at; in_sequence = true; continue; }
                const char32_t code = next_code_point(b, at);
                if (code == kBadUtf8) {
                    error = "the font's Unicode table is malformed";
                    return std::nullopt;
                }
                // emplace keeps the first entry: a code point listed for two glyphs stays with the
                // earlier one.
                if (!in_sequence) font.index_.emplace(code, g);
            } else {
                if (at + 1 >= b.size()) goto cut;
                const auto v = static_cast<char32_t>(static_cast<unsigned char>(b[at]) |
                                                     static_cast<unsigned char>(b[at + 1]) << 8);
                at += 2;
                if (v == 0xFFFF) break;
                if (v == 0xFFFE) { in_sequence = true; continue; }
                if (!in_sequence) font.index_.emplace(v, g);
            }
        }
    }
    return font;
cut:
    error = "the font's Unicode table is cut short";
    return std::nullopt;
}

// The pointer leads into the font's own glyphs and holds only as long as they do.
const Glyph* PsfFont::find(char32_t code) const {
    auto it = index_.find(code);
    return it == index_.end() ? nullptr : &glyphs_[it->second];
}

std::optional<Glyph> geometric_glyph(char32_t code) {
    Glyph g{};
    // to is not included: rows(8, 16, 0xFF) fills the lower half.
    auto rows = [&g](int from, int to, std::uint8_t bits) {
        for (int r = from; r < to; ++r) g[static_cast<std::size_t>(r)] = bits;
    };
    // The two patterns set equally many pixels but at other places, so the dots are staggered:
    // 0x22 and 0x88 light two of eight, 0xDD and 0x77 six.
    auto alternate = [&g](std::uint8_t even, std::uint8_t odd) {
        for (std::size_t r = 0; r < g.size(); ++r) g[r] = r % 2 ? odd : even;
    };
    switch (code) {
        case U'░': alternate(0x22, 0x88); break;
        case U'▒': alternate(0x55, 0xAA); break;
        case U'▓': alternate(0xDD, 0x77); break;
        case U'█': rows(0, 16, 0xFF); break;
        case U'▄': rows(8, 16, 0xFF); break;
        case U'▀': rows(0, 8, 0xFF); break;
        case U'▌': rows(0, 16, 0xF0); break;
        case U'▐': rows(0, 16, 0x0F); break;
        case U'▬': rows(7, 11, 0xFE); break;
        case U'►':
        case U'◄': {
            // A triangle on eleven lines, widest in the middle, pointing right or left.
            constexpr std::uint8_t right[] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFE, 0xF8, 0xF0, 0xE0, 0xC0, 0x80};
            constexpr std::uint8_t left[] = {0x02, 0x06, 0x0E, 0x1E, 0x3E, 0xFE, 0x3E, 0x1E, 0x0E, 0x06, 0x02};
            // The shift by 2 puts the eleven lines on rows 2 to 12, the widest on row 7.
            for (std::size_t r = 0; r < std::size(right); ++r) g[r + 2] = code == U'►' ? right[r] : left[r];
            break;
        }
        default: return std::nullopt;
    }
    return g;
}

GlyphSource::GlyphSource(std::optional<PsfFont> main, std::optional<PsfFont> fallback)
    : main_(std::move(main)), fallback_(std::move(fallback)) {}

// A main font's own shades and blocks win over the drawn ones, which in turn win over the
// fallback's.
Glyph GlyphSource::glyph(char32_t code) const {
    if (main_)
        if (const Glyph* g = main_->find(code)) return *g;
    if (auto g = geometric_glyph(code)) return *g;
    if (fallback_)
        if (const Glyph* g = fallback_->find(code)) return *g;
    // A hollow box, as fonts show what they lack.
    Glyph box{};
    box[3] = box[12] = 0x7E;
    // 0x42 sets the second and seventh pixels, the ends of the 0x7E edges on rows 3 and 12.
    for (int r = 4; r < 12; ++r) box[static_cast<std::size_t>(r)] = 0x42;
    return box;
}

}  // namespace pisko
