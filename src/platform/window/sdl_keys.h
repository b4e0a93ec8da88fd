#pragma once
#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/pc_keys.h"
#include "platform/text_mode/face_script.h"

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

// A scripted key step as SDL gives it: the key's symbol, what is held, and
// the text it types, if any.
struct SdlStroke {
    SDL_Keycode sym = SDLK_UNKNOWN;
    Uint16 mod = KMOD_NONE;
    std::string text;
};
SdlStroke sdl_stroke_for(const FaceStep& step);

// The PC keys of text typed into the window: ASCII and the Croatian letters;
// characters the PC keyboard cannot give are dropped.
std::vector<std::uint16_t> pc_keys_for_text(std::string_view utf8);

}  // namespace pisko
