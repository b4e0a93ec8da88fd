#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio/tone_synth.h"
#include "platform/speaker.h"

namespace pisko {

// Writes the sound to a 48 kHz mono 16-bit WAV file, as fast as it can be written.
class WavSpeaker : public Speaker {
public:
    // Nothing is written when the file cannot be created; ok() tells.
    explicit WavSpeaker(const std::string& path);
    ~WavSpeaker() override;
    bool ok() const { return file_ != nullptr; }

    void tone_on(std::uint16_t frequency_hz) override { synth_.tone_on(frequency_hz); }
    void tone_off() override { synth_.tone_off(); }
    void delay_ms(std::uint16_t ms) override;
    void sleep_s(unsigned seconds) override;
    void finish() override;

private:
    void write_samples();
    void write_header();

    std::FILE* file_ = nullptr;
    ToneSynth synth_;
    std::vector<std::int16_t> samples_;
    std::uint64_t frames_written_ = 0;
    bool seekable_ = false;
    bool finished_ = false;
};

}  // namespace pisko
