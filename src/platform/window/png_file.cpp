#include "platform/window/png_file.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/text_mode/png_image.h"

namespace pisko {

bool write_png(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height,
               std::string& error) {
    const auto png = png_image(pixels, width, height, [](std::string_view raw) -> std::optional<std::string> {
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
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (std::fwrite(png->data(), 1, png->size(), f.get()) != png->size() || std::fflush(f.get()) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace pisko
