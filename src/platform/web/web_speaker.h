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
// what is heard; the page holds back a change of the screen until the tone
// keyed with it is heard. Until the browser lets the page sound (the first
// key or click), the waits are timed by the page's clock and nothing is heard.
class WebSpeaker final : public Speaker {
public:
    static constexpr double kStartFrames = 0.08 * ToneSynth::kSampleRate;  // from the clock to a new stream's first frame
    static constexpr double kAheadFrames = 0.25 * ToneSynth::kSampleRate;
    // From the clock to where a stream that ran dry while the program keyed
    // goes on: as soon as the browser surely takes it, so the keying loses
    // no more time than the page was late.
    static constexpr double kRestartFrames = 0.02 * ToneSynth::kSampleRate;
    // The most the lead and the margin grow by for a browser that wakes the
    // page late (its timers late, its audio clock faster than the page's, a
    // busy start), and how fast what was seen fades, each wake.
    static constexpr double kMaxLateFrames = 0.35 * ToneSynth::kSampleRate;
    static constexpr double kLateFading = 0.995;

    void tone_on(std::uint16_t frequency_hz) override;
    void tone_off() override;
    void delay_ms(std::uint16_t ms) override;
    // Plays the wait (up to a second of it) at once and has the page show
    // what is drawn next when the speakers play the keying of now.
    std::uint16_t catch_up(std::uint16_t ms) override;
    // The program waits for the user: the next tone is a new stream's.
    void rest() override { keying_ = false; }
    void finish() override;

private:
    // Plays what is rendered from the stream's next frame on; false when the
    // browser keeps the sound off.
    bool play(double now);
    // Renders ms of the keying and plays it.
    bool render(std::uint16_t ms);
    void clock_wait(std::uint16_t ms);
    // Sleeps until queued frames are left to play (by the audio clock now).
    void sleep_until_queued(double queued, double now);
    // How much later than asked the page has been woken, at worst of late:
    // by the audio clock at the speaker's own wakes, or the page's timers.
    double late() const;

    ToneSynth synth_;
    std::vector<std::int16_t> samples_;
    double next_frame_ = -1;   // where the stream's next sample goes; < 0 no stream
    double first_frame_ = 0;   // where the last buffer played starts
    double clock_deadline_ = -1;
    // How much less was queued at a wake than its sleep meant to leave, at
    // worst (fading).
    double late_frames_ = 0;
    bool finished_ = false;
    bool keying_ = false;  // the program has played since it last waited for the user
    bool sounding_ = false;
    // The next samples played start with the closing ramp of the tone that
    // the last ones end with.
    bool ramp_first_ = false;
};

}  // namespace pisko
