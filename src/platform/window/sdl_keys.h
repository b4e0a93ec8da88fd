#pragma once
#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace pisko {

// What a key press in the window means to the program.
struct KeyPress {
    enum class Kind {
        none,       // the character comes by text input (or the key gives nothing)
        key,        // a PC key value
        break_key,  // Ctrl-C or Ctrl-Break
    };
    Kind kind = Kind::none;
    std::uint16_t value = 0;
};

// A key pressed with what is held, as the PC keyboard gives it. Plain and
// shifted characters are left to text input, so the desktop's layout (and
// AltGr) decides them.
KeyPress pc_key_for(const SDL_Keysym& key);

// The PC keys of text typed into the window: ASCII and the Croatian letters;
// characters the PC keyboard cannot give are dropped.
std::vector<std::uint16_t> pc_keys_for_text(std::string_view utf8);

}  // namespace pisko
