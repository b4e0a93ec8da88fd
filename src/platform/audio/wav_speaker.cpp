#include "platform/audio/wav_speaker.h"

#include <algorithm>
#include <cstring>

namespace pisko {

namespace {
void put_u32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put_u16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
}  // namespace

namespace {
// The largest data chunk whose sizes still fit the header's 32-bit fields.
constexpr std::uint64_t kMaxFrames = (0xFFFFFFFFull - 36) / 2;
}  // namespace

WavSpeaker::WavSpeaker(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
    if (!file_) return;
    // A pipe cannot take the header back: it gets the unknown-length form
    // once, and the sizes are never written again.
    seekable_ = std::fseek(file_, 0, SEEK_CUR) == 0;
    write_header();
}

WavSpeaker::~WavSpeaker() {
    finish();
    if (file_) std::fclose(file_);
}

void WavSpeaker::write_header() {
    unsigned char h[44];
    std::uint32_t data_bytes = seekable_ ? static_cast<std::uint32_t>(frames_written_ * 2) : 0xFFFFFFFFu - 36;
    std::memcpy(h, "RIFF", 4);
    put_u32(h + 4, 36 + data_bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put_u32(h + 16, 16);
    put_u16(h + 20, 1);  // PCM
    put_u16(h + 22, 1);  // mono
    put_u32(h + 24, ToneSynth::kSampleRate);
    put_u32(h + 28, ToneSynth::kSampleRate * 2);
    put_u16(h + 32, 2);
    put_u16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put_u32(h + 40, data_bytes);
    if (seekable_) std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, file_);
    if (seekable_) std::fseek(file_, 0, SEEK_END);
}

void WavSpeaker::write_samples() {
    // Past what the header can count the file stays as it is, whole and
    // readable, rather than wrapping its sizes around.
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(samples_.size(), kMaxFrames - frames_written_));
    if (file_ && n > 0) {
        // WAV samples are little-endian, as is every machine Pisko runs on.
        std::fwrite(samples_.data(), sizeof(std::int16_t), n, file_);
        frames_written_ += n;
        // Keep the header current, so a reader sees every sample written so far.
        if (seekable_) write_header();
        std::fflush(file_);
    }
    samples_.clear();
}

void WavSpeaker::delay_ms(std::uint16_t ms) {
    synth_.advance_ms(ms, samples_);
    write_samples();
}

void WavSpeaker::sleep_s(unsigned seconds) {
    for (unsigned i = 0; i < seconds; ++i) {
        synth_.advance_ms(1000, samples_);
        write_samples();
    }
}

void WavSpeaker::finish() {
    if (finished_) return;
    finished_ = true;
    synth_.tone_off();
    synth_.flush(samples_);
    write_samples();
}

}  // namespace pisko
