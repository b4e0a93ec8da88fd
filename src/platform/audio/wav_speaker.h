#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "devices/speaker.h"
#include "platform/synth/tone_synth.h"

namespace pisko {

// Writes the sound to a 48 kHz mono 16-bit WAV file, as fast as it can be
// written: the samples go out in large blocks, and the header is kept to what
// is on disk.
class WavSpeaker final : public Speaker {
public:
    // Nothing is written when the file cannot be created; ok() tells, and
    // open_error() why. It is opened by the rules every file Pisko writes
    // keeps (no link or file planted by another user in a shared sticky
    // directory, no read-only file, even for root). A named pipe is opened
    // without waiting for a reader: one that nobody reads fails with ENXIO
    // instead of hanging the program.
    explicit WavSpeaker(const std::string& path);
    ~WavSpeaker() override;
    WavSpeaker(const WavSpeaker&) = delete;
    WavSpeaker& operator=(const WavSpeaker&) = delete;
    bool ok() const { return fd_ >= 0; }
    int open_error() const { return open_error_; }

    // The most sound the header's 32-bit sizes can count.
    static constexpr std::uint64_t kMaxFrames = (0xFFFFFFFFull - 36) / 2;
    static constexpr std::uint64_t kLongestMs = kMaxFrames * 1000 / ToneSynth::kSampleRate;
    // Empty when ms of sound, with the last tone's closing ramp, fits the
    // file; else the line that refuses it.
    static std::string refusal(const std::string& path, std::uint64_t ms);

    void tone_on(std::uint16_t frequency_hz) override;
    void tone_off() override;
    void delay_ms(std::uint16_t ms) override { pending_ms_ += ms; }
    void sleep_s(unsigned seconds) override { pending_ms_ += 1000ull * seconds; }
    void settle() override;
    void finish() override;
    std::string failure() const override;
    std::string refuse_length(std::uint64_t ms) const override { return refusal(path_, ms); }

private:
    void render_pending();
    void write_samples();
    bool write_header();
    bool write_all(const void* data, std::size_t bytes, std::size_t& written);

    std::uint64_t room_left() const;

    std::string path_;
    int fd_ = -1;
    int open_error_ = 0;
    int write_error_ = 0;  // why the first write that failed did
    ToneSynth synth_;
    std::vector<std::int16_t> samples_;
    // Waits not yet rendered: one wait cut into slices is rendered whole, so
    // it meets its earlier renderings again.
    std::uint64_t pending_ms_ = 0;
    std::uint64_t frames_written_ = 0;
    bool seekable_ = false;
    bool failed_ = false;
    bool full_ = false;  // the header can count no more
    bool finished_ = false;
};

}  // namespace pisko
