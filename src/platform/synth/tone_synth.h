#pragma once
#include <cstdint>
#include <cstddef>
#include <deque>
#include <vector>

namespace pisko {

// Turns keying (tone on, tone off, waits) into a sine with raised-cosine
// edges. Each ramp is centred on its edge, so every tone and gap keeps its
// exact length between half-amplitude points; the output therefore runs half
// a ramp behind the keying: output sample s sounds keying time s - kHalfRamp.
class ToneSynth {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kRampSamples = 240;  // 5 ms
    static constexpr int kHalfRamp = kRampSamples / 2;
    static constexpr double kAmplitude = 0.5 * 32767;

    // A pitch the stream cannot carry (half the sample rate or more) would
    // alias to a wrong audible one; it is keyed as silence, which is what
    // such a tone sounds like anyway.
    void tone_on(std::uint16_t frequency_hz);
    void tone_off();
    // Advances the keying clock by ms and appends every sample that is now
    // settled: exactly ms * kSampleRate / 1000 of them.
    void advance_ms(std::uint32_t ms, std::vector<std::int16_t>& out);
    // The same samples as advance_ms, but a wait that starts where an earlier
    // one started (the same edges in the same places, the same phase) is
    // copied from what that one rendered: every tone of one pitch and length,
    // and every gap, is computed once, however long it is.
    void advance_ms_reusing(std::uint32_t ms, std::vector<std::int16_t>& out);
    // Appends what is still owed: the half ramp the output lags behind, and
    // the rest of the last edge's ramp when it has not settled yet.
    void flush(std::vector<std::int16_t>& out);

private:
    struct Edge {
        std::int64_t at;  // keying time in samples
        int delta;        // +1 on, -1 off, 0 a change of pitch while sounding
        std::uint16_t frequency_hz;
        bool operator==(const Edge&) const = default;
    };
    // Everything the samples to come depend on, with edge times counted from
    // the next output sample.
    struct State {
        std::vector<Edge> edges;
        int settled_level;
        bool on;
        std::uint16_t keyed_hz, sound_hz;
        double phase;
        bool operator==(const State&) const = default;
    };
    struct Rendered {
        State before;
        std::uint32_t ms;
        std::vector<std::int16_t> samples;  // without the silence that ends them
        std::size_t silence_after;          // samples of it
        State after;
    };
    State state() const;
    void set_state(const State& s);
    void push(Edge e);
    void render_until(std::int64_t end, std::vector<std::int16_t>& out);

    std::deque<Edge> edges_;  // edges whose ramps have not settled, in time order
    int settled_level_ = 0;   // the level once every folded edge has settled
    bool on_ = false;
    std::uint16_t keyed_hz_ = 0;  // pitch of the keying now
    std::uint16_t sound_hz_ = 0;  // pitch of the oscillator at the sample being rendered
    double phase_ = 0;
    std::int64_t now_ = 0;       // keying clock
    std::int64_t rendered_ = 0;  // next output sample
    std::deque<Rendered> reuse_;  // a few recent waits, the oldest first
    std::size_t reused_samples_ = 0;  // what they hold
};

}  // namespace pisko
