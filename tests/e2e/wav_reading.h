#pragma once
// Reading what the wav: backend wrote, and the screen checks that go with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/pty_harness.h"

namespace pisko::e2e {

inline constexpr int kWavRate = 48000;

inline std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The samples after the 44-byte header, as many as are on disk so far.
inline std::vector<std::int16_t> wav_samples(const std::string& path) {
    std::string bytes = read_all(path);
    std::vector<std::int16_t> samples;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                    static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    return samples;
}

inline std::size_t wav_ms(const std::string& path) { return wav_samples(path).size() * 1000 / kWavRate; }

// Tones and the gaps between them, in ms, from the peak of each millisecond.
struct Keying {
    std::vector<int> tones, gaps;
};

inline Keying keying_of(const std::vector<std::int16_t>& samples) {
    constexpr std::size_t kPerMs = kWavRate / 1000;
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

inline void expect_near(const std::vector<int>& got, const std::vector<int>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 2) << what << " " << i;
}

inline bool row_has(const PtySession& p, int row, const std::string& text) {
    return p.row_text(row).find(text) != std::string::npos;
}

inline bool shows_at(const PtySession& p, int col, int row, std::u32string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (p.code_point(col + static_cast<int>(i), row) != text[i]) return false;
    return true;
}

// From the menu bar: Alt+D, Enter, the text typed, Enter to end it and Enter to
// sound it (the editor gives Signaliziraj the focus); returns once the WAV
// holds at least sounded_ms and the buttons are back.
inline void write_and_sound(PtySession& p, const std::string& text, std::size_t sounded_ms) {
    const std::string wav = p.dir() + "/sound.wav";
    p.send("\x1b"
           "d");  // Alt+D
    ASSERT_TRUE(p.wait_for_text(25, " [ ] Pisanje, snimanje i signalizacija poruka")) << p.screen_text();
    p.send("\r");
    ASSERT_TRUE(p.wait_until([&] { return row_has(p, 15, "<Enter> za kraj unosenja poruke!!"); }))
        << p.screen_text();
    p.send(text);
    std::u32string shown(text.begin(), text.end());
    ASSERT_TRUE(p.wait_until([&] { return shows_at(p, 9, 5, shown); })) << p.screen_text();
    p.send("\r");
    ASSERT_TRUE(p.wait_until([&] { return row_has(p, 15, "Signaliziraj"); })) << p.screen_text();
    p.send("\r");
    ASSERT_TRUE(p.wait_until([&] { return wav_ms(wav) >= sounded_ms && row_has(p, 15, "Signaliziraj"); }))
        << p.screen_text();
}

}  // namespace pisko::e2e
