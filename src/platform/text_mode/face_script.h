#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pisko {

// One step of a scripted session: what a user would do at a face that shows
// the screen in pixels (the window, the page).
struct FaceStep {
    enum class Kind { key, click, wait, shot, quit };
    Kind kind = Kind::key;
    // key: a name ("esc", "enter", "f1", ...) or the one character the key
    // types ("d", "D", "š"), and what is held with it.
    std::string key;
    bool named = false;
    bool alt = false, ctrl = false, shift = false;
    std::string file;  // shot: where the picture goes
    int x = 0, y = 0;  // click: where, in the 640 x 400 screen
    int button = 1;    // click: 1 left, 3 right
    int ms = 0;        // wait: how long
};

// The key names a script may use.
inline constexpr std::string_view kFaceKeyNames[] = {
    "esc",  "enter", "tab", "backspace", "space", "up",  "down", "left", "right", "home",
    "end",  "pgup",  "pgdn", "ins",      "del",   "pause", "f1", "f2",   "f3",    "f4",
    "f5",   "f6",    "f7",  "f8",        "f9",    "f10", "f11",  "f12",
};

// Reads a script: steps apart by spaces. A key is a character ("d", "š") or
// a name, with "alt+", "ctrl+" or "shift+" before it; then "click:X,Y" (or
// "rclick:X,Y"), "wait:MS", "shot:FILE.png" and "quit". An empty optional
// and the reason in error for a step it cannot read.
std::optional<std::vector<FaceStep>> parse_face_script(std::string_view script, std::string& error);

}  // namespace pisko
