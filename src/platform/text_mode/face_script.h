#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/pc_keys.h"

namespace pisko {

// One step of a scripted session: what a user would do at a face that shows
// the screen in pixels (the window, the page). Each face plays it as its own
// keyboard and pointer would give it.
struct FaceStep {
    enum class Kind { key, click, wait, shot, quit };
    Kind kind = Kind::key;
    // key: a named key, or else the one character the key types ("d", "D",
    // "š"), and what is held with it.
    std::optional<NamedKey> named;
    std::string character;
    bool alt = false, ctrl = false, shift = false;
    std::string file;  // shot: where the picture goes
    int x = 0, y = 0;  // click: where, in the 640 x 400 screen
    int button = 1;    // click: 1 left, 3 right
    int ms = 0;        // wait: how long
};

// The names a script gives keys.
struct ScriptKeyName {
    std::string_view name;
    NamedKey key;
};
inline constexpr ScriptKeyName kScriptKeyNames[] = {
    {"esc", NamedKey::esc},     {"enter", NamedKey::enter},  {"tab", NamedKey::tab},
    {"backspace", NamedKey::backspace}, {"space", NamedKey::space}, {"up", NamedKey::up},
    {"down", NamedKey::down},   {"left", NamedKey::left},    {"right", NamedKey::right},
    {"home", NamedKey::home},   {"end", NamedKey::end},      {"pgup", NamedKey::page_up},
    {"pgdn", NamedKey::page_down}, {"ins", NamedKey::insert}, {"del", NamedKey::del},
    {"pause", NamedKey::pause}, {"f1", NamedKey::f1},        {"f2", NamedKey::f2},
    {"f3", NamedKey::f3},       {"f4", NamedKey::f4},        {"f5", NamedKey::f5},
    {"f6", NamedKey::f6},       {"f7", NamedKey::f7},        {"f8", NamedKey::f8},
    {"f9", NamedKey::f9},       {"f10", NamedKey::f10},      {"f11", NamedKey::f11},
    {"f12", NamedKey::f12},
};

// Reads a script: steps apart by spaces. A key is a character ("d", "š") or
// a name ("esc", "enter", "pgdn", "f1", "pause", ...), with "alt+", "ctrl+"
// or "shift+" before it; then "click:X,Y" (or "rclick:X,Y"), "wait:MS",
// "shot:FILE.png" and "quit". An empty optional and the reason in error for
// a step it cannot read.
std::optional<std::vector<FaceStep>> parse_face_script(std::string_view script, std::string& error);

}  // namespace pisko
