/*
 * Renders keying into 16-bit samples. tone_on and tone_off only queue edges at now_; advance_ms
 * then moves now_ on and render_until fills in the samples up to it. Samples already rendered are
 * not revisited, so an edge must be keyed before the wait it should shape.
 */
#include "platform/audio/tone_synth.h"

#include <cmath>

namespace pisko {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr std::int64_t kHalfRamp = ToneSynth::kRampSamples / 2;

// The step response of a raised-cosine ramp centred on 0.
double ramp(std::int64_t x) {
    if (x <= -kHalfRamp) return 0;
    if (x >= kHalfRamp) return 1;
    return 0.5 - 0.5 * std::cos(kPi * static_cast<double>(x + kHalfRamp) / ToneSynth::kRampSamples);
}
}  // namespace

void ToneSynth::tone_on(std::uint16_t frequency_hz) {
    if (on_ && frequency_hz == frequency_hz_) return;
    if (on_) tone_off();
    on_ = true;
    frequency_hz_ = frequency_hz;
    edges_.push_back({now_, +1, frequency_hz});
}

void ToneSynth::tone_off() {
    if (!on_) return;
    on_ = false;
    edges_.push_back({now_, -1, frequency_hz_});
}

double ToneSynth::envelope(std::int64_t t) const {
    double level = base_level_;
    for (const Edge& e : edges_) level += e.delta * ramp(t - e.at);
    return level;
}

void ToneSynth::render_until(std::int64_t end, std::vector<std::int16_t>& out) {
    // Output sample s stands for keying time s - half a ramp.
    for (; rendered_ < end; ++rendered_) {
        std::int64_t t = rendered_ - kHalfRamp;
        // An edge at 480 is folded once t reaches 600: its ramp stays at 1 from there, so moving
        // its delta into base_level_ changes nothing audible and keeps the queue short.
        while (!edges_.empty() && edges_.front().at + kHalfRamp <= t) {
            base_level_ += edges_.front().delta;
            edges_.pop_front();
        }
        // tone_off leaves frequency_hz_ as it was, so a fading tone keeps its pitch even after its
        // on edge was folded.
        std::uint16_t f = frequency_hz_;
        for (const Edge& e : edges_)
            if (e.delta > 0 && e.at - kHalfRamp <= t) f = e.frequency_hz;
        double level = envelope(t);
        double sample = level * std::sin(phase_) * kAmplitude;
        // Accumulated rather than computed from t, so a change of frequency makes no jump in the
        // wave.
        phase_ += 2 * kPi * f / kSampleRate;
        if (phase_ > 2 * kPi) phase_ -= 2 * kPi;
        out.push_back(static_cast<std::int16_t>(std::lround(sample)));
    }
}

void ToneSynth::advance_ms(std::uint32_t ms, std::vector<std::int16_t>& out) {
    now_ += static_cast<std::int64_t>(ms) * kSampleRate / 1000;
    render_until(now_, out);
}

void ToneSynth::flush(std::vector<std::int16_t>& out) { render_until(now_ + kRampSamples, out); }

}  // namespace pisko
