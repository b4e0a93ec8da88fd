#pragma once
#include <cstdint>
#include <deque>
#include <vector>

namespace pisko {

// Turns keying (tone on, tone off, waits) into a sine with raised-cosine
// edges. Each ramp is centred on its edge, so every tone and gap keeps its
// exact length between half-amplitude points; the output therefore runs half
// a ramp behind the keying.
class ToneSynth {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kRampSamples = 240;  // 5 ms
    static constexpr double kAmplitude = 0.5 * 32767;

    void tone_on(std::uint16_t frequency_hz);
    void tone_off();
    // Advances the keying clock by ms and appends every sample that is now settled.
    void advance_ms(std::uint32_t ms, std::vector<std::int16_t>& out);
    // Appends the remaining half ramp, so the last edge is complete.
    void flush(std::vector<std::int16_t>& out);

    std::uint64_t keyed_samples() const { return now_; }

private:
    struct Edge {
        std::int64_t at;  // keying time in samples
        double delta;     // +1 on, -1 off
        std::uint16_t frequency_hz;
    };
    void render_until(std::int64_t end, std::vector<std::int16_t>& out);
    double envelope(std::int64_t t) const;

    std::deque<Edge> edges_;
    double base_level_ = 0;  // the level once every folded edge has settled
    bool on_ = false;
    std::uint16_t frequency_hz_ = 0;
    double phase_ = 0;
    std::int64_t now_ = 0;       // keying clock
    std::int64_t rendered_ = 0;  // next output sample, in keying time + half a ramp
};

}  // namespace pisko
