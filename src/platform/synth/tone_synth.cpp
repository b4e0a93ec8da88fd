#include "platform/synth/tone_synth.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pisko {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr std::int64_t kHalfRamp = ToneSynth::kHalfRamp;

// The step response of a raised-cosine ramp centred on 0: exactly one half at
// the edge, so the half-amplitude points fall on the keyed edges.
double ramp(std::int64_t x) {
    if (x <= -kHalfRamp) return 0;
    if (x >= kHalfRamp) return 1;
    return 0.5 - 0.5 * std::cos(kPi * static_cast<double>(x + kHalfRamp) / ToneSynth::kRampSamples);
}

// Where an edge's pitch takes over the oscillator: a tone that starts needs
// its pitch from the first sample of its ramp; a change while sounding
// happens on the edge itself, with the phase carried on, so it cannot click.
std::int64_t pitch_from(std::int64_t at, int delta) { return delta > 0 ? at - kHalfRamp : at; }
}  // namespace

void ToneSynth::tone_on(std::uint16_t frequency_hz) {
    if (frequency_hz >= kSampleRate / 2) {
        tone_off();
        return;
    }
    if (on_) {
        if (frequency_hz != keyed_hz_) push({now_, 0, frequency_hz});
    } else {
        push({now_, +1, frequency_hz});
    }
    on_ = true;
    keyed_hz_ = frequency_hz;
}

void ToneSynth::tone_off() {
    if (!on_) return;
    on_ = false;
    push({now_, -1, keyed_hz_});
}

// Edges on the same instant merge, so a zero-length tone or gap leaves no
// trace and costs nothing, however many of them arrive without a wait.
void ToneSynth::push(Edge e) {
    while (!edges_.empty() && edges_.back().at == e.at) {
        Edge& last = edges_.back();
        if (last.delta + e.delta == 0 && e.delta != 0) {
            // On then off: nothing sounded. Off then on: the tone goes on,
            // at the new pitch if it differs.
            if (e.delta > 0 && e.frequency_hz != last.frequency_hz)
                last = {e.at, 0, e.frequency_hz};
            else
                edges_.pop_back();
            return;
        }
        if (e.delta == 0) {  // after an on or another change: only the pitch differs
            last.frequency_hz = e.frequency_hz;
            return;
        }
        edges_.pop_back();  // a change of pitch, then off: only the off counts
    }
    edges_.push_back(e);
}

void ToneSynth::render_until(std::int64_t end, std::vector<std::int16_t>& out) {
    if (end <= rendered_) return;
    if (edges_.empty() && settled_level_ == 0) {
        // Settled silence, as long as it lasts: nothing to compute.
        out.resize(out.size() + static_cast<std::size_t>(end - rendered_), 0);
        phase_ = 0;
        rendered_ = end;
        return;
    }
    out.reserve(out.size() + static_cast<std::size_t>(end - rendered_));
    for (; rendered_ < end; ++rendered_) {
        const std::int64_t t = rendered_ - kHalfRamp;
        if (!edges_.empty() && edges_.front().at + kHalfRamp <= t) {
            while (!edges_.empty() && edges_.front().at + kHalfRamp <= t) {
                settled_level_ += edges_.front().delta;
                sound_hz_ = edges_.front().frequency_hz;
                edges_.pop_front();
            }
            if (edges_.empty() && settled_level_ == 0) {
                // The last ramp has settled into silence: the rest is zeros.
                out.resize(out.size() + static_cast<std::size_t>(end - rendered_), 0);
                phase_ = 0;
                rendered_ = end;
                return;
            }
        }
        double level = settled_level_;
        for (const Edge& e : edges_) {
            if (pitch_from(e.at, e.delta) <= t) sound_hz_ = e.frequency_hz;
            if (e.delta != 0) level += e.delta * ramp(t - e.at);
        }
        if (level == 0) {
            // Silence; the next tone starts afresh at phase 0.
            phase_ = 0;
            out.push_back(0);
            continue;
        }
        out.push_back(static_cast<std::int16_t>(std::lround(level * std::sin(phase_) * kAmplitude)));
        phase_ += kTwoPi * sound_hz_ / kSampleRate;
        if (phase_ >= kTwoPi) phase_ -= kTwoPi;
    }
}

void ToneSynth::advance_ms(std::uint32_t ms, std::vector<std::int16_t>& out) {
    now_ += static_cast<std::int64_t>(ms) * (kSampleRate / 1000);
    render_until(now_, out);
}

ToneSynth::State ToneSynth::state() const {
    State s{{edges_.begin(), edges_.end()}, settled_level_, on_, keyed_hz_, sound_hz_, phase_};
    for (Edge& e : s.edges) e.at -= rendered_;
    return s;
}

void ToneSynth::set_state(const State& s) {
    edges_.assign(s.edges.begin(), s.edges.end());
    for (Edge& e : edges_) e.at += rendered_;
    settled_level_ = s.settled_level;
    on_ = s.on;
    keyed_hz_ = s.keyed_hz;
    sound_hz_ = s.sound_hz;
    phase_ = s.phase;
}

namespace {
// Enough for the few kinds of element and gap of a text, and a bound on the
// memory they hold: 16 MB of samples, which keeps a dot and a dash at the
// longest unit; silence after a tone is kept as a count.
constexpr std::size_t kReusedWaits = 16;
constexpr std::size_t kReusedSamples = std::size_t{8} << 20;
}  // namespace

void ToneSynth::advance_ms_reusing(std::uint32_t ms, std::vector<std::int16_t>& out) {
    const std::size_t n = static_cast<std::size_t>(ms) * (kSampleRate / 1000);
    // Only a wait that starts with the output caught up with the keying (as
    // every wait but one after flush does) can be told by its state alone.
    if (now_ != rendered_) {
        advance_ms(ms, out);
        return;
    }
    State before = state();
    for (const Rendered& r : reuse_) {
        if (r.ms != ms || r.before != before) continue;
        out.insert(out.end(), r.samples.begin(), r.samples.end());
        out.resize(out.size() + r.silence_after, 0);
        now_ += static_cast<std::int64_t>(n);
        rendered_ = now_;
        set_state(r.after);
        return;
    }
    const std::size_t from = out.size();
    advance_ms(ms, out);
    std::size_t sounded = out.size();
    while (sounded > from && out[sounded - 1] == 0) --sounded;
    if (sounded - from > kReusedSamples) return;
    Rendered r{std::move(before),
               ms,
               {out.begin() + static_cast<std::ptrdiff_t>(from), out.begin() + static_cast<std::ptrdiff_t>(sounded)},
               out.size() - sounded,
               state()};
    reused_samples_ += r.samples.size();
    reuse_.push_back(std::move(r));
    while (reuse_.size() > kReusedWaits || reused_samples_ > kReusedSamples) {
        reused_samples_ -= reuse_.front().samples.size();
        reuse_.pop_front();
    }
}

void ToneSynth::flush(std::vector<std::int16_t>& out) {
    // Nothing keyed, no time passed: nothing is owed (an empty WAV stays empty).
    if (now_ == 0 && edges_.empty()) return;
    std::int64_t end = now_ + kHalfRamp;
    if (!edges_.empty()) end = std::max(end, edges_.back().at + kRampSamples);
    render_until(end, out);
}

}  // namespace pisko
