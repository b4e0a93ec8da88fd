#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "e2e/pty_harness.h"

namespace pisko::e2e {
namespace {

constexpr int kRate = 48000;

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::int16_t> wav_samples(const std::string& path) {
    std::string bytes = read_all(path);
    std::vector<std::int16_t> samples;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                    static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    return samples;
}

// Tones and the gaps between them, in ms, from the peak of each millisecond.
struct Keying {
    std::vector<int> tones, gaps;
};

Keying keying_of(const std::vector<std::int16_t>& samples) {
    constexpr std::size_t kPerMs = kRate / 1000;
    std::vector<int> peaks;
    int loudest = 0;
    for (std::size_t i = 0; i + kPerMs <= samples.size(); i += kPerMs) {
        int peak = 0;
        for (std::size_t j = i; j < i + kPerMs; ++j) peak = std::max(peak, std::abs(int{samples[j]}));
        peaks.push_back(peak);
        loudest = std::max(loudest, peak);
    }
    Keying k;
    bool on = false;
    int run = 0;
    bool started = false;
    for (int peak : peaks) {
        bool now_on = loudest > 0 && peak * 2 > loudest;
        if (now_on != on && (started || now_on)) {
            if (started) (on ? k.tones : k.gaps).push_back(run);
            started = true;
            run = 0;
            on = now_on;
        }
        ++run;
    }
    if (on && started) k.tones.push_back(run);
    return k;
}

void expect_near(const std::vector<int>& got, const std::vector<int>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 2) << what << " " << i;
}

bool row_has(const PtySession& p, int row, const std::string& text) {
    return p.row_text(row).find(text) != std::string::npos;
}

bool shows_at(const PtySession& p, int col, int row, std::u32string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (p.code_point(col + static_cast<int>(i), row) != text[i]) return false;
    return true;
}

// From the menu bar: write "sos" in the editor, sound it, save it, leave.
TEST(MessagesE2e, WrittenMessageIsHeardAndSaved) {
    PtyOptions options;
    options.audio = "wav:sound.wav";
    PtySession p(options);
    const std::string wav = p.dir() + "/sound.wav";
    ASSERT_TRUE(p.wait_until([&] { return row_has(p, 1, "Kraj"); })) << p.screen_text();

    p.send("\x1b"
           "d");  // Alt+D
    ASSERT_TRUE(p.wait_for_text(25, " [ ] Pisanje, snimanje i signalizacija poruka")) << p.screen_text();
    p.send("\r");
    ASSERT_TRUE(p.wait_until([&] { return row_has(p, 15, "<Enter> za kraj unosenja poruke!!"); }))
        << p.screen_text();
    p.send("sos");
    ASSERT_TRUE(p.wait_until([&] { return shows_at(p, 9, 5, U"sos"); })) << p.screen_text();
    p.send("\r");
    ASSERT_TRUE(p.wait_until([&] { return row_has(p, 15, "Signaliziraj"); })) << p.screen_text();

    p.send("\r");  // Signaliziraj has the focus
    ASSERT_TRUE(p.wait_until([&] {
        return wav_samples(wav).size() >= 3300u * kRate / 1000 && row_has(p, 15, "Signaliziraj");
    })) << p.screen_text();
    const Keying k = keying_of(wav_samples(wav));
    expect_near(k.tones, {100, 100, 100, 300, 300, 300, 100, 100, 100}, "tones");
    expect_near(k.gaps, {100, 100, 400, 100, 100, 400, 100, 100}, "gaps");

    p.send("\x1b"
           "p");  // Alt+P
    ASSERT_TRUE(p.wait_until([&] { return row_has(p, 21, " Unesite ime datoteke: "); })) << p.screen_text();
    p.send("sos.msg\r");
    ASSERT_TRUE(p.wait_until([&] { return !row_has(p, 21, "Unesite"); })) << p.screen_text();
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
