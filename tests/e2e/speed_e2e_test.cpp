// The README's speed table heard: "PARIS " sounded by the real binary into a
// WAV file, its length measured between the first tones of two words in a row.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/wav_reading.h"

namespace pisko::e2e {
namespace {

// The sample at which each tone starts: the first past half the loudest after
// more than 2 ms below it (a sine dips below half twice a period, for far less).
std::vector<std::size_t> tone_starts(const std::vector<std::int16_t>& samples) {
    int loudest = 0;
    for (std::int16_t s : samples) loudest = std::max(loudest, std::abs(int{s}));
    std::vector<std::size_t> starts;
    std::size_t quiet = 2 * kWavRate / 1000 + 1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(int{samples[i]}) * 2 > loudest) {
            if (quiet > 2 * kWavRate / 1000) starts.push_back(i);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return starts;
}

TEST(Speed, ParisTakes57UnitsAndTheReadmeTableGivesItsWpm) {
    // The README's table, as it stands there: unit in ms, words per minute.
    struct Row {
        int unit_ms;
        double wpm;
    };
    const Row table[] = {{211, 5.0},  {132, 8.0},  {105, 10.0}, {100, 10.5}, {88, 12.0},
                         {70, 15.0},  {53, 19.9},  {42, 25.1},  {35, 30.1}};
    char dir[] = "/tmp/pisko-speed-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string wav = std::string(dir) + "/paris.wav";
    constexpr std::size_t kTonesOfParis = 4 + 2 + 3 + 2 + 3;  // P A R I S
    for (const Row& row : table) {
        SCOPED_TRACE(std::to_string(row.unit_ms) + " ms");
        const std::string command = std::string("cd ") + dir + " && PISKO_AUDIO=wav:paris.wav " PISKO_BINARY
                                    " 'PARIS PARIS ' " + std::to_string(row.unit_ms) + " 800 </dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::vector<std::size_t> starts = tone_starts(wav_samples(wav));
        ASSERT_EQ(starts.size(), 2 * kTonesOfParis);
        const double word_ms = static_cast<double>(starts[kTonesOfParis] - starts[0]) * 1000 / kWavRate;
        EXPECT_NEAR(word_ms / row.unit_ms, 57, 0.01);
        EXPECT_NEAR(60000 / word_ms, row.wpm, 0.05);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pisko::e2e
