/*
 * Build-time tool that draws the page's icons and writes them as PNG files into the folder given
 * as its argument. It parses the embedded font, makes a glyph source from it, and for each icon
 * passes the drawn pixels through PNG encoding, with compression done by node's zlib in two calls
 * that share Module.packed.
 */
#include <emscripten.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/text_mode/png_image.h"
#include "platform/web/embedded_font.h"
#include "platform/web/page_icon.h"

// Run by node at build time: node's own zlib packs the pictures.
EM_JS(int, pisko_deflate, (const char* data, int size), {
    Module.packed = require('zlib').deflateSync(HEAPU8.subarray(data, data + size), { level: 9 });
    return Module.packed.length;
});
// Second half of the pair: out must have room for the length pisko_deflate returned. The packed
// bytes wait in Module.packed because the caller can size its buffer only once that length is
// known.
EM_JS(void, pisko_deflate_take, (char* out), {
    HEAPU8.set(Module.packed, out);
    Module.packed = null;
});

// The page's icons for its manifest, drawn in the font built into the page:
// pisko_icons FOLDER writes icon-192.png, icon-512.png and icon-maskable-512.png.
int main(int argc, char** argv) {
    using namespace pisko;
    if (argc != 2) {
        std::fprintf(stderr, "usage: pisko_icons FOLDER\n");
        return 2;
    }
    std::string error;
    auto font = PsfFont::parse(embedded_console_font(), error);
    if (!font) {
        std::fprintf(stderr, "pisko_icons: %s\n", error.c_str());
        return 1;
    }
    const GlyphSource glyphs(std::move(font), std::nullopt);
    const auto compress = [](std::string_view raw) -> std::optional<std::string> {
        std::string packed(static_cast<std::size_t>(pisko_deflate(raw.data(), static_cast<int>(raw.size()))), '\0');
        pisko_deflate_take(packed.data());
        return packed;
    };
    struct Icon {
        const char* name;
        int size;
        bool maskable;
    };
    for (const Icon icon : {Icon{"icon-192.png", 192, false}, Icon{"icon-512.png", 512, false},
                            Icon{"icon-maskable-512.png", 512, true}}) {
        const auto png = png_image(page_icon(glyphs, icon.size, icon.maskable), icon.size, icon.size, compress);
        const std::string path = std::string(argv[1]) + "/" + icon.name;
        std::ofstream out(path, std::ios::binary);
        // The test of png comes first, so an empty result is never dereferenced. The flush brings
        // out a failure on bytes still buffered, which the write alone would not show.
        if (!png || !out.write(png->data(), static_cast<std::streamsize>(png->size())) || !out.flush()) {
            std::fprintf(stderr, "pisko_icons: %s cannot be written\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
