#include "platform/web/web_speaker.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/web/web_js.h"

namespace pisko {

namespace {
constexpr double kFramesPerMs = ToneSynth::kSampleRate / 1000.0;

// The page's audio clock in frames at the program's rate; < 0 while there is no sound.
double audio_frame() {
    const double t = pisko_js_audio_time();
    return t < 0 ? -1 : t * ToneSynth::kSampleRate;
}
}  // namespace

void WebSpeaker::tone_on(std::uint16_t frequency_hz) {
    synth_.tone_on(frequency_hz);
    sounding_ = frequency_hz < ToneSynth::kSampleRate / 2;  // a higher one is keyed as silence
    if (sounding_) ramp_first_ = false;  // on again with no wait between: one tone, no ramp
}

void WebSpeaker::tone_off() {
    synth_.tone_off();
    if (sounding_) ramp_first_ = true;
    sounding_ = false;
}

bool WebSpeaker::play(double now) {
    if (now < 0) {
        samples_.clear();
        next_frame_ = -1;
        return false;
    }
    if (samples_.empty()) return true;  // nothing to place: the stream stays where it is
    // A stream that ran dry starts again ahead of the clock, on a whole
    // frame, so every edge keeps its sample: after the program idled, far
    // enough that its next wake comes in time; while it keys (the page woke
    // it late), at once, so the rhythm shifts by no more than the lateness.
    if (next_frame_ < now + 128) {
        const bool keying = keying_ && next_frame_ >= 0;
        next_frame_ = std::ceil(now + (keying ? kRestartFrames : kStartFrames + late()));
        // The tone that ran dry has already stopped where its samples did:
        // the rest of its closing ramp, after the silence, would only be a
        // click of its own, heard as one more element.
        if (keying && ramp_first_)
            std::fill_n(samples_.begin(), std::min<std::size_t>(samples_.size(), ToneSynth::kRampSamples), 0);
    }
    keying_ = true;
    ramp_first_ = false;
    first_frame_ = next_frame_;
    pisko_js_audio_play(samples_.data(), static_cast<int>(samples_.size()), next_frame_);
    next_frame_ += static_cast<double>(samples_.size());
    samples_.clear();
    return true;
}

void WebSpeaker::clock_wait(std::uint16_t ms) {
    // Waits add up from the last deadline, so a long text does not drift;
    // after the program has idled, timing starts afresh from now.
    const double now = emscripten_get_now();
    if (clock_deadline_ < 0 || now - clock_deadline_ > 10) clock_deadline_ = now;
    clock_deadline_ += ms;
    const double left = clock_deadline_ - now;
    if (left >= 1) pisko_js_sleep(static_cast<int>(left));
}

bool WebSpeaker::render(std::uint16_t ms) {
    synth_.advance_ms(ms, samples_);
    return play(audio_frame());
}

void WebSpeaker::delay_ms(std::uint16_t ms) {
    if (!render(ms)) {
        clock_wait(ms);
        return;
    }
    clock_deadline_ = -1;
    sleep_until_queued(kAheadFrames + late(), audio_frame());
}

double WebSpeaker::late() const { return std::max(late_frames_, pisko_js_late_time() * ToneSynth::kSampleRate); }

void WebSpeaker::sleep_until_queued(double queued, double now) {
    const double ms = (next_frame_ - now - queued) / kFramesPerMs;
    if (ms < 1) return;
    pisko_js_sleep(static_cast<int>(ms));
    // A wake that finds less queued than the sleep meant to leave tells how
    // late this browser wakes the page (its timers late, its audio clock
    // faster than the page's, a busy start): the lead grows by the worst seen.
    const double woke = audio_frame();
    if (woke < 0) return;
    const double late = std::min(queued - (next_frame_ - woke), kMaxLateFrames);
    late_frames_ = std::max(late_frames_ * kLateFading, late);
}

std::uint16_t WebSpeaker::catch_up(std::uint16_t ms) {
    if (ms == 0 || audio_frame() < 0) return 0;
    // The wait is played at once, and the edge keyed now starts to sound
    // with the first frame of it: the page shows what the program draws next
    // when the speakers play that frame. The program goes on ahead of the
    // sound as in any wait, so the stream stays as full as ever while the
    // screen waits for its tone.
    const std::uint16_t fed = std::min<std::uint16_t>(ms, 1000);
    if (!render(fed)) return 0;
    clock_deadline_ = -1;
    pisko_js_show_when_heard(first_frame_ / ToneSynth::kSampleRate);
    sleep_until_queued(kAheadFrames + late(), audio_frame());
    return fed;
}

void WebSpeaker::finish() {
    if (finished_) return;
    finished_ = true;
    synth_.tone_off();
    synth_.flush(samples_);
    play(audio_frame());
}

}  // namespace pisko
