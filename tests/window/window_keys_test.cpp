/*
 * Checks how SDL key presses and typed text become 16-bit PC key values, and how script steps
 * become SDL strokes, all without opening a window. The work is split: pc_key_for answers for keys
 * that type no text and for a few fixed ones such as Enter and Space, and gives none for the rest,
 * whose characters come through pc_keys_for_text. If both answered for one press, it could count
 * twice.
 */
#include <gtest/gtest.h>

#include "platform/window/sdl_keys.h"
#include "platform/text_mode/face_script.h"

namespace pisko {
namespace {

// The scancode comes from SDL's keymap, so a case names only the key and its modifiers.
SDL_Keysym keysym(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Keysym k{};
    k.sym = sym;
    k.mod = mod;
    k.scancode = SDL_GetScancodeFromKey(sym);
    return k;
}

TEST(WindowKeys, KeyPressesGiveThePcValues) {
    using Kind = KeyPress::Kind;
    // In a value the high byte is the key and the low byte the character: Ctrl+A is 0x1E01, while
    // Alt+A is 0x1E00 because it has no character.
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
        {SDLK_BACKSPACE, KMOD_LCTRL, Kind::key, 0x0E7F},
        {SDLK_BACKSPACE, KMOD_LALT, Kind::key, 0x0E00},
        {SDLK_SPACE, 0, Kind::key, 0x3920},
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
        // The value is compared for breaks and unanswered presses too, so it must be 0 there.
        EXPECT_EQ(p.value, c.value) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
    }
}

TEST(WindowKeys, TextGivesLettersAndCroatianLettersAsTheTerminalDoes) {
    EXPECT_EQ(pc_keys_for_text("aZ 5"), (std::vector<std::uint16_t>{0x1E61, 0x2C5A, 0x3920, 0x0635}));
    // Each letter takes several bytes in the text but a single low byte in the key value.
    EXPECT_EQ(pc_keys_for_text("šČđŽć"), (std::vector<std::uint16_t>{0x1AE7, 0x27AC, 0x1BD0, 0x2BA6, 0x2886}));
    // A dropped character does not stop the rest: x still comes through between the two.
    EXPECT_EQ(pc_keys_for_text("€x\x01"), (std::vector<std::uint16_t>{0x2D78})) << "what no PC key gives is dropped";
}

TEST(WindowScript, KeyStepsBecomeTheKeysSdlGives) {
    std::string error;
    const auto steps = parse_face_script("alt+a esc š shift+D D space ctrl+space pgdn", error);
    ASSERT_TRUE(steps) << error;
    // A capital implies Shift, so shift+D and D give the same stroke. With Ctrl or Alt held the
    // text is empty, and a letter outside ASCII uses its code point as the key.
    const struct {
        SDL_Keycode sym;
        Uint16 mod;
        const char* text;
    } expected[] = {
        {SDLK_a, KMOD_LALT, ""},  // Alt types nothing
        {SDLK_ESCAPE, KMOD_NONE, ""},
        {static_cast<SDL_Keycode>(U'š'), KMOD_NONE, "š"},
        {SDLK_d, KMOD_LSHIFT, "D"},
        {SDLK_d, KMOD_LSHIFT, "D"},
        {SDLK_SPACE, KMOD_NONE, " "},
        {SDLK_SPACE, KMOD_LCTRL, ""},
        {SDLK_PAGEDOWN, KMOD_NONE, ""},
    };
    // Must stop the test on a mismatch, since the loop indexes expected by step.
    ASSERT_EQ(steps->size(), std::size(expected));
    for (std::size_t i = 0; i < steps->size(); ++i) {
        const SdlStroke s = sdl_stroke_for((*steps)[i]);
        EXPECT_EQ(s.sym, expected[i].sym) << "step " << i;
        EXPECT_EQ(s.mod, expected[i].mod) << "step " << i;
        EXPECT_EQ(s.text, expected[i].text) << "step " << i;
    }
}

}  // namespace
}  // namespace pisko
