/*
 * Turns a PNG file back into pixels of the form 0xRRGGBB, row by row from the top, so that tests
 * can compare them. The file is read whole, its size taken from the header, its IDAT data gathered
 * and inflated with zlib. A failed check gives an empty vector, though width and height may
 * already be set.
 */
#pragma once
// Reading back the PNG pictures the window face writes.
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pisko {

inline std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::uint32_t be32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    // The cast keeps bytes from 0x80 up from being sign-extended over the others. Bytes 00 00 02
    // 80 give 640.
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The pixels of an RGB PNG as written here: one IDAT, no row filters.
inline std::vector<std::uint32_t> read_png(const std::string& path, int& width, int& height) {
    const std::string b = read_all(path);
    std::vector<std::uint32_t> pixels;
    // 33 bytes are the 8 of the signature and the 25 of the IHDR chunk, whose width and height are
    // read next.
    if (b.size() < 33 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return pixels;
    width = static_cast<int>(be32(b, 16));
    height = static_cast<int>(be32(b, 20));
    std::string packed;
    for (std::size_t at = 8; at + 12 <= b.size();) {
        const std::uint32_t len = be32(b, at);
        if (b.compare(at + 4, 4, "IDAT") == 0) packed += b.substr(at + 8, len);
        // Length, type and checksum take 12 bytes: IHDR, with 13 of data, leads from 8 to 33.
        at += 12 + len;
    }
    std::string raw(static_cast<std::size_t>(height * (1 + width * 3)), '\0');
    uLongf size = raw.size();
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                   packed.size()) != Z_OK || size != raw.size())
        return pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each row starts with a filter byte: at width 640, pixel 2 of row 1 is at 1921 + 1 +
            // 6 = 1928.
            const std::size_t at = static_cast<std::size_t>(y * (1 + width * 3) + 1 + x * 3);
            pixels.push_back(static_cast<std::uint32_t>(static_cast<unsigned char>(raw[at]) << 16 |
                                                        static_cast<unsigned char>(raw[at + 1]) << 8 |
                                                        static_cast<unsigned char>(raw[at + 2])));
        }
    return pixels;
}

}  // namespace pisko
