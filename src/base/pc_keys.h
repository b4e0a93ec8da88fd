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

// Alt or Ctrl with the key that types this byte below 0x80, where a face
// tells the key and what is held apart (a window, a page): Alt with the key
// (Alt outweighs Ctrl), Ctrl with a letter its control character, Ctrl+2 the
// NUL key. 0 where the PC gives no value (Ctrl with any other key) or
// neither is held.
std::uint16_t held_key(std::uint8_t byte, bool alt, bool ctrl);

// A character beyond ASCII as the Croatian layout gives it; 0 for one it lacks.
std::uint16_t croatian_key(char32_t code);

// The keys that type no character of their own, or whose value changes with
// what is held: each face names them its own way (an escape sequence, an SDL
// key, a browser's key name, a script's word) and turns them into this.
// Pause gives no key value: Ctrl with it is the break, which each face tells.
enum class NamedKey { up, down, left, right, home, end, page_up, page_down, insert, del,
                      f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
                      esc, enter, backspace, tab, space, pause };

// What is held with a named key, as xterm numbers it in CSI 1;m X: m - 1 is
// Shift 1 + Alt 2 + Ctrl 4 + Meta 8.
struct Modifiers {
    bool shift = false, alt = false, ctrl = false;
    static Modifiers from_xterm(int m);
};

// A named key with what is held; Alt outweighs Ctrl, Ctrl outweighs Shift.
std::uint16_t named_key(NamedKey key, Modifiers held);

}  // namespace pisko
