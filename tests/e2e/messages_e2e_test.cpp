/*
 * Drives the program from its menu bar through one whole message: typed, sounded into a WAV file,
 * saved and left. The WAV is measured while the program still runs, and the exit status is checked
 * last.
 */
#include <gtest/gtest.h>

#include "e2e/wav_reading.h"

namespace pisko::e2e {
namespace {

// From the menu bar: write "sos" in the editor, sound it, save it, leave.
TEST(MessagesE2e, WrittenMessageIsHeardAndSaved) {
    PtyOptions options;
    options.audio = "wav:sound.wav";
    PtySession p(options);
    const std::string wav = p.dir() + "/sound.wav";
    ASSERT_TRUE(p.wait_until([&] { return row_has(p, 1, "Kraj"); })) << p.screen_text();

    ASSERT_NO_FATAL_FAILURE(write_and_sound(p, "sos", 3300));
    const Keying k = keying_of(wav_samples(wav));
    // Dots last one 100 ms unit and dashes three. Nine tones leave eight gaps: 100 within a
    // letter, 400 between letters.
    expect_near(k.tones, {100, 100, 100, 300, 300, 300, 100, 100, 100}, "tones");
    expect_near(k.gaps, {100, 100, 400, 100, 100, 400, 100, 100}, "gaps");

    p.send("\x1b"
           "p");  // Alt+P
    ASSERT_TRUE(p.wait_until([&] { return row_has(p, 21, " Unesite ime datoteke: "); })) << p.screen_text();
    p.send("sos.msg\r");
    ASSERT_TRUE(p.wait_until([&] { return !row_has(p, 21, "Unesite"); })) << p.screen_text();
    // The length 4 is given because a plain literal would end at the NUL the file must contain.
    EXPECT_EQ(read_all(p.dir() + "/sos.msg"), std::string("sos\0", 4));

    p.send("\x1b");  // Esc closes the message box
    ASSERT_TRUE(p.wait_until([&] { return !row_has(p, 15, "Signaliziraj"); })) << p.screen_text();
    p.send("\x1b"
           "k");
    ASSERT_TRUE(p.wait_for_text(11, "Zaista zelite izlaz iz Pisko-a (d/n)?")) << p.screen_text();
    p.send("d");
    EXPECT_EQ(p.wait_exit(), 0);
}

}  // namespace
}  // namespace pisko::e2e
