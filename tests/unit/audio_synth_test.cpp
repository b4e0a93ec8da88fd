// The synthesised tone, measured the way a listener's instrument would: the
// envelope by demodulating at the tone's pitch, each edge where it crosses
// half amplitude, the pitch from zero crossings.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/synth/tone_synth.h"

namespace {

using pisko::ToneSynth;
using Samples = std::vector<std::int16_t>;

constexpr double kRate = ToneSynth::kSampleRate;
constexpr double kPi = 3.14159265358979323846;

struct Edge {
    double at;  // in output samples
    bool rising;
};

// Amplitude at `hz`: the signal times e^(-i 2 pi hz t), smoothed by two
// boxes of one period each (the second cancels what the first leaves of the
// double-frequency term on a sloping envelope); edges where it crosses half
// the full amplitude.
std::vector<Edge> find_edges(const Samples& x, int hz) {
    using C = std::complex<double>;
    const std::size_t w = static_cast<std::size_t>(std::lround(kRate / hz));
    const double half = ToneSynth::kAmplitude / 2;
    auto box = [w](const std::vector<C>& v) {
        std::vector<C> sum(v.size() + 1), out;
        for (std::size_t n = 0; n < v.size(); ++n) sum[n + 1] = sum[n] + v[n];
        for (std::size_t n = 0; n + w <= v.size(); ++n) out.push_back((sum[n + w] - sum[n]) / double(w));
        return out;
    };
    std::vector<C> z(x.size());
    for (std::size_t n = 0; n < x.size(); ++n) z[n] = double(x[n]) * std::polar(1.0, -2 * kPi * hz * double(n) / kRate);
    std::vector<C> smooth = box(box(z));
    std::vector<Edge> edges;
    for (std::size_t n = 1; n < smooth.size(); ++n) {
        double prev = 2 * std::abs(smooth[n - 1]), env = 2 * std::abs(smooth[n]);
        if ((prev - half) * (env - half) < 0) {
            double centre = double(n - 1) + double(w - 1);  // of the window behind smooth[n - 1]
            edges.push_back({centre + (half - prev) / (env - prev), env > prev});
        }
    }
    return edges;
}

// Times of upward zero crossings between samples `from` and `to`.
std::vector<double> upward_crossings(const Samples& x, double from, double to) {
    std::vector<double> t;
    for (auto n = static_cast<std::size_t>(std::max(from, 0.0)); n + 1 < x.size() && static_cast<double>(n + 1) < to; ++n)
        if (x[n] < 0 && x[n + 1] >= 0) t.push_back(static_cast<double>(n) + x[n] / double(x[n] - x[n + 1]));
    return t;
}

double pitch_between(const Samples& x, double from, double to) {
    std::vector<double> t = upward_crossings(x, from, to);
    if (t.size() < 2) return 0;
    return (static_cast<double>(t.size()) - 1) * kRate / (t.back() - t.front());
}

double ms_to_samples(double ms) { return ms * kRate / 1000; }

// Keys a Morse code as the signalling does: each element, one unit of
// silence, three more after the last.
Samples key_code(const std::string& code, std::uint16_t hz, std::uint16_t unit) {
    ToneSynth s;
    Samples out;
    for (char c : code) {
        s.tone_on(hz);
        s.advance_ms(c == '.' ? unit : 3u * unit, out);
        s.tone_off();
        s.advance_ms(unit, out);
    }
    s.advance_ms(3u * unit, out);
    s.flush(out);
    return out;
}

struct CodeCase {
    const char* code;
    std::uint16_t hz;
    std::uint16_t unit_ms;
};

class SynthEdges : public testing::TestWithParam<CodeCase> {};

TEST_P(SynthEdges, EveryToneAndGapHasItsKeyedLengthAndPitch) {
    const CodeCase c = GetParam();
    Samples out = key_code(c.code, c.hz, c.unit_ms);
    const double unit = ms_to_samples(c.unit_ms);

    // The keyed edges, in output time: half a ramp behind the keying.
    std::vector<Edge> want;
    double t = ToneSynth::kHalfRamp;
    for (const char* p = c.code; *p; ++p) {
        want.push_back({t, true});
        t += (*p == '.' ? 1 : 3) * unit;
        want.push_back({t, false});
        t += unit;
    }
    t += 3 * unit;
    EXPECT_EQ(out.size(), static_cast<std::size_t>(t)) << "keyed time plus half a ramp";

    std::vector<Edge> got = find_edges(out, c.hz);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].rising, want[i].rising) << "edge " << i;
        EXPECT_NEAR(got[i].at, want[i].at, ms_to_samples(0.01)) << "edge " << i;
    }
    for (std::size_t i = 0; i < want.size(); i += 2) {
        // Zero crossings do not care about the envelope: the tone between its edges.
        EXPECT_NEAR(pitch_between(out, want[i].at, want[i + 1].at), c.hz, 0.01) << "tone " << i / 2;
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, SynthEdges,
                         testing::Values(CodeCase{".-", 800, 100},     // A at the factory values
                                         CodeCase{"-.-.", 1000, 20},   // C, fast
                                         CodeCase{"..", 600, 6},       // tones little longer than a ramp
                                         CodeCase{"--", 440, 250}));  // a pitch that does not divide the rate

TEST(Synth, ToneStaysUnderFullScaleAndNeverClicks) {
    Samples out = key_code("-..-", 1000, 7);
    const double max_step = ToneSynth::kAmplitude * 2 * kPi * 1000 / kRate + 1;
    for (std::size_t n = 0; n < out.size(); ++n) {
        ASSERT_LE(std::abs(out[n]), ToneSynth::kAmplitude + 1) << n;
        if (n > 0) {
            ASSERT_LE(std::abs(out[n] - out[n - 1]), max_step) << n;
        }
    }
    EXPECT_EQ(out.front(), 0);
    EXPECT_EQ(out.back(), 0);
}

