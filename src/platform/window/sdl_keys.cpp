/*
 * Translates both ways between SDL's keys and PC key values. A key press goes through pc_key_for,
 * which gives a value or a break, or leaves the key to text input, whose characters
 * pc_keys_for_text turns into values. sdl_stroke_for goes the other way and makes a scripted step
 * into a symbol, modifiers and text. The table of named keys serves both directions.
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
// The first row of a key is the one a script's key step presses.
constexpr Named kNamedKeys[] = {
    {SDLK_UP, NamedKey::up},           {SDLK_DOWN, NamedKey::down},         {SDLK_LEFT, NamedKey::left},
    {SDLK_RIGHT, NamedKey::right},     {SDLK_HOME, NamedKey::home},         {SDLK_END, NamedKey::end},
    {SDLK_PAGEUP, NamedKey::page_up},  {SDLK_PAGEDOWN, NamedKey::page_down}, {SDLK_INSERT, NamedKey::insert},
    {SDLK_DELETE, NamedKey::del},      {SDLK_F1, NamedKey::f1},             {SDLK_F2, NamedKey::f2},
    {SDLK_F3, NamedKey::f3},           {SDLK_F4, NamedKey::f4},             {SDLK_F5, NamedKey::f5},
    {SDLK_F6, NamedKey::f6},           {SDLK_F7, NamedKey::f7},             {SDLK_F8, NamedKey::f8},
    {SDLK_F9, NamedKey::f9},           {SDLK_F10, NamedKey::f10},           {SDLK_F11, NamedKey::f11},
    {SDLK_F12, NamedKey::f12},         {SDLK_ESCAPE, NamedKey::esc},        {SDLK_RETURN, NamedKey::enter},
    {SDLK_BACKSPACE, NamedKey::backspace}, {SDLK_TAB, NamedKey::tab},       {SDLK_SPACE, NamedKey::space},
    {SDLK_PAUSE, NamedKey::pause},     {SDLK_KP_ENTER, NamedKey::enter},
    // The keypad without Num Lock.
    {SDLK_KP_8, NamedKey::up},         {SDLK_KP_2, NamedKey::down},         {SDLK_KP_4, NamedKey::left},
    {SDLK_KP_6, NamedKey::right},      {SDLK_KP_7, NamedKey::home},         {SDLK_KP_1, NamedKey::end},
    {SDLK_KP_9, NamedKey::page_up},    {SDLK_KP_3, NamedKey::page_down},    {SDLK_KP_0, NamedKey::insert},
    {SDLK_KP_PERIOD, NamedKey::del},
};

bool is_keypad_digit(SDL_Keycode sym) {
    // SDL numbers the keypad keys 1 to 9 and then 0, so this range holds all ten digits.
    return (sym >= SDLK_KP_1 && sym <= SDLK_KP_0) || sym == SDLK_KP_PERIOD;
}

KeyPress key_press(std::uint16_t value) {
    // A value of 0 stands for no key, so it becomes Kind::none and not a key press with value 0.
    if (value == 0) return {};
    return {KeyPress::Kind::key, value};
}

}  // namespace

KeyPress pc_key_for(const SDL_Keysym& k) {
    // AltGr (Mode on X) types the layout's third characters: those are text.
    const bool altgr = (k.mod & KMOD_MODE) != 0;
    const bool alt = (k.mod & KMOD_ALT) != 0 && !altgr;
    const bool ctrl = (k.mod & KMOD_CTRL) != 0 && !altgr;
    const bool shift = (k.mod & KMOD_SHIFT) != 0;
    const SDL_Keycode sym = k.sym;

    // Comes before the table, where Ctrl with Pause would otherwise be found as an ordinary named
    // key.
    if (ctrl && (k.scancode == SDL_SCANCODE_PAUSE || sym == SDLK_PAUSE || sym == SDLK_c))
        return {KeyPress::Kind::break_key, 0};
    for (const Named& n : kNamedKeys) {
        if (n.sym != sym) continue;
        // With Num Lock the keypad digits come as text.
        if (is_keypad_digit(sym) && (k.mod & KMOD_NUM)) return {};
        return key_press(named_key(n.key, Modifiers{shift, alt, ctrl}));
    }
    // Shift is not passed on: SDL's symbol is the unshifted one, so Ctrl-A gives the same value
    // with or without Shift.
    if (sym > 0x20 && sym < 0x7F) return key_press(held_key(static_cast<std::uint8_t>(sym), alt, ctrl));
    return {};
}

SdlStroke sdl_stroke_for(const FaceStep& f) {
    SdlStroke s;
    if (f.alt) s.mod |= KMOD_LALT;
    if (f.ctrl) s.mod |= KMOD_LCTRL;
    if (f.shift) s.mod |= KMOD_LSHIFT;
    const bool types = !f.alt && !f.ctrl;
    if (f.named) {
        // The test for SDLK_UNKNOWN keeps the first match: enter gives SDLK_RETURN, not the later
        // SDLK_KP_ENTER.
        for (const Named& n : kNamedKeys)
            if (n.key == *f.named && s.sym == SDLK_UNKNOWN) s.sym = n.sym;
        if (*f.named == NamedKey::space && types) s.text.assign(1, ' ');
        return s;
    }
    std::size_t at = 0;
    // Only the first character sets the symbol: a step with Q gives the symbol q and the text Q.
    const char32_t code = next_code_point(f.character, at);
    // The key's own symbol is the unshifted character, as SDL names keys.
    s.sym = code >= 'A' && code <= 'Z' ? static_cast<SDL_Keycode>(code - 'A' + 'a') : static_cast<SDL_Keycode>(code);
    if (types) s.text = f.character;
    return s;
}

std::vector<std::uint16_t> pc_keys_for_text(std::string_view s) {
    std::vector<std::uint16_t> keys;
    for (std::size_t i = 0; i < s.size();) {
        // next_code_point moves i past the character it reads, which is why the loop has no step
        // of its own.
        const char32_t code = next_code_point(s, i);
        const std::uint16_t v = code < 0x80 ? plain_key(static_cast<std::uint8_t>(code)) : croatian_key(code);
        // Control characters are dropped even when the lookup gives them a value.
        if (v != 0 && code >= 0x20) keys.push_back(v);
    }
    return keys;
}

}  // namespace pisko
