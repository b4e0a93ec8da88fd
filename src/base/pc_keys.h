#pragma once
#include <cstdint>

#include "base/keys.h"

namespace pisko {

// The PC key values (base/keys.h) for what a terminal can tell apart.

// A byte below 0x80 typed on its own; 0 for a byte no key gives.
std::uint16_t plain_key(std::uint8_t byte);

// Alt with the key that types this byte below 0x80 (Alt with a shifted key is
// Alt with the key itself). key::no_pc_key where the PC has no Alt value.
std::uint16_t alt_key(std::uint8_t byte);

// A character beyond ASCII as the Croatian layout gives it; 0 for one it lacks.
std::uint16_t croatian_key(char32_t code);

// The keys terminals send as escape sequences.
enum class NamedKey { up, down, left, right, home, end, page_up, page_down, insert, del,
                      f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12 };

// What is held with a named key, as xterm numbers it in CSI 1;m X: m - 1 is
// Shift 1 + Alt 2 + Ctrl 4 + Meta 8.
struct Modifiers {
    bool shift = false, alt = false, ctrl = false;
    static Modifiers from_xterm(int m);
};

// A named key with what is held; Alt outweighs Ctrl, Ctrl outweighs Shift.
std::uint16_t named_key(NamedKey key, Modifiers held);

}  // namespace pisko
