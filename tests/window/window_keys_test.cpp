/*
 * Checks how key presses and typed text become 16-bit PC key values, and how a window script is
 * parsed into steps. A press goes first to pc_key_for, which answers with a key, a break or none;
 * none leaves the press to the text path, pc_keys_for_text. Scripts come from parse_script, which
 * gives either all steps or nothing and an error text.
 */
#include <gtest/gtest.h>

#include "platform/window/sdl_keys.h"
#include "platform/window/window_script.h"

namespace pisko {
namespace {

SDL_Keysym keysym(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Keysym k{};
    k.sym = sym;
    k.mod = mod;
    k.scancode = SDL_GetScancodeFromKey(sym);
    return k;
}

// The high byte is the key's scan code and the low byte its character: Ctrl+A is 0x1E01, key 0x1E
// with control code 0x01, while Alt+A is 0x1E00 because Alt gives no character. Rows of kind
// break_key or none must carry the value 0.
TEST(WindowKeys, KeyPressesGiveThePcValues) {
    using Kind = KeyPress::Kind;
    const struct {
        SDL_Keycode sym;
        Uint16 mod;
        Kind kind;
        std::uint16_t value;
    } cases[] = {
        {SDLK_a, KMOD_LALT, Kind::key, 0x1E00},
        {SDLK_k, KMOD_LALT | KMOD_LSHIFT, Kind::key, 0x2500},
        {SDLK_q, KMOD_RALT, Kind::key, 0x1000},
        {SDLK_1, KMOD_LALT, Kind::key, 0x7800},
        {SDLK_a, KMOD_LCTRL, Kind::key, 0x1E01},
        {SDLK_2, KMOD_RCTRL, Kind::key, 0x0300},
        {SDLK_ESCAPE, 0, Kind::key, 0x011B},
        {SDLK_ESCAPE, KMOD_LALT, Kind::key, 0x0100},
        {SDLK_RETURN, 0, Kind::key, 0x1C0D},
        {SDLK_KP_ENTER, 0, Kind::key, 0x1C0D},
        {SDLK_RETURN, KMOD_LCTRL, Kind::key, 0x1C0A},
        {SDLK_BACKSPACE, 0, Kind::key, 0x0E08},
        {SDLK_TAB, 0, Kind::key, 0x0F09},
        {SDLK_TAB, KMOD_LSHIFT, Kind::key, 0x0F00},
        {SDLK_UP, 0, Kind::key, 0x4800},
        {SDLK_LEFT, KMOD_LCTRL, Kind::key, 0x7300},
        {SDLK_PAGEDOWN, 0, Kind::key, 0x5100},
        {SDLK_DELETE, 0, Kind::key, 0x5300},
        {SDLK_F1, 0, Kind::key, 0x3B00},
        {SDLK_F4, KMOD_LALT, Kind::key, 0x6B00},
        {SDLK_F12, KMOD_LSHIFT, Kind::key, 0x8800},
        {SDLK_KP_8, 0, Kind::key, 0x4800},
        {SDLK_c, KMOD_LCTRL, Kind::break_key, 0},
        {SDLK_PAUSE, KMOD_RCTRL, Kind::break_key, 0},
        // Left to text input: plain and shifted characters, AltGr, the keypad with Num Lock.
        {SDLK_a, 0, Kind::none, 0},
        {SDLK_a, KMOD_LSHIFT, Kind::none, 0},
        {SDLK_q, KMOD_MODE, Kind::none, 0},
        {SDLK_q, KMOD_MODE | KMOD_LCTRL, Kind::none, 0},
        {SDLK_KP_8, KMOD_NUM, Kind::none, 0},
        {SDLK_PAUSE, 0, Kind::none, 0},
    };
    for (const auto& c : cases) {
        const KeyPress p = pc_key_for(keysym(c.sym, c.mod));
        EXPECT_EQ(p.kind, c.kind) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
        EXPECT_EQ(p.value, c.value) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
    }
}

// Each Croatian letter takes two bytes in UTF-8 but must give one value, so the text has to be
// read by character, not by byte.
TEST(WindowKeys, TextGivesLettersAndCroatianLettersAsTheTerminalDoes) {
    EXPECT_EQ(pc_keys_for_text("aZ 5"), (std::vector<std::uint16_t>{0x1E61, 0x2C5A, 0x3920, 0x0635}));
    EXPECT_EQ(pc_keys_for_text("šČđŽć"), (std::vector<std::uint16_t>{0x1AE7, 0x27AC, 0x1BD0, 0x2BA6, 0x2886}));
    EXPECT_EQ(pc_keys_for_text("€x\x01"), (std::vector<std::uint16_t>{0x2D78})) << "what no PC key gives is dropped";
}

TEST(WindowScript, ReadsStepsAndRefusesWhatItCannot) {
    std::string error;
    auto steps = parse_script("  alt+a click:275,120 rclick:0,399 esc š D wait:40 shot:a.png quit ", error);
    ASSERT_TRUE(steps) << error;
    // Fatal on a wrong count, since the lines below index up to s[8].
    ASSERT_EQ(steps->size(), 9u);
    const auto& s = *steps;
    EXPECT_EQ(s[0].sym, SDLK_a);
    EXPECT_EQ(s[0].mod, KMOD_LALT);
    EXPECT_EQ(s[0].text, "") << "Alt types nothing";
    EXPECT_EQ((std::array{s[1].x, s[1].y, s[1].button}), (std::array{275, 120, 1}));
    EXPECT_EQ(s[2].button, 3);
    EXPECT_EQ(s[3].sym, SDLK_ESCAPE);
    EXPECT_EQ(s[4].text, "š");
    EXPECT_EQ(s[5].sym, SDLK_d);
    // A capital is kept as the key that types it: D becomes SDLK_d with left Shift, and the text
    // "D" beside it.
    EXPECT_EQ(s[5].mod, KMOD_LSHIFT);
    EXPECT_EQ(s[5].text, "D");
    EXPECT_EQ(s[6].ms, 40);
    EXPECT_EQ(s[7].text, "a.png");
    EXPECT_EQ(s[8].kind, ScriptStep::Kind::quit);
    // The first step fails by one pixel, as x runs from 0 to 639. The error string is reused, so
    // each refusal must write it anew with its own step.
    for (const char* bad : {"click:640,0", "click:1", "wait:-5", "shot:", "alt+", "hello", "ctrl+f99"}) {
        EXPECT_FALSE(parse_script(bad, error)) << bad;
        EXPECT_EQ(error, std::string("cannot read the step \"") + bad + "\"");
    }
}

}  // namespace
}  // namespace pisko
