/*
 * Hands the pixels to png_image together with a zlib compressor, then writes the finished PNG to
 * disk. The file is opened only once the whole picture is in memory, so a failed compression
 * leaves the path untouched.
 */
#include "platform/window/png_file.h"

#include <zlib.h>

#include <cstring>

#include "platform/posix_io/safe_open.h"
#include "platform/text_mode/png_image.h"

namespace pisko {

bool write_png(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height,
               std::string& error) {
    const auto png = png_image(pixels, width, height, [](std::string_view raw) -> std::optional<std::string> {
        // compressBound gives the most room zlib can need for this input; compress2 then
        // overwrites packed_size with the size really used, and the string is cut to that.
        uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
        std::string packed(packed_size, '\0');
        if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
                      static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
            return std::nullopt;
        packed.resize(packed_size);
        return packed;
    });
    if (!png) {
        error = path + ": cannot compress the picture";
        return false;
    }
    // By the rules every file Pisko writes keeps.
    Fd fd;
    FileResult written = open_for_writing(path, fd);
    if (written.ok()) written = write_all(fd.get(), *png);
    if (written.ok()) written = fd.close();
    if (!written.ok()) {
        error = path + ": " + std::strerror(written.error);
        return false;
    }
    return true;
}

}  // namespace pisko
