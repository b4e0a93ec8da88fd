#pragma once
#include <SDL2/SDL_keyboard.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pisko {

// One step of a scripted session: what a user would do at the window.
struct ScriptStep {
    enum class Kind { key, click, wait, shot, quit };
    Kind kind = Kind::key;
    SDL_Keycode sym = 0;  // key: the key and what is held with it,
    Uint16 mod = 0;
    std::string text;     // and the text it types, if any; shot: the file
    int x = 0, y = 0;     // click: where, in the 640 x 400 screen
    int button = 1;       // click: 1 left, 3 right
    int ms = 0;           // wait: how long
};

// Reads a script in the step language the pixel faces share
// (platform/text_mode/face_script.h) as the steps SDL would give: a key is a
// character ("d", "š") or a name ("esc", "enter", "tab", "backspace",
// "space", "up", "pgdn", "f1", "pause", ...), with "alt+", "ctrl+" or
// "shift+" before it; then "click:X,Y" (or "rclick:X,Y"), "wait:MS",
// "shot:FILE.png" and "quit". An empty optional and the reason in error for
// a step it cannot read.
std::optional<std::vector<ScriptStep>> parse_script(std::string_view script, std::string& error);

}  // namespace pisko
