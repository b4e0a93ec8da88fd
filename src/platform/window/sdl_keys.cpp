/*
 * Turns SDL's input into PC key values by two routes: pc_key_for takes key presses,
 * pc_keys_for_text the characters of text input. A result of none from the first leaves the key to
 * the second, so a character must come by one route only or it would be typed twice. Within
 * pc_key_for the order of the tests decides: break, named keys, control keys, then letters and
 * signs with Alt or Ctrl.
 */
#include "platform/window/sdl_keys.h"

#include "base/pc_keys.h"
#include "base/utf8.h"

namespace pisko {

namespace {

struct Named {
    SDL_Keycode sym;
    NamedKey key;
};
constexpr Named kNamedKeys[] = {
    {SDLK_UP, NamedKey::up},           {SDLK_DOWN, NamedKey::down},         {SDLK_LEFT, NamedKey::left},
    {SDLK_RIGHT, NamedKey::right},     {SDLK_HOME, NamedKey::home},         {SDLK_END, NamedKey::end},
    {SDLK_PAGEUP, NamedKey::page_up},  {SDLK_PAGEDOWN, NamedKey::page_down}, {SDLK_INSERT, NamedKey::insert},
    {SDLK_DELETE, NamedKey::del},      {SDLK_F1, NamedKey::f1},             {SDLK_F2, NamedKey::f2},
    {SDLK_F3, NamedKey::f3},           {SDLK_F4, NamedKey::f4},             {SDLK_F5, NamedKey::f5},
    {SDLK_F6, NamedKey::f6},           {SDLK_F7, NamedKey::f7},             {SDLK_F8, NamedKey::f8},
    {SDLK_F9, NamedKey::f9},           {SDLK_F10, NamedKey::f10},           {SDLK_F11, NamedKey::f11},
    {SDLK_F12, NamedKey::f12},
    // The keypad without Num Lock.
    {SDLK_KP_8, NamedKey::up},         {SDLK_KP_2, NamedKey::down},         {SDLK_KP_4, NamedKey::left},
    {SDLK_KP_6, NamedKey::right},      {SDLK_KP_7, NamedKey::home},         {SDLK_KP_1, NamedKey::end},
    {SDLK_KP_9, NamedKey::page_up},    {SDLK_KP_3, NamedKey::page_down},    {SDLK_KP_0, NamedKey::insert},
    {SDLK_KP_PERIOD, NamedKey::del},
};

// SDL numbers the keypad 1 to 9 and then 0, so the range ends at SDLK_KP_0.
bool is_keypad_digit(SDL_Keycode sym) {
    return (sym >= SDLK_KP_1 && sym <= SDLK_KP_0) || sym == SDLK_KP_PERIOD;
}

// A value of 0 means the PC keyboard has no such key, and becomes none.
KeyPress key_press(std::uint16_t value) {
    if (value == 0) return {};
    return {KeyPress::Kind::key, value};
}

// The byte a key with a control meaning stands for.
int control_byte(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return 0x0D;
        case SDLK_ESCAPE: return 0x1B;
        case SDLK_BACKSPACE: return 0x08;
        case SDLK_TAB: return 0x09;
        default: return -1;
    }
}

}  // namespace

KeyPress pc_key_for(const SDL_Keysym& k) {
    // AltGr (Mode on X) types the layout's third characters: those are text.
    const bool altgr = (k.mod & KMOD_MODE) != 0;
    // With AltGr held, Alt and Ctrl count as not held: AltGr-Q then passes every test below, gives
    // none, and its character comes as text.
    const bool alt = (k.mod & KMOD_ALT) != 0 && !altgr;
    const bool ctrl = (k.mod & KMOD_CTRL) != 0 && !altgr;
    const bool shift = (k.mod & KMOD_SHIFT) != 0;
    const SDL_Keycode sym = k.sym;

    // Shift is not looked at, so Ctrl-Shift-C breaks too. It stands before the letters, where
    // Ctrl-C would become plain key 3.
    if (ctrl && (k.scancode == SDL_SCANCODE_PAUSE || sym == SDLK_PAUSE || sym == SDLK_c))
        return {KeyPress::Kind::break_key, 0};
    for (const Named& n : kNamedKeys) {
        if (n.sym != sym) continue;
        // With Num Lock the keypad digits come as text.
        if (is_keypad_digit(sym) && (k.mod & KMOD_NUM)) return {};
        return key_press(named_key(n.key, Modifiers{shift, alt, ctrl}));
    }
    if (const int byte = control_byte(sym); byte >= 0) {
        // Alt is tested first and wins over Ctrl and Shift held with it.
        if (alt) return key_press(alt_key(static_cast<std::uint8_t>(byte)));
        if (ctrl && byte == 0x0D) return key_press(plain_key(0x0A));
        if (ctrl && byte == 0x08) return key_press(0x0E7F);
        if (shift && byte == 0x09) return key_press(key::shift_tab);
        return key_press(plain_key(static_cast<std::uint8_t>(byte)));
    }
    // SDL's codes for letters are the small ones even with Shift, so Alt-Shift-A and Alt-A give
    // the same key. Without Alt or Ctrl nothing here returns, and the character is left to text.
    if (sym > 0x20 && sym < 0x7F) {
        if (alt) return key_press(alt_key(static_cast<std::uint8_t>(sym)));
        // a is 0x61 and gives 1, z gives 0x1A; Ctrl-M gives 0x0D, the same value as Enter.
        if (ctrl && sym >= 'a' && sym <= 'z') return key_press(plain_key(static_cast<std::uint8_t>(sym - 0x60)));
        if (ctrl && sym == '2') return key_press(plain_key(0x00));
    }
    // Space lies just below the range above and needs its own test; without Alt it comes as text.
    if (sym == SDLK_SPACE && alt) return key_press(alt_key(0x20));
    return {};
}

std::vector<std::uint16_t> pc_keys_for_text(std::string_view s) {
    std::vector<std::uint16_t> keys;
    for (std::size_t i = 0; i < s.size();) {
        // Moves i past the character it reads; the loop has no other step.
        const char32_t code = next_code_point(s, i);
        const std::uint16_t v = code < 0x80 ? plain_key(static_cast<std::uint8_t>(code)) : croatian_key(code);
        // Control characters are dropped, since Enter, Tab and the like already came as key
        // presses; so is a character with no PC key.
        if (v != 0 && code >= 0x20) keys.push_back(v);
    }
    return keys;
}

}  // namespace pisko
