/*
 * Builds a PNG in memory as one string. The pixels are laid out as raw rows and packed by the
 * caller's compressor, and only then are the signature and the header, data and end chunks
 * written. A failed compression returns before any of these exist.
 */
#include "platform/text_mode/png_image.h"

#include <array>

namespace pisko {

namespace {

// The CRC-32 every PNG chunk ends with (the polynomial zlib's crc32 uses).
std::uint32_t crc32_of(std::string_view bytes) {
    // Built on the first call and kept: each entry is one byte value put through eight shift
    // steps, so the loop below needs one lookup per byte.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char b : bytes) c = table[(c ^ static_cast<std::uint8_t>(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Highest byte first, as PNG stores its integers: 640 becomes 00 00 02 80.
void be32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The length counts the body alone, but the CRC covers the type as well, so the empty IEND still
// has one over its four letters.
void chunk(std::string& out, const char* type, const std::string& body) {
    be32(out, static_cast<std::uint32_t>(body.size()));
    const std::string typed = std::string(type, 4) + body;
    out += typed;
    be32(out, crc32_of(typed));
}

}  // namespace

std::optional<std::string> png_image(const std::vector<std::uint32_t>& pixels, int width, int height,
                                     const ZlibCompress& compress) {
    // Each row: filter type 0, then red, green, blue.
    std::string raw;
    raw.reserve(static_cast<std::size_t>(height * (1 + width * 3)));
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            raw += static_cast<char>(p >> 16 & 0xFF), raw += static_cast<char>(p >> 8 & 0xFF),
                raw += static_cast<char>(p & 0xFF);
        }
    }
    const std::optional<std::string> packed = compress(raw);
    if (!packed) return std::nullopt;

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    be32(header, static_cast<std::uint32_t>(width));
    be32(header, static_cast<std::uint32_t>(height));
    // The explicit length keeps the zero bytes, which would otherwise end the string early.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", *packed);
    chunk(png, "IEND", {});
    return png;
}

}  // namespace pisko
