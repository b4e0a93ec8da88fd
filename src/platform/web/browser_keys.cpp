#include "platform/web/browser_keys.h"

#include "base/pc_keys.h"
#include "base/utf8.h"

namespace pisko {

namespace {

// A browser's names for a key: the keydown's key and its code. The first row
// of a key is the keydown a script's key step gives.
struct Named {
    std::string_view key, code;
    NamedKey named;
};
constexpr Named kNamedKeys[] = {
    {"ArrowUp", "ArrowUp", NamedKey::up},       {"ArrowDown", "ArrowDown", NamedKey::down},
    {"ArrowLeft", "ArrowLeft", NamedKey::left}, {"ArrowRight", "ArrowRight", NamedKey::right},
    {"Home", "Home", NamedKey::home},           {"End", "End", NamedKey::end},
    {"PageUp", "PageUp", NamedKey::page_up},    {"PageDown", "PageDown", NamedKey::page_down},
    {"Insert", "Insert", NamedKey::insert},     {"Delete", "Delete", NamedKey::del},
    {"F1", "F1", NamedKey::f1},                 {"F2", "F2", NamedKey::f2},
    {"F3", "F3", NamedKey::f3},                 {"F4", "F4", NamedKey::f4},
    {"F5", "F5", NamedKey::f5},                 {"F6", "F6", NamedKey::f6},
    {"F7", "F7", NamedKey::f7},                 {"F8", "F8", NamedKey::f8},
    {"F9", "F9", NamedKey::f9},                 {"F10", "F10", NamedKey::f10},
    {"F11", "F11", NamedKey::f11},              {"F12", "F12", NamedKey::f12},
    {"Escape", "Escape", NamedKey::esc},        {"Esc", "Escape", NamedKey::esc},  // an older browser's name
    {"Enter", "Enter", NamedKey::enter},        {"Backspace", "Backspace", NamedKey::backspace},
    {"Tab", "Tab", NamedKey::tab},              {" ", "Space", NamedKey::space},
    {"Pause", "Pause", NamedKey::pause},
};

// A value of 0 becomes the default result, so callers can hand on a lookup's answer untested.
BrowserKey pc(std::uint16_t value) {
    if (value == 0) return {};
    return {BrowserKey::Kind::key, value};
}

// The one character key types, or 0 when it names a key instead.
char32_t typed_character(std::string_view key) {
    // "a" is used up by one character and counts; "Enter" has bytes left after the first and gives
    // 0.
    if (key.empty()) return 0;
    std::size_t at = 0;
    const char32_t c = next_code_point(key, at);
    return at == key.size() && c != kBadUtf8 ? c : 0;
}

// The ASCII character of a letter or digit key where the layout typed
// something else: "KeyQ" is q, "Digit1" is 1.
char physical_character(std::string_view code) {
    // Letters come out small whatever Shift says. The exact lengths keep out longer names such as
    // "Digit10".
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<char>(code[3] - 'A' + 'a');
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
    return 0;
}

}  // namespace

BrowserKeyEvent browser_event_for(const FaceStep& step) {
    BrowserKeyEvent e;
    e.held = {step.shift, step.alt, step.ctrl, false};
    if (step.named) {
        for (const Named& n : kNamedKeys)
            if (n.named == *step.named && e.key.empty()) {
                e.key = n.key;
                e.code = n.code;
            }
        return e;
    }
    e.key = step.character;
    if (e.key.size() == 1) {
        char c = e.key[0];
        // Shift with a letter types the capital, as the keydown's key says.
        if (step.shift && c >= 'a' && c <= 'z') e.key[0] = c = static_cast<char>(c - 'a' + 'A');
        if (c >= 'a' && c <= 'z') e.code = std::string("Key") + static_cast<char>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') e.code = std::string("Key") + c;
        if (c >= '0' && c <= '9') e.code = std::string("Digit") + c;
    }
    return e;
}

BrowserKey browser_key(std::string_view key, std::string_view code, BrowserModifiers held) {
    const bool alt = held.alt && !held.alt_graph;
    const bool ctrl = held.ctrl && !held.alt_graph;
    const char32_t typed = typed_character(key);

    if (ctrl && (code == "Pause" || key == "Pause" || key == "Cancel" || typed == U'c' || typed == U'C' ||
                 (typed >= 0x80 && code == "KeyC")))
        return {BrowserKey::Kind::break_key, 0};
    for (const Named& n : kNamedKeys)
        if (key == n.key) return pc(named_key(n.named, Modifiers{held.shift, alt, ctrl}));
    if (typed == 0) return {};  // a key that types nothing: Shift, Dead, CapsLock ...
    if (alt || ctrl) {
        // The key's character where it is ASCII, else the physical key's.
        const char c = typed > 0x20 && typed < 0x7F ? static_cast<char>(typed) : physical_character(code);
        return c == 0 ? BrowserKey{} : pc(held_key(static_cast<std::uint8_t>(c), alt, ctrl));
    }
    if (typed < 0x20 || typed == 0x7F) return {};
    return pc(typed < 0x80 ? plain_key(static_cast<std::uint8_t>(typed)) : croatian_key(typed));
}

}  // namespace pisko
