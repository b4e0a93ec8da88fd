#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "devices/speaker.h"
#include "platform/audio/tone_synth.h"

namespace pisko {

// Writes the sound to a 48 kHz mono 16-bit WAV file, as fast as it can be
// written: the samples go out in large blocks, and the header is kept to what
// is on disk.
class WavSpeaker : public Speaker {
public:
    // Nothing is written when the file cannot be created; ok() tells.
    explicit WavSpeaker(const std::string& path);
    ~WavSpeaker() override;
    WavSpeaker(const WavSpeaker&) = delete;
    WavSpeaker& operator=(const WavSpeaker&) = delete;
    bool ok() const { return fd_ >= 0; }

    void tone_on(std::uint16_t frequency_hz) override;
    void tone_off() override;
    void delay_ms(std::uint16_t ms) override { pending_ms_ += ms; }
    void sleep_s(unsigned seconds) override { pending_ms_ += 1000ull * seconds; }
    void settle() override;
    void finish() override;
    std::string failure() const override;

private:
    void render_pending();
    void write_samples();
    bool write_header();
    bool write_all(const void* data, std::size_t bytes, std::size_t& written);

    std::string path_;
    int fd_ = -1;
    ToneSynth synth_;
    std::vector<std::int16_t> samples_;
    // Waits not yet rendered: one wait cut into slices is rendered whole, so
    // it meets its earlier renderings again.
    std::uint64_t pending_ms_ = 0;
    std::uint64_t frames_written_ = 0;
    bool seekable_ = false;
    bool failed_ = false;
    bool finished_ = false;
};

}  // namespace pisko