TEST(Synth, ZeroLengthTonesAndGapsLeaveNoTrace) {
    ToneSynth s;
    Samples out;
    // A zero-length tone is silence, however many come without a wait.
    for (int i = 0; i < 1000; ++i) {
        s.tone_on(800);
        s.tone_off();
    }
    s.advance_ms(50, out);
    // A zero-length gap leaves one unbroken tone.
    s.tone_on(800);
    s.advance_ms(100, out);
    s.tone_off();
    s.tone_on(800);
    s.advance_ms(100, out);
    s.tone_off();
    s.advance_ms(50, out);
    s.flush(out);

    std::vector<Edge> got = find_edges(out, 800);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].at, ms_to_samples(50) + ToneSynth::kHalfRamp, 0.5);
    EXPECT_NEAR(got[1].at, ms_to_samples(250) + ToneSynth::kHalfRamp, 0.5);
    for (std::size_t n = 0; static_cast<double>(n) < ms_to_samples(50); ++n) {
        ASSERT_EQ(out[n], 0) << n;
    }
}

TEST(Synth, PitchChangeWhileSoundingHappensOnTheEdgeWithoutABreak) {
    ToneSynth s;
    Samples out;
    s.tone_on(800);
    s.advance_ms(100, out);
    s.tone_on(600);
    s.advance_ms(100, out);
    s.tone_off();
    s.advance_ms(20, out);
    s.flush(out);

    const double change = ms_to_samples(100) + ToneSynth::kHalfRamp;
    std::vector<double> t = upward_crossings(out, ms_to_samples(10), ms_to_samples(190));
    int before = 0, after = 0;
    for (std::size_t i = 1; i < t.size(); ++i) {
        double period = t[i] - t[i - 1];
        if (t[i] < change) {
            EXPECT_NEAR(period, kRate / 800, 0.01) << t[i];
            ++before;
        } else if (t[i - 1] > change) {
            EXPECT_NEAR(period, kRate / 600, 0.01) << t[i];
            ++after;
        } else {
            EXPECT_LT(t[i] - t[i - 1], kRate / 600) << "the period across the change";
        }
    }
    EXPECT_GT(before, 50);
    EXPECT_GT(after, 50);
    // Full amplitude in every period across the change, and no click.
    for (double from = ms_to_samples(10); from < ms_to_samples(190); from += 80) {
        int peak = 0;
        for (std::size_t n = static_cast<std::size_t>(from); static_cast<double>(n) < from + 80; ++n) peak = std::max(peak, std::abs(int(out[n])));
        ASSERT_GE(peak, ToneSynth::kAmplitude * 0.99) << from;
    }
    for (std::size_t n = 1; n < out.size(); ++n) {
        ASSERT_LE(std::abs(out[n] - out[n - 1]), ToneSynth::kAmplitude * 2 * kPi * 800 / kRate + 1) << n;
    }
}

TEST(Synth, PitchTheStreamCannotCarryIsSilence) {
    ToneSynth s;
    Samples out;
    s.tone_on(800);
    s.advance_ms(100, out);
    s.tone_on(30000);  // would alias to an audible 18 kHz
    s.advance_ms(100, out);
    s.tone_on(24000);
    s.advance_ms(100, out);
    s.tone_off();
    s.advance_ms(100, out);
    s.flush(out);

    std::vector<Edge> got = find_edges(out, 800);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[1].at, ms_to_samples(100) + ToneSynth::kHalfRamp, 0.5);
    for (auto n = static_cast<std::size_t>(ms_to_samples(100) + ToneSynth::kRampSamples); n < out.size(); ++n) {
        ASSERT_EQ(out[n], 0) << n;
    }
}

TEST(Synth, FlushCompletesTheLastRamp) {
    // Keying that ends on an edge: the whole ramp after it is owed.
    ToneSynth s;
    Samples out;
    s.tone_on(800);
    s.advance_ms(100, out);
    EXPECT_EQ(out.size(), 4800u);
    s.tone_off();
    s.flush(out);
    EXPECT_EQ(out.size(), 4800u + ToneSynth::kRampSamples);
    std::vector<Edge> got = find_edges(out, 800);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[1].at, 4800 + ToneSynth::kHalfRamp, 0.5);
    EXPECT_LE(std::abs(out.back()), 1);
}

// Reusing earlier renderings changes no sample, at any unit length: keyed
// once through advance_ms and once through advance_ms_reusing, "PARIS"'s
// letters P and A give the same stream, dashes longer than a second included.
TEST(Synth, ReusedWaitsAreTheSamplesRenderedAnew) {
    for (std::uint32_t unit : {60u, 1000u, 4000u}) {
        auto keyed = [unit](bool reusing) {
            ToneSynth s;
            Samples out;
            auto wait = [&](std::uint32_t units) {
                if (reusing)
                    s.advance_ms_reusing(units * unit, out);
                else
                    s.advance_ms(units * unit, out);
            };
            for (const char* code : {".--.", ".-", ".--.", ".-"}) {
                for (const char* e = code; *e; ++e) {
                    s.tone_on(800);
                    wait(*e == '.' ? 1 : 3);
                    s.tone_off();
                    wait(1);
                }
                wait(3);
            }
            s.flush(out);
            return out;
        };
        const Samples reused = keyed(true);
        EXPECT_EQ(reused.size(), 2 * (15 + 9) * unit * 48 + ToneSynth::kHalfRamp) << unit;  // P 15 units, A 9
        EXPECT_TRUE(reused == keyed(false)) << unit;
    }
}

}  // namespace
