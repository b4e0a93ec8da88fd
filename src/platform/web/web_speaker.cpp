#include "platform/web/web_speaker.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/web/web_js.h"

namespace pisko {

namespace {
constexpr double kFramesPerMs = ToneSynth::kSampleRate / 1000.0;
}

bool WebSpeaker::play(double now) {
    if (now < 0) {
        samples_.clear();
        next_frame_ = -1;
        return false;
    }
    // A stream that ran dry (the program idled) starts again a little ahead
    // of the clock, on a whole frame, so every edge keeps its sample.
    if (next_frame_ < now + 128) next_frame_ = std::ceil(now + kStartFrames);
    first_frame_ = next_frame_;
    if (!samples_.empty())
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

void WebSpeaker::delay_ms(std::uint16_t ms) {
    synth_.advance_ms(ms, samples_);
    const double now = pisko_js_audio_frame();
    if (!play(now)) {
        clock_wait(ms);
        return;
    }
    clock_deadline_ = -1;
    const double ahead = next_frame_ - now;
    if (ahead > kAheadFrames) pisko_js_sleep(static_cast<int>((ahead - kAheadFrames) / kFramesPerMs));
}

std::uint16_t WebSpeaker::catch_up(std::uint16_t ms) {
    if (ms == 0 || pisko_js_audio_frame() < 0) return 0;
    const std::uint16_t fed = std::min<std::uint16_t>(ms, 20);
    delay_ms(fed);
    // The edge keyed now starts to sound with the first frame of what was
    // just played; the rest of the way there is slept, never longer than the
    // stream runs ahead.
    const double now = pisko_js_audio_frame();
    if (now < 0) return fed;
    const double left_ms = std::min(first_frame_ - now, kStartFrames + kAheadFrames) / kFramesPerMs;
    if (left_ms >= 1) pisko_js_sleep(static_cast<int>(left_ms));
    return fed;
}

void WebSpeaker::finish() {
    if (finished_) return;
    finished_ = true;
    synth_.tone_off();
    synth_.flush(samples_);
    play(pisko_js_audio_frame());
}

}  // namespace pisko
