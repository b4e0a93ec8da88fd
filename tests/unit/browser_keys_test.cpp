/*
 * Checks how a browser keydown becomes a PC key value or a break, and how a written face script
 * becomes steps. The first test feeds browser_key directly with the key, the physical code and the
 * held modifiers. The second sends script text through parse_face_script, browser_event_for and
 * browser_key in turn, so a scripted key has to end at the same value as a pressed one. The third
 * looks at the parser alone: the fields of pointer, wait and shot steps, and the steps it must
 * refuse.
 */
#include <gtest/gtest.h>

#include "base/keys.h"
#include "platform/web/browser_keys.h"

namespace pisko {
namespace {

using Kind = BrowserKey::Kind;
// The first three flags are shift, alt and ctrl in that order; the fourth is set only for AltGr,
// which also reports alt and ctrl, and so must be told apart from a real Ctrl+Alt.
constexpr BrowserModifiers kNone{}, kShift{true, false, false, false}, kAlt{false, true, false, false},
    kCtrl{false, false, true, false}, kAltShift{true, true, false, false},
    kAltGr{false, true, true, true};  // as Windows reports AltGr

TEST(BrowserKeys, KeydownsGiveThePcValues) {
    struct Case {
        const char* key;
        const char* code;
        BrowserModifiers held;
        // Left as {} where browser_key must not claim the keydown.
        BrowserKey expected;
    };
    // The high byte follows the key and the low byte the character: KeyA gives 0x1E61 for a,
    // 0x1E41 for A and 0x1E01 with Ctrl. AltGr goes by the character instead: "@" typed on KeyV
    // gives 0x0340, whose high byte is that of Digit2 (Ctrl+2 is 0x0300).
    const Case cases[] = {
        {"a", "KeyA", kNone, {Kind::key, 0x1E61}},
        {"A", "KeyA", kShift, {Kind::key, 0x1E41}},
        {"5", "Digit5", kNone, {Kind::key, 0x0635}},
        {"%", "Digit5", kShift, {Kind::key, key::shifted_digit('5')}},
        {" ", "Space", kNone, {Kind::key, key::space}},
        {"š", "BracketLeft", kNone, {Kind::key, key::s_caron}},
        {"Ž", "Backslash", kShift, {Kind::key, key::Z_caron}},
        {"a", "KeyA", kAlt, {Kind::key, key::alt('a')}},
        {"K", "KeyK", kAltShift, {Kind::key, 0x2500}},
        {"å", "KeyA", kAlt, {Kind::key, key::alt('a')}},  // a Mac's Option+A: the physical key
        {"1", "Digit1", kAlt, {Kind::key, key::alt_digit('1')}},
        {"a", "KeyA", kCtrl, {Kind::key, 0x1E01}},
        {"2", "Digit2", kCtrl, {Kind::key, 0x0300}},
        {"@", "KeyV", kAltGr, {Kind::key, 0x0340}},  // AltGr types the layout's character
        {"Escape", "Escape", kNone, {Kind::key, key::esc}},
        {"Escape", "Escape", kAlt, {Kind::key, 0x0100}},
        {"Enter", "Enter", kNone, {Kind::key, key::enter}},
        {"Enter", "NumpadEnter", kNone, {Kind::key, key::enter}},
        {"Enter", "Enter", kCtrl, {Kind::key, 0x1C0A}},
        {"Backspace", "Backspace", kNone, {Kind::key, key::backspace}},
        {"Backspace", "Backspace", kCtrl, {Kind::key, 0x0E7F}},
        {" ", "Space", kAlt, {Kind::key, key::space}},
        {"Tab", "Tab", kNone, {Kind::key, key::tab}},
        {"Tab", "Tab", kShift, {Kind::key, key::shift_tab}},
        {"ArrowUp", "ArrowUp", kNone, {Kind::key, key::up}},
        {"ArrowUp", "Numpad8", kNone, {Kind::key, key::up}},  // the keypad without Num Lock
        {"8", "Numpad8", kNone, {Kind::key, 0x0938}},        // and with it
        {"ArrowLeft", "ArrowLeft", kCtrl, {Kind::key, 0x7300}},
        {"PageDown", "PageDown", kNone, {Kind::key, key::page_down}},
        {"Delete", "Delete", kNone, {Kind::key, key::del}},
        {"F1", "F1", kNone, {Kind::key, key::f1}},
        {"F4", "F4", kAlt, {Kind::key, 0x6B00}},
        {"F12", "F12", kShift, {Kind::key, 0x8800}},
        {"c", "KeyC", kCtrl, {Kind::break_key, 0}},
        {"Pause", "Pause", kCtrl, {Kind::break_key, 0}},
        {"Cancel", "Pause", kCtrl, {Kind::break_key, 0}},  // Ctrl+Pause as Chromium names it
        {"с", "KeyC", kCtrl, {Kind::break_key, 0}},       // Ctrl+C on a Cyrillic layout
        // What the PC keyboard does not give stays the browser's.
        {"Shift", "ShiftLeft", kShift, {}},
        {"Dead", "BracketRight", kNone, {}},
        {"€", "KeyE", kAltGr, {}},
        {"CapsLock", "CapsLock", kNone, {}},
        {"", "", kNone, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(browser_key(c.key, c.code, c.held), c.expected)
            << c.key << " " << c.code << " shift " << c.held.shift << " alt " << c.held.alt << " ctrl " << c.held.ctrl;
    }
}

TEST(BrowserKeys, ScriptStepsBecomeTheKeydownsABrowserGives) {
    std::string error;
    const auto steps = parse_face_script("alt+a esc shift+d X 7 š ctrl+c f10 space", error);
    ASSERT_TRUE(steps) << error;
    // One entry for each step of the script, in its order; 0 stands for the break that ctrl+c must
    // give, as a break carries no key value.
    const std::uint16_t expected[] = {key::alt('a'), key::esc, key::letter('D'), key::letter('X'), key::digit('7'),
                                      key::s_caron, 0, 0x4400, key::space};
    // Has to stop the test here, since the loop indexes expected by the step's position and a
    // longer list would read past its end.
    ASSERT_EQ(steps->size(), std::size(expected));
    for (std::size_t i = 0; i < steps->size(); ++i) {
        // The step is turned into the event a browser would send, then decoded like a real one, so
        // a mismatch can come from either function.
        const BrowserKeyEvent e = browser_event_for((*steps)[i]);
        const BrowserKey k = browser_key(e.key, e.code, e.held);
        if (expected[i] == 0) EXPECT_EQ(k.kind, Kind::break_key) << "step " << i;
        else EXPECT_EQ(k, (BrowserKey{Kind::key, expected[i]})) << "step " << i << " " << e.key;
    }
}

TEST(FaceScript, ReadsClicksWaitsShotsAndRefusesWhatItCannotRead) {
    std::string error;
    const auto steps = parse_face_script("  click:80,216 rclick:0,0 wait:250 shot:a.png quit", error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 5u);
    EXPECT_EQ((*steps)[0].kind, FaceStep::Kind::click);
    EXPECT_EQ((*steps)[0].x, 80);
    EXPECT_EQ((*steps)[0].y, 216);
    // A right click differs from a click only in its button number.
    EXPECT_EQ((*steps)[1].button, 3);
    EXPECT_EQ((*steps)[2].ms, 250);
    EXPECT_EQ((*steps)[3].file, "a.png");
    EXPECT_EQ((*steps)[4].kind, FaceStep::Kind::quit);
    // An x of 640, a missing y, a wait that is no number or negative, an empty file name, a
    // modifier with no key, two letters that name no key, a control byte and an F-key that does
    // not exist.
    for (const char* bad : {"click:640,0", "click:1", "wait:x", "wait:-5", "shot:", "alt+", "ab", "ctrl+\x7f", "ctrl+f99"}) {
        EXPECT_FALSE(parse_face_script(bad, error)) << bad;
        EXPECT_NE(error.find("cannot read the step"), std::string::npos) << bad;
    }
}

}  // namespace
}  // namespace pisko
