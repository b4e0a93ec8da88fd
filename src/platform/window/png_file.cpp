/*
 * Builds the whole PNG in memory and writes it in one go: the rows are laid out raw, deflated into
 * a single IDAT chunk and put between IHDR and IEND. The file is opened, and an old one emptied,
 * only when the picture is complete, so a failed compression leaves the old file as it was.
 */
#include "platform/window/png_file.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace pisko {

namespace {

// PNG numbers have the high byte first: 640 is 00 00 02 80.
void be32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The length counts the body alone, while the CRC covers type and body; IEND has length 0 but
// still a CRC over its four letters.
void chunk(std::string& out, const char* type, const std::string& body) {
    be32(out, static_cast<std::uint32_t>(body.size()));
    const std::string typed = std::string(type, 4) + body;
    out += typed;
    be32(out, static_cast<std::uint32_t>(
                  crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

}  // namespace

bool write_png(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height,
               std::string& error) {
    // Each row: filter type 0, then red, green, blue.
    std::string raw;
    // 640 by 400 takes 400 * (1 + 1920) = 768400 bytes.
    raw.reserve(static_cast<std::size_t>(height * (1 + width * 3)));
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            raw += static_cast<char>(p >> 16 & 0xFF), raw += static_cast<char>(p >> 8 & 0xFF),
                raw += static_cast<char>(p & 0xFF);
        }
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
        error = path + ": cannot compress the picture";
        return false;
    }
    // compress2 took the room from packed_size and put the used length back; uncut, IDAT would
    // carry the unused zeros.
    packed.resize(packed_size);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    be32(header, static_cast<std::uint32_t>(width));
    be32(header, static_cast<std::uint32_t>(height));
    // The length is given because of the zero bytes: without it the string would end after two.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});

    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Flushed here because fwrite may only fill the buffer, and a full disk would show first in
    // fclose, whose result is dropped.
    if (std::fwrite(png.data(), 1, png.size(), f.get()) != png.size() || std::fflush(f.get()) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace pisko
