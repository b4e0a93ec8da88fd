/*
 * Translates a browser's key event into a PC key value or a break, and builds such an event from a
 * scripted step. browser_key goes from the special to the general: break, named keys, keys with a
 * control byte, Alt and Ctrl chords, then plain text. The order matters, as a Ctrl-C would
 * otherwise end as an ordinary control character. A key without a PC meaning gives a default
 * BrowserKey.
 */
#include "platform/web/browser_keys.h"

#include "base/pc_keys.h"
#include "base/utf8.h"

namespace pisko {

namespace {

struct Named {
    std::string_view key;
    NamedKey named;
};
constexpr Named kNamedKeys[] = {
    {"ArrowUp", NamedKey::up},     {"ArrowDown", NamedKey::down},    {"ArrowLeft", NamedKey::left},
    {"ArrowRight", NamedKey::right}, {"Home", NamedKey::home},       {"End", NamedKey::end},
    {"PageUp", NamedKey::page_up}, {"PageDown", NamedKey::page_down}, {"Insert", NamedKey::insert},
    {"Delete", NamedKey::del},     {"F1", NamedKey::f1},             {"F2", NamedKey::f2},
    {"F3", NamedKey::f3},          {"F4", NamedKey::f4},             {"F5", NamedKey::f5},
    {"F6", NamedKey::f6},          {"F7", NamedKey::f7},             {"F8", NamedKey::f8},
    {"F9", NamedKey::f9},          {"F10", NamedKey::f10},           {"F11", NamedKey::f11},
    {"F12", NamedKey::f12},
};

// The byte a key with a control meaning stands for; -1 for other keys.
int control_byte(std::string_view key) {
    // These keys report a word instead of a character, so typed_character gives 0 for them and
    // they need bytes of their own.
    if (key == "Enter") return 0x0D;
    if (key == "Escape" || key == "Esc") return 0x1B;
    if (key == "Backspace") return 0x08;
    if (key == "Tab") return 0x09;
    return -1;
}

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

struct StepName {
    std::string_view step, key, code;
};
// Has a row for each name in kFaceKeyNames. A name added there needs one here too, or its event is
// left without key and code.
constexpr StepName kStepNames[] = {
    {"esc", "Escape", "Escape"},        {"enter", "Enter", "Enter"},       {"tab", "Tab", "Tab"},
    {"backspace", "Backspace", "Backspace"}, {"space", " ", "Space"},     {"up", "ArrowUp", "ArrowUp"},
    {"down", "ArrowDown", "ArrowDown"}, {"left", "ArrowLeft", "ArrowLeft"}, {"right", "ArrowRight", "ArrowRight"},
    {"home", "Home", "Home"},           {"end", "End", "End"},             {"pgup", "PageUp", "PageUp"},
    {"pgdn", "PageDown", "PageDown"},   {"ins", "Insert", "Insert"},       {"del", "Delete", "Delete"},
    {"pause", "Pause", "Pause"},        {"f1", "F1", "F1"},                {"f2", "F2", "F2"},
    {"f3", "F3", "F3"},                 {"f4", "F4", "F4"},                {"f5", "F5", "F5"},
    {"f6", "F6", "F6"},                 {"f7", "F7", "F7"},                {"f8", "F8", "F8"},
    {"f9", "F9", "F9"},                 {"f10", "F10", "F10"},             {"f11", "F11", "F11"},
    {"f12", "F12", "F12"},
};

}  // namespace

BrowserKeyEvent browser_event_for(const FaceStep& step) {
    BrowserKeyEvent e;
    e.held = {step.shift, step.alt, step.ctrl, false};
    if (step.named) {
        for (const StepName& n : kStepNames)
            if (step.key == n.step) {
                e.key = n.key;
                e.code = n.code;
            }
        return e;
    }
    e.key = step.key;
    // Only single-byte keys get a code. "š" takes two bytes in UTF-8 and, like punctuation, goes
    // without one.
    if (e.key.size() == 1) {
        char c = e.key[0];
        // Shift with a letter types the capital, as the keydown's key says.
        if (step.shift && c >= 'a' && c <= 'z') e.key[0] = c = static_cast<char>(c - 'a' + 'A');
        // c already holds the capital if Shift made one, so "shift+q" gives key "Q" and reaches
        // the next line for code "KeyQ".
        if (c >= 'a' && c <= 'z') e.code = std::string("Key") + static_cast<char>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') e.code = std::string("Key") + c;
        if (c >= '0' && c <= '9') e.code = std::string("Digit") + c;
    }
    return e;
}

BrowserKey browser_key(std::string_view key, std::string_view code, BrowserModifiers held) {
    // AltGr can be reported together with Ctrl and Alt. Both are dropped then, so that the
    // character it types is taken as text and not as a chord.
    const bool alt = held.alt && !held.alt_graph;
    const bool ctrl = held.ctrl && !held.alt_graph;
    const char32_t typed = typed_character(key);

    // Comes first, since Ctrl-C would otherwise become the control character 3. The key's place
    // counts only when the layout typed something outside ASCII: a Cyrillic letter on KeyC breaks,
    // while a Latin layout with "j" there does not.
    if (ctrl && (code == "Pause" || key == "Pause" || key == "Cancel" || typed == U'c' || typed == U'C' ||
                 (typed >= 0x80 && code == "KeyC")))
        return {BrowserKey::Kind::break_key, 0};
    for (const Named& n : kNamedKeys)
        if (key == n.key) return pc(named_key(n.named, Modifiers{held.shift, alt, ctrl}));
    if (const int byte = control_byte(key); byte >= 0) {
        // Alt wins over Ctrl and Shift when several are held. Combinations not listed here fall
        // through to the plain byte, so Shift with Escape is still Escape.
        if (alt) return pc(alt_key(static_cast<std::uint8_t>(byte)));
        if (ctrl && byte == 0x0D) return pc(plain_key(0x0A));
        if (ctrl && byte == 0x08) return pc(0x0E7F);
        if (held.shift && byte == 0x09) return pc(key::shift_tab);
        return pc(plain_key(static_cast<std::uint8_t>(byte)));
    }
    if (typed == 0) return {};  // a key that types nothing: Shift, Dead, CapsLock ...
    // On a layout of another script the chord follows the key's place: Ctrl with a Cyrillic letter
    // on KeyQ becomes q, then 0x71 - 0x60 = 0x11.
    if (alt || ctrl) {
        // The key's character where it is ASCII, else the physical key's.
        char c = typed > 0x20 && typed < 0x7F ? static_cast<char>(typed) : physical_character(code);
        // Space lies outside the range above and has no place among the letter and digit keys, so
        // it is put in by hand.
        if (typed == U' ') c = ' ';
        if (c == 0) return {};
        if (alt) return pc(alt_key(static_cast<std::uint8_t>(c)));
        // Makes Ctrl+Shift+A the same as Ctrl+A. Alt has returned before this, with the letter's
        // case as typed.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c >= 'a' && c <= 'z') return pc(plain_key(static_cast<std::uint8_t>(c - 0x60)));
        // Ctrl with another digit, or with punctuation, has no value and gives the empty result.
        if (c == '2') return pc(plain_key(0x00));
        if (c == ' ') return pc(key::space);
        return {};
    }
    if (typed < 0x20 || typed == 0x7F) return {};
    // Characters from 0x80 up have a value only if croatian_key gives one; its 0 turns into the
    // empty result in pc.
    return pc(typed < 0x80 ? plain_key(static_cast<std::uint8_t>(typed)) : croatian_key(typed));
}

}  // namespace pisko
