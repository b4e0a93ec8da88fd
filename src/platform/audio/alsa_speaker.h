#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devices/speaker.h"
#include "platform/audio/alsa_library.h"
#include "platform/audio/silent_speaker.h"
#include "platform/synth/tone_synth.h"

namespace pisko {

// The speaker as an ALSA playback stream: every wait is rendered into the
// stream, so the device clock paces the program and each edge falls on its
// sample. The buffer is small, so the program never runs far ahead of what
// is heard, and catch_up tells the screen how far that is.
class AlsaSpeaker final : public Speaker {
public:
    static constexpr unsigned kBufferMicroseconds = 50000;

    // Nothing when libasound is missing or the device cannot be opened as a
    // 48 kHz mono 16-bit stream.
    static std::unique_ptr<AlsaSpeaker> open(const std::string& device);
    ~AlsaSpeaker() override;
    AlsaSpeaker(const AlsaSpeaker&) = delete;
    AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

    void tone_on(std::uint16_t frequency_hz) override { synth_.tone_on(frequency_hz); }
    void tone_off() override { synth_.tone_off(); }
    void delay_ms(std::uint16_t ms) override;
    // Feeds the stream with the first part of the wait and returns when the
    // device, by its own reported delay, plays the keying of now.
    std::uint16_t catch_up(std::uint16_t ms) override;
    // Lets what was queued play out and closes the stream; the next wait
    // opens it again.
    void rest() override;
    // Lets the last ramp out and waits until the device has played everything.
    void finish() override;

private:
    AlsaSpeaker(const AlsaLibrary& lib, snd_pcm_t* pcm, std::string device)
        : lib_(lib), pcm_(pcm), device_(std::move(device)) {}
    bool wake();
    bool play();
    void lose_device();

    AlsaLibrary lib_;
    snd_pcm_t* pcm_;
    std::string device_;
    bool resting_ = false;  // closed by rest(), opened again by the next wait
    ToneSynth synth_;
    std::vector<std::int16_t> samples_;
    std::uint64_t frames_written_ = 0;
    SilentSpeaker clock_;  // times the waits once the device is gone
    bool finished_ = false;
};

}  // namespace pisko
