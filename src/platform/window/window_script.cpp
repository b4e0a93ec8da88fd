#include "platform/window/window_script.h"

#include <charconv>
#include <cstring>

#include "platform/text_mode/frame_renderer.h"
#include "base/utf8.h"

namespace pisko {

namespace {

struct NamedSym {
    const char* name;
    SDL_Keycode sym;
};
constexpr NamedSym kNames[] = {
    {"esc", SDLK_ESCAPE},    {"enter", SDLK_RETURN}, {"tab", SDLK_TAB},       {"backspace", SDLK_BACKSPACE},
    {"space", SDLK_SPACE},   {"up", SDLK_UP},        {"down", SDLK_DOWN},     {"left", SDLK_LEFT},
    {"right", SDLK_RIGHT},   {"home", SDLK_HOME},    {"end", SDLK_END},       {"pgup", SDLK_PAGEUP},
    {"pgdn", SDLK_PAGEDOWN}, {"ins", SDLK_INSERT},   {"del", SDLK_DELETE},    {"pause", SDLK_PAUSE},
    {"f1", SDLK_F1},         {"f2", SDLK_F2},        {"f3", SDLK_F3},         {"f4", SDLK_F4},
    {"f5", SDLK_F5},         {"f6", SDLK_F6},        {"f7", SDLK_F7},         {"f8", SDLK_F8},
    {"f9", SDLK_F9},         {"f10", SDLK_F10},      {"f11", SDLK_F11},       {"f12", SDLK_F12},
};

bool number(std::string_view s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out >= 0;
}

// One character of UTF-8 as a code point; 0 when s is not exactly one.
char32_t single_character(std::string_view s) {
    if (s.empty()) return 0;
    std::size_t at = 0;
    const char32_t code = next_code_point(s, at);
    return at == s.size() && code != kBadUtf8 ? code : 0;
}

bool parse_key(std::string_view word, ScriptStep& step) {
    for (;;) {
        if (word.size() > 4 && word.substr(0, 4) == "alt+") step.mod |= KMOD_LALT, word.remove_prefix(4);
        else if (word.size() > 5 && word.substr(0, 5) == "ctrl+") step.mod |= KMOD_LCTRL, word.remove_prefix(5);
        else if (word.size() > 6 && word.substr(0, 6) == "shift+") step.mod |= KMOD_LSHIFT, word.remove_prefix(6);
        else break;
    }
    for (const NamedSym& n : kNames)
        if (word == n.name) {
            step.sym = n.sym;
            if (n.sym == SDLK_SPACE && !(step.mod & (KMOD_ALT | KMOD_CTRL))) step.text = " ";
            return true;
        }
    const char32_t code = single_character(word);
    if (code < 0x21 || code == 0x7F) return false;
    // The key's own symbol is the unshifted character, as SDL names keys.
    step.sym = code >= 'A' && code <= 'Z' ? static_cast<SDL_Keycode>(code - 'A' + 'a') : static_cast<SDL_Keycode>(code);
    if (code >= 'A' && code <= 'Z') step.mod |= KMOD_LSHIFT;
    if (!(step.mod & (KMOD_ALT | KMOD_CTRL))) step.text = std::string(word);
    return true;
}

}  // namespace

std::optional<std::vector<ScriptStep>> parse_script(std::string_view script, std::string& error) {
    std::vector<ScriptStep> steps;
    std::size_t at = 0;
    while (at < script.size()) {
        if (script[at] == ' ') {
            ++at;
            continue;
        }
        std::size_t end = script.find(' ', at);
        if (end == std::string_view::npos) end = script.size();
        const std::string_view word = script.substr(at, end - at);
        at = end;
        ScriptStep step;
        bool ok = true;
        if (word == "quit") {
            step.kind = ScriptStep::Kind::quit;
        } else if (word.starts_with("click:") || word.starts_with("rclick:")) {
            step.kind = ScriptStep::Kind::click;
            step.button = word[0] == 'r' ? 3 : 1;
            const std::string_view where = word.substr(word.find(':') + 1);
            const std::size_t comma = where.find(',');
            ok = comma != std::string_view::npos && number(where.substr(0, comma), step.x) &&
                 number(where.substr(comma + 1), step.y) && step.x < kFrameWidth && step.y < kFrameHeight;
        } else if (word.starts_with("wait:")) {
            step.kind = ScriptStep::Kind::wait;
            ok = number(word.substr(5), step.ms);
        } else if (word.starts_with("shot:")) {
            step.kind = ScriptStep::Kind::shot;
            step.text = std::string(word.substr(5));
            ok = !step.text.empty();
        } else {
            ok = parse_key(word, step);
        }
        if (!ok) {
            error = "cannot read the step \"" + std::string(word) + "\"";
            return std::nullopt;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

}  // namespace pisko
