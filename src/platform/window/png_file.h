#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pisko {

// Writes 0xRRGGBB pixels as an 8-bit RGB PNG; false with the reason in error.
bool write_png(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height,
               std::string& error);

}  // namespace pisko
