#pragma once
#include <array>
#include <cstdint>

namespace pisko {

// The sixteen colours of the PC's text mode as its VGA draws them, 0xRRGGBB:
// the six-bit DAC levels 0, 42 and 63 (and 21 for brown's green) scaled to eight bits.
inline constexpr std::array<std::uint32_t, 16> kPcColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The pointer as the mouse driver's default text pointer shows it: the colours
// inverted, intensity and blink cleared.
constexpr std::uint8_t pointer_attr(std::uint8_t attr) { return (attr & 0x77) ^ 0x77; }

}  // namespace pisko
