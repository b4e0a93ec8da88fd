#pragma once
#include <cstdint>
#include <vector>

#include "devices/speaker.h"
#include "platform/synth/tone_synth.h"

namespace pisko {

// The speaker through Web Audio: the same synthesis as the other faces, its
// samples played as buffers that each start at their exact frame of the
// audio clock, one after the other with no gap while the program keys. The
// audio clock paces the program, which runs at most kAheadFrames ahead of
// what is heard. Until the browser lets the page sound (the first key or
// click), the waits are timed by the page's clock and nothing is heard.
class WebSpeaker : public Speaker {
public:
    static constexpr double kStartFrames = 0.05 * ToneSynth::kSampleRate;  // from the clock to a new stream's first frame
    static constexpr double kAheadFrames = 0.1 * ToneSynth::kSampleRate;

    void tone_on(std::uint16_t frequency_hz) override { synth_.tone_on(frequency_hz); }
    void tone_off() override { synth_.tone_off(); }
    void delay_ms(std::uint16_t ms) override;
    // Plays the first part of the wait and returns when the audio clock has
    // reached the keying of now.
    std::uint16_t catch_up(std::uint16_t ms) override;
    void finish() override;

private:
    // Plays what is rendered from the stream's next frame on; false when the
    // browser keeps the sound off.
    bool play(double now);
    void clock_wait(std::uint16_t ms);

    ToneSynth synth_;
    std::vector<std::int16_t> samples_;
    double next_frame_ = -1;   // where the stream's next sample goes; < 0 no stream
    double first_frame_ = 0;   // where the last buffer played starts
    double clock_deadline_ = -1;
    bool finished_ = false;
};

}  // namespace pisko
