#include <gtest/gtest.h>

#include "e2e/wav_reading.h"

namespace pisko::e2e {
namespace {

// Alt+letter as the terminal sends it.
std::string alt(char letter) { return std::string("\x1b") + letter; }

bool listed(const PtySession& p, const std::string& name) {
    for (int row = 9; row <= 17; ++row)
        if (row_has(p, row, name)) return true;
    return false;
}

// A message written, sounded and saved is found in the file browser, loaded and heard again.
TEST(BrowserE2e, SavedMessageLoadsAndSoundsAgain) {
    PtyOptions options;
    options.audio = "wav:sound.wav";
    PtySession p(options);
    const std::string wav = p.dir() + "/sound.wav";
    ASSERT_TRUE(p.wait_until([&] { return row_has(p, 1, "Kraj"); })) << p.screen_text();

    ASSERT_NO_FATAL_FAILURE(write_and_sound(p, "sos", 3300));

    p.send(alt('p'));
    ASSERT_TRUE(p.wait_until([&] { return row_has(p, 21, " Unesite ime datoteke: "); })) << p.screen_text();
    p.send("sos.txt\r");
    ASSERT_TRUE(p.wait_until([&] { return !row_has(p, 21, "Unesite"); })) << p.screen_text();
    p.send("\x1b");
    ASSERT_TRUE(p.wait_until([&] { return !row_has(p, 15, "Signaliziraj"); })) << p.screen_text();

    p.send(alt('d'));
    ASSERT_TRUE(p.wait_for_text(25, " [ ] Pisanje, snimanje i signalizacija poruka")) << p.screen_text();
    p.send(alt('c'));
    ASSERT_TRUE(p.wait_until([&] { return row_has(p, 19, "<ENTER> za unosenje imena datoteke!"); }))
        << p.screen_text();
    EXPECT_TRUE(listed(p, "sos.txt")) << p.screen_text();
    p.send("\r");
    ASSERT_TRUE(p.wait_until([&] { return row_has(p, 19, "Ime datoteke: "); })) << p.screen_text();
    p.send("sos.txt\r");
    ASSERT_TRUE(p.wait_until([&] { return shows_at(p, 9, 5, U"sos ") && row_has(p, 15, "Signaliziraj"); }))
        << p.screen_text();

    // The focus is still on Pohrani from the save, so Alt+S rather than Enter.
    p.send(alt('s'));
    // The loaded message ends in a space (the file's closing zero): S, O, S and a word gap.
    ASSERT_TRUE(p.wait_until([&] { return wav_ms(wav) >= 3300 + 3900 && row_has(p, 15, "Signaliziraj"); }))
        << p.screen_text();

    p.send("\x1b");
    ASSERT_TRUE(p.wait_until([&] { return !row_has(p, 15, "Signaliziraj"); })) << p.screen_text();
    p.send(alt('k'));
    ASSERT_TRUE(p.wait_for_text(11, "Zaista zelite izlaz iz Pisko-a (d/n)?")) << p.screen_text();
    p.send("d");
    ASSERT_EQ(p.wait_exit(), 0);

    const Keying k = keying_of(wav_samples(wav));
    const std::vector<int> sos_tones = {100, 100, 100, 300, 300, 300, 100, 100, 100};
    const std::vector<int> sos_gaps = {100, 100, 400, 100, 100, 400, 100, 100};
    std::vector<int> tones = sos_tones, gaps = sos_gaps;
    tones.insert(tones.end(), sos_tones.begin(), sos_tones.end());
    gaps.push_back(400);
    gaps.insert(gaps.end(), sos_gaps.begin(), sos_gaps.end());
    expect_near(k.tones, tones, "tones");
    expect_near(k.gaps, gaps, "gaps");
}

}  // namespace
}  // namespace pisko::e2e
