#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pisko {

// A zlib stream of the bytes given (what a PNG's picture data is), or none
// when they cannot be compressed. Each face brings the zlib it has.
using ZlibCompress = std::function<std::optional<std::string>(std::string_view)>;

// The bytes of an 8-bit RGB PNG of 0xRRGGBB pixels, row by row; none when
// the compressor fails.
std::optional<std::string> png_image(const std::vector<std::uint32_t>& pixels, int width, int height,
                                     const ZlibCompress& compress);

}  // namespace pisko
