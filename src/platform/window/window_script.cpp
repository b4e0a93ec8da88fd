/*
 * Translates the steps of the shared face script into ScriptSteps carrying SDL key symbols,
 * modifiers and typed text. parse_face_script does the reading and reports the errors;
 * parse_script then converts step by step, handing the keys to sdl_key.
 */
#include "platform/window/window_script.h"

#include "base/utf8.h"
#include "platform/text_mode/face_script.h"

namespace pisko {

namespace {

struct NamedSym {
    std::string_view name;
    SDL_Keycode sym;
};
// The names must be spelled as the shared parser gives them, since sdl_key compares them exactly.
constexpr NamedSym kNames[] = {
    {"esc", SDLK_ESCAPE},    {"enter", SDLK_RETURN}, {"tab", SDLK_TAB},       {"backspace", SDLK_BACKSPACE},
    {"space", SDLK_SPACE},   {"up", SDLK_UP},        {"down", SDLK_DOWN},     {"left", SDLK_LEFT},
    {"right", SDLK_RIGHT},   {"home", SDLK_HOME},    {"end", SDLK_END},       {"pgup", SDLK_PAGEUP},
    {"pgdn", SDLK_PAGEDOWN}, {"ins", SDLK_INSERT},   {"del", SDLK_DELETE},    {"pause", SDLK_PAUSE},
    {"f1", SDLK_F1},         {"f2", SDLK_F2},        {"f3", SDLK_F3},         {"f4", SDLK_F4},
    {"f5", SDLK_F5},         {"f6", SDLK_F6},        {"f7", SDLK_F7},         {"f8", SDLK_F8},
    {"f9", SDLK_F9},         {"f10", SDLK_F10},      {"f11", SDLK_F11},       {"f12", SDLK_F12},
};
// This compares only the number of names, so a key added to one table alone stops the build, but a
// differing spelling does not.
static_assert(std::size(kNames) == std::size(kFaceKeyNames));

// A key step as SDL gives it: the key's symbol, what is held, and the text it types.
ScriptStep sdl_key(const FaceStep& f) {
    ScriptStep s;
    if (f.alt) s.mod |= KMOD_LALT;
    if (f.ctrl) s.mod |= KMOD_LCTRL;
    if (f.shift) s.mod |= KMOD_LSHIFT;
    // With Alt or Ctrl held a key gives its symbol but no text; Shift alone does not stop the
    // text.
    const bool types = !f.alt && !f.ctrl;
    if (f.named) {
        for (const NamedSym& n : kNames)
            if (f.key == n.name) s.sym = n.sym;
        if (s.sym == SDLK_SPACE && types) s.text = " ";
        return s;
    }
    std::size_t at = 0;
    // Only A to Z are lowered: "D" gives the symbol of d and keeps "D" as its text, while "š"
    // keeps its own code point.
    const char32_t code = next_code_point(f.key, at);
    // The key's own symbol is the unshifted character, as SDL names keys.
    s.sym = code >= 'A' && code <= 'Z' ? static_cast<SDL_Keycode>(code - 'A' + 'a') : static_cast<SDL_Keycode>(code);
    if (types) s.text = f.key;
    return s;
}

}  // namespace

std::optional<std::vector<ScriptStep>> parse_script(std::string_view script, std::string& error) {
    auto face_steps = parse_face_script(script, error);
    if (!face_steps) return std::nullopt;
    std::vector<ScriptStep> steps;
    for (const FaceStep& f : *face_steps) {
        ScriptStep s = f.kind == FaceStep::Kind::key ? sdl_key(f) : ScriptStep{};
        // The kinds are matched by name, so the two enums need not list them in the same order.
        switch (f.kind) {
            case FaceStep::Kind::key: s.kind = ScriptStep::Kind::key; break;
            case FaceStep::Kind::click: s.kind = ScriptStep::Kind::click; break;
            case FaceStep::Kind::wait: s.kind = ScriptStep::Kind::wait; break;
            case FaceStep::Kind::shot: s.kind = ScriptStep::Kind::shot; break;
            case FaceStep::Kind::quit: s.kind = ScriptStep::Kind::quit; break;
        }
        // For a key step text already holds what the key types, so only a shot may overwrite it.
        if (f.kind == FaceStep::Kind::shot) s.text = f.file;
        s.x = f.x;
        s.y = f.y;
        s.button = f.button;
        s.ms = f.ms;
        steps.push_back(std::move(s));
    }
    return steps;
}

}  // namespace pisko
