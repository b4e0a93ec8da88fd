/*
 * Drives the program through a PtySession while its sound goes to a WAV file, then measures the
 * tones in that recording. The test polls read_wav while the program is still running to learn
 * that the letter has sounded, and reads the file again for the measurement. tones_in takes the
 * tone's period from the samples themselves, so the expected pitch and lengths appear only in the
 * test's own checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>

#include "e2e/pty_harness.h"
#include "e2e/wav_reading.h"

namespace pisko::e2e {
namespace {

// A rate still 0 means no fmt chunk came before the data; tones_in then finds nothing.
struct Wav {
    int rate = 0;
    std::vector<std::int16_t> samples;
};

// A 16-bit mono WAV file, its chunks walked rather than a fixed header assumed.
std::optional<Wav> read_wav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto u32 = [&bytes](std::size_t at) {
        std::uint32_t v = 0;
        // Little-endian: the highest byte goes in first.
        for (std::size_t i = 4; i-- > 0;) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return std::nullopt;
    Wav wav;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::size_t body = at + 8;
        std::size_t size = u32(at + 4);
        // The sample rate follows the two-byte format tag and channel count, hence body + 4.
        if (bytes.compare(at, 4, "fmt ") == 0 && body + 8 <= bytes.size()) wav.rate = static_cast<int>(u32(body + 4));
        if (bytes.compare(at, 4, "data") == 0) {
            // A size field larger than the bytes present is cut to them, so a partly written file
            // still reads.
            size = std::min(size, bytes.size() - body);
            wav.samples.resize(size / 2);
            if (!wav.samples.empty()) std::memcpy(wav.samples.data(), bytes.data() + body, wav.samples.size() * 2);
            return wav;
        }
        // Chunks are padded to even length: a size of 5 advances 6.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

// end_ms stays -1 when the recording stops inside the tone, and frequency_hz stays 0 with fewer
// than two crossings inside it.
struct HeardTone {
    double start_ms = 0, end_ms = 0, frequency_hz = 0;
};

// The tones in a recording: edges where the envelope at the tone's frequency
// crosses half its peak, each tone's frequency from its zero crossings.
std::vector<HeardTone> tones_in(const Wav& wav) {
    const std::vector<std::int16_t>& x = wav.samples;
    std::vector<HeardTone> tones;
    std::vector<double> crossings;  // rising, interpolated, in samples
    // Samples -100 and 300 cross a quarter of a sample after the first. Silence of zeros adds no
    // crossing.
    for (std::size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0 && x[i] >= 0)
            crossings.push_back(static_cast<double>(i - 1) + -x[i - 1] / static_cast<double>(x[i] - x[i - 1]));
    // Two crossings give at least one gap for the quartile below, and a non-empty envelope for
    // max_element.
    if (crossings.size() < 2 || wav.rate <= 0) return tones;
    // Within a tone the crossings are one period apart; silence adds longer gaps only.
    std::vector<double> gaps;
    for (std::size_t i = 1; i < crossings.size(); ++i) gaps.push_back(crossings[i] - crossings[i - 1]);
    // The lower quartile lets the few long gaps across silence fall out; at 48000 Hz an 800 Hz
    // tone gives 60 samples.
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 4), gaps.end());
    const double period = gaps[gaps.size() / 4];
    const double w = 2 * std::numbers::pi / period;
    const auto n = static_cast<std::size_t>(std::lround(period));

    // Running sums make each window below one subtraction instead of a loop over a period.
    std::vector<double> cos_sum(x.size() + 1), sin_sum(x.size() + 1);
    for (std::size_t i = 0; i < x.size(); ++i) {
        cos_sum[i + 1] = cos_sum[i] + x[i] * std::cos(w * static_cast<double>(i));
        sin_sum[i + 1] = sin_sum[i] + x[i] * std::sin(w * static_cast<double>(i));
    }
    std::vector<double> envelope(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        // One period centred on i: at a sharp edge half of it holds tone, so the envelope is at
        // half its peak right there.
        const std::size_t lo = i >= n / 2 ? i - n / 2 : 0, hi = std::min(x.size(), lo + n);
        const double c = cos_sum[hi] - cos_sum[lo], s = sin_sum[hi] - sin_sum[lo];
        envelope[i] = 2 * std::sqrt(c * c + s * s) / static_cast<double>(n);
    }
    const double half = *std::max_element(envelope.begin(), envelope.end()) / 2;
    auto ms = [&wav](double sample) { return sample * 1000.0 / wav.rate; };
    auto edge = [&](std::size_t i) {
        // The two values lie on either side of half, so the divisor is never 0.
        return ms(static_cast<double>(i - 1) + (half - envelope[i - 1]) / (envelope[i] - envelope[i - 1]));
    };
    for (std::size_t i = 1; i < envelope.size(); ++i) {
        if (envelope[i - 1] < half && envelope[i] >= half) tones.push_back({edge(i), -1, 0});
        // A tone already sounding at the first sample has no rising edge; its fall is ignored
        // while the list is empty.
        if (envelope[i - 1] >= half && envelope[i] < half && !tones.empty()) tones.back().end_ms = edge(i);
    }
    for (HeardTone& t : tones) {
        std::vector<double> inside;
        // Keeps 5 ms clear of both edges, where the waveform may be disturbed.
        for (double c : crossings)
            if (ms(c) > t.start_ms + 5 && ms(c) < t.end_ms - 5) inside.push_back(c);
        // Crossings at 100, 160 and 220 span two periods: 2 * 48000 / 120 = 800 Hz.
        if (inside.size() >= 2)
            t.frequency_hz = static_cast<double>(inside.size() - 1) * wav.rate / (inside.back() - inside.front());
    }
    return tones;
}

// Alt+A opens the chart, a click on K moves the marker there and sounds dash, dot, dash.
TEST(ChartE2e, ClickOnKIsHeardAsDashDotDash) {
    PtyOptions options;
    options.audio = "wav:sound.wav";
    PtySession p(options);
    const std::string wav_path = p.dir() + "/sound.wav";
    ASSERT_TRUE(p.wait_for_text(1, "Kraj")) << p.screen_text();

    // The literal is split because the a would otherwise be read as another hex digit of the
    // escape.
    p.send("\x1b"
           "a");
    ASSERT_TRUE(p.wait_for_text(25, " [\u25A0] Lista Morseovog koda")) << p.screen_text();
    ASSERT_TRUE(p.wait_until([&] { return shows_at(p, 9, 4, U"\u25BA A . _") && shows_at(p, 11, 14, U"K _ . _"); }))
        << p.screen_text();

    // Press and release in one burst, as a terminal sends a click: sent apart, a
    // busy machine could let the held button sound K twice.
    p.send("\x1b[<0;12;14M\x1b[<0;12;14m");
    // K is 10 units of keying and the closing wait of 3.
    ASSERT_TRUE(p.wait_until([&] {
        // Those 13 units of 100 ms make 1300 ms; the wait accepts 10 ms less, at 48 samples per
        // ms.
        auto wav = read_wav(wav_path);
        return wav && wav->samples.size() >= 1290u * 48 && p.code_point(9, 14) == U'\u25BA';
    })) << p.screen_text();
    EXPECT_EQ(p.code_point(9, 4), U' ');

    p.send("\x1b");
    ASSERT_TRUE(p.wait_until([&] { return !shows_at(p, 11, 14, U"K _ . _"); })) << p.screen_text();

    std::optional<Wav> wav = read_wav(wav_path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->rate, 48000);
    const std::vector<HeardTone> tones = tones_in(*wav);
    // Must stop the test on failure, as lengths is indexed by tone below.
    ASSERT_EQ(tones.size(), 3u);
    const double lengths[] = {300, 100, 300};
    for (std::size_t i = 0; i < tones.size(); ++i) {
        EXPECT_NEAR(tones[i].end_ms - tones[i].start_ms, lengths[i], 0.5) << i;
        EXPECT_NEAR(tones[i].frequency_hz, 800, 1) << i;
        if (i > 0) {
            EXPECT_NEAR(tones[i].start_ms - tones[i - 1].end_ms, 100, 0.5) << i;
        }
    }

    p.send("\x1b"
           "k");
    ASSERT_TRUE(p.wait_for_text(11, "(d/n)?")) << p.screen_text();
    p.send("d");
    EXPECT_EQ(p.wait_exit(), 0);
}

}  // namespace
}  // namespace pisko::e2e
