#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/program_idle.h"
#include "e2e/pty_harness.h"
#include "e2e/wav_reading.h"

namespace pisko::e2e {
namespace {

// Units of 1 ms, so a sounded character takes a few milliseconds.
const std::string kFastConfig = "[Pisko ver. 1.0T]\nFq(Hz)=800\nsgnl(delay)=1";

PtyOptions fast() {
    PtyOptions options;
    options.config = kFastConfig;
    return options;
}

void open_chart(PtySession& p) {
    ASSERT_TRUE(p.wait_for_text(1, "Kraj")) << p.screen_text();
    p.send("\x1b"
           "a");
    ASSERT_TRUE(p.wait_until([&] { return shows_at(p, 9, 4, U"\u25BA A . _"); })) << p.screen_text();
}

// Keys typed quickly arrive in one read while the program sleeps: each one
// counts, though a state's first look is at the pointer (the menu bar, after
// the Esc, highlights the item under it) and the keys are still queued.
TEST(InputE2e, KeysInOneBurstAllCount) {
    struct Case {
        const char* where;
        const char* before;  // sent first, then the program left to sleep
        int row;
        const char* shown;   // on that row once it has been taken
        const char* burst;   // ends in Alt+K at the menu bar
    };
    for (const Case& c : {Case{"files dropdown, Down", "\x1b" "d\x1b[B", 25, "Citanje i signalizacija", "\x1b\x1b" "k"},
                          Case{"chart, pointer moved", "\x1b" "a\x1b[<35;10;6M", 25, "Lista Morseovog koda", "\x1b\x1b" "k"},
                          Case{"files dropdown twice", "", 1, "Kraj",
                               "\x1b" "d\x1b[B\x1b\x1b" "d\x1b\x1b" "k"}}) {
        PtySession p(fast());
        ASSERT_TRUE(p.wait_for_text(1, "Kraj")) << p.screen_text();
        p.send(c.before);
        ASSERT_TRUE(p.wait_for_text(c.row, c.shown)) << c.where << "\n" << p.screen_text();
        ASSERT_TRUE(wait_until_idle(p.pid())) << c.where;
        p.send(c.burst);
        EXPECT_TRUE(p.wait_for_text(11, "(d/n)?")) << c.where << "\n" << p.screen_text();
    }
}

// A user's press and release come apart: the chart repeats the character while
// the button is down and must see the release although it reads no key then.
TEST(InputE2e, ChartStopsRepeatingWhenTheHeldButtonIsReleased) {
    PtyOptions options = fast();
    options.audio = "wav:sound.wav";
    PtySession p(options);
    open_chart(p);
    p.send("\x1b[<0;12;14M");  // press on K
    ASSERT_TRUE(p.wait_until([&] { return p.code_point(9, 4) == U' '; })) << p.screen_text();
    // K (13 units of 1 ms) sounds again and again.
    ASSERT_TRUE(p.wait_until([&] { return wav_ms(p.dir() + "/sound.wav") > 3 * 13; })) << p.screen_text();
    p.send("\x1b[<0;12;14m");
    ASSERT_TRUE(p.wait_until([&] { return p.code_point(9, 14) == U'\u25BA'; })) << p.screen_text();
    p.send("\x1b");
    EXPECT_TRUE(p.wait_until([&] { return !row_has(p, 14, "K _ . _"); })) << p.screen_text();
}

// A click made while a character sounds is lost, as with a polled mouse:
// after K only K has sounded, and the marker stays beside it.
TEST(InputE2e, ClickDuringASoundIsLost) {
    PtySession p;  // 100 ms units: K sounds for 1.3 s
    open_chart(p);
    p.send("\x1b[<0;12;14M");  // K
    p.send("\x1b[<0;12;14m");
    ASSERT_TRUE(p.wait_until([&] { return p.code_point(9, 4) == U' '; })) << p.screen_text();
    p.send("\x1b[<0;12;8M");  // E, while K sounds
    p.send("\x1b[<0;12;8m");
    ASSERT_TRUE(p.wait_until([&] { return p.code_point(9, 14) == U'\u25BA' || p.code_point(9, 8) == U'\u25BA'; }))
        << p.screen_text();
    EXPECT_EQ(p.code_point(9, 14), U'\u25BA') << p.screen_text();
}

// Keys typed while a character sounds fill a PC's keyboard buffer of 15 and
// no more: of sixteen marker moves the last is lost. The marker outlives the
// chart, so the next opening shows where the keys left it.
TEST(InputE2e, KeysTypedDuringASoundFillFifteenPlaces) {
    PtySession p;  // 100 ms units: K sounds for 1.3 s
    open_chart(p);
    p.send("\x1b"
           "k");  // Alt+K moves the marker to K and sounds it
    ASSERT_TRUE(p.wait_until([&] { return p.code_point(9, 4) == U' '; })) << p.screen_text();
    p.send(std::string(15, 'k') + "z");
    ASSERT_TRUE(p.wait_until([&] { return p.code_point(9, 14) == U'\u25BA' || p.code_point(57, 5) == U'\u25BA'; }))
        << p.screen_text();
    p.send("\x1b");
    ASSERT_TRUE(p.wait_until([&] { return !row_has(p, 14, "K _ . _"); })) << p.screen_text();
    p.send("\x1b"
           "a");
    ASSERT_TRUE(p.wait_until([&] { return p.code_point(9, 14) == U'\u25BA' || p.code_point(57, 5) == U'\u25BA'; }))
        << p.screen_text();
    EXPECT_EQ(p.code_point(9, 14), U'\u25BA') << p.screen_text();
}

// With a unit of 0 ms every wait is zero: a full message sounds at once, the
// key test between its characters never pausing.
TEST(InputE2e, MessageWithZeroUnitSoundsAtOnce) {
    PtySession p;
    ASSERT_TRUE(p.wait_for_text(1, "Kraj")) << p.screen_text();
    p.send("\x1b"
           "p\x1b"
           "j0\r");  // the unit length set to 0 (a file cannot hold it)
    ASSERT_TRUE(p.wait_until([&] { return p.code_point(11, 3) == U'\u2591'; })) << p.screen_text();
    p.send("\x1b"
           "d");
    ASSERT_TRUE(p.wait_for_text(25, " [ ] Pisanje")) << p.screen_text();
    p.send("\x1b"
           "p");
    ASSERT_TRUE(p.wait_for_text(15, "<Enter> za kraj unosenja poruke!!")) << p.screen_text();
    p.send(std::string(566, 'e'));  // a full text ends the typing by itself
    ASSERT_TRUE(p.wait_for_text(15, "Signaliziraj")) << p.screen_text();
    p.send("p");  // the focus away from Signaliziraj, then Alt+S sounds
    ASSERT_TRUE(p.wait_until([&] { return p.bg(39, 15) == 2; })) << p.screen_text();
    p.send("\x1b"
           "s");
    // At 100 ms a character, as a pausing key test would make it, this took a minute.
    EXPECT_TRUE(p.wait_until([&] { return p.bg(23, 15) == 2 && row_has(p, 15, "Signaliziraj"); }, 10s))
        << p.screen_text();
}

// Esc pressed while a message sounds arrives when nobody reads: it stops the
// sounding before the next character, not one character later.
TEST(InputE2e, EscStopsTheMessageBeforeTheNextCharacter) {
    PtySession p;  // 100 ms units: an e sounds for half a second
    ASSERT_TRUE(p.wait_for_text(1, "Kraj")) << p.screen_text();
    p.send("\x1b"
           "d");
    ASSERT_TRUE(p.wait_for_text(25, " [ ] Pisanje")) << p.screen_text();
    p.send("\x1b"
           "p");
    ASSERT_TRUE(p.wait_for_text(15, "<Enter> za kraj unosenja poruke!!")) << p.screen_text();
    p.send("ee\r");
    ASSERT_TRUE(p.wait_for_text(15, "Signaliziraj")) << p.screen_text();
    p.send("\r");
    ASSERT_TRUE(p.wait_until([&] { return p.fg(9, 5) == 4; })) << p.screen_text();
    p.send("\x1b");
    bool second_sounded = false;
    ASSERT_TRUE(p.wait_until([&] {
        second_sounded = second_sounded || (p.code_point(10, 5) == U'e' && p.fg(10, 5) == 4);
        return p.code_point(9, 5) == U'\u2591';
    })) << p.screen_text();
    EXPECT_FALSE(second_sounded);
}

// A click made while the editor takes the message, where the buttons will
// stand, is gone by the time the buttons look at the mouse: nothing sounds.
TEST(InputE2e, ClickWhileTypingDoesNotPressAButtonLater) {
    PtyOptions options;
    options.audio = "wav:sound.wav";
    PtySession p(options);
    ASSERT_TRUE(p.wait_for_text(1, "Kraj")) << p.screen_text();
    p.send("\x1b"
           "d");
    ASSERT_TRUE(p.wait_for_text(25, " [ ] Pisanje")) << p.screen_text();
    p.send("\x1b"
           "p");
    ASSERT_TRUE(p.wait_for_text(15, "<Enter> za kraj unosenja poruke!!")) << p.screen_text();
    p.send("sos");
    ASSERT_TRUE(p.wait_until([&] { return shows_at(p, 9, 5, U"sos"); })) << p.screen_text();
    p.send("\x1b[<0;25;15M");  // on Signaliziraj-to-be
    p.send("\x1b[<0;25;15m");
    p.send("\x1b[<35;60;20M");  // then away from every button
    p.send("\r");
    ASSERT_TRUE(p.wait_for_text(15, "Signaliziraj")) << p.screen_text();
    p.send("\x1b");
    ASSERT_TRUE(p.wait_until([&] { return !row_has(p, 15, "Signaliziraj"); })) << p.screen_text();
    p.send("\x1b"
           "k");
    ASSERT_TRUE(p.wait_for_text(11, "(d/n)?")) << p.screen_text();
    p.send("d");
    ASSERT_EQ(p.wait_exit(), 0);
    const std::vector<std::int16_t> samples = wav_samples(p.dir() + "/sound.wav");
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; }))
        << samples.size() << " samples, not all silent";
}

}  // namespace
}  // namespace pisko::e2e
