#include "platform/audio/wav_speaker.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "devices/text_output.h"
#include "platform/posix_io/safe_open.h"

namespace pisko {

namespace {
void put_u32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put_u16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

// Samples are written once this many are waiting (1 MB), or when the program
// waits for the user, or at the end.
constexpr std::size_t kBlockFrames = 1 << 19;

// "12 h 25 min 39 s", as a line shows a length.
std::string hours_minutes_seconds(std::uint64_t ms) {
    const std::uint64_t s = ms / 1000;
    return std::to_string(s / 3600) + " h " + std::to_string(s / 60 % 60) + " min " + std::to_string(s % 60) + " s";
}
}  // namespace

std::string WavSpeaker::refusal(const std::string& path, std::uint64_t ms) {
    const std::uint64_t frames = ms * (ToneSynth::kSampleRate / 1000) + ToneSynth::kRampSamples;
    if (frames <= kMaxFrames) return {};
    return "pisko: zvuk bi trajao " + hours_minutes_seconds(ms) + ", a zvucna datoteka " + printable(path) +
           " (WAV) moze primiti najvise " + hours_minutes_seconds(kLongestMs) + "; nista nije zapisano\n";
}

WavSpeaker::WavSpeaker(const std::string& path) : path_(path) {
    Fd fd;
    if (FileResult opened = open_for_writing(path, fd); !opened.ok()) {
        open_error_ = opened.error;
        return;
    }
    fd_ = fd.release();
    // A pipe cannot take the header back: it gets the unknown-length form
    // once, and the sizes are never written again.
    seekable_ = lseek(fd_, 0, SEEK_CUR) == 0;
    samples_.reserve(kBlockFrames + ToneSynth::kSampleRate);
    if (!write_header()) failed_ = true;
}

WavSpeaker::~WavSpeaker() {
    finish();
    if (fd_ >= 0) ::close(fd_);
}

std::string WavSpeaker::failure() const {
    if (full_)
        return "pisko: zvucna datoteka " + printable(path_) + " (WAV) je puna nakon " +
               hours_minutes_seconds(kLongestMs) + "; ostatak zvuka nije zapisan\n";
    if (!failed_) return {};
    return "pisko: zvucna datoteka " + printable(path_) + " nije zapisana do kraja (" + std::strerror(write_error_) +
           ")\n";
}

// True when every byte went out; written tells how many did.
bool WavSpeaker::write_all(const void* data, std::size_t bytes, std::size_t& written) {
    written = 0;
    const char* p = static_cast<const char*>(data);
    while (written < bytes) {
        ssize_t n = ::write(fd_, p + written, bytes - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (write_error_ == 0) write_error_ = n < 0 ? errno : ENOSPC;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// The header counts what is on disk, never more: it is rewritten after the
// samples it counts have been written.
bool WavSpeaker::write_header() {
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
    if (!seekable_) {
        std::size_t written;
        return write_all(h, sizeof h, written);
    }
    ssize_t n;
    do n = ::pwrite(fd_, h, sizeof h, 0);
    while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(sizeof h)) {
        if (write_error_ == 0) write_error_ = n < 0 ? errno : ENOSPC;
        return false;
    }
    // The data follows the header, wherever the file position was left.
    if (lseek(fd_, static_cast<off_t>(44 + frames_written_ * 2), SEEK_SET) >= 0) return true;
    if (write_error_ == 0) write_error_ = errno;
    return false;
}

void WavSpeaker::write_samples() {
    // Past what the header can count the file stays as it is, whole and
    // readable, rather than wrapping its sizes around. After a failed write
    // nothing more is written, so the file ends where the failure was.
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(samples_.size(), kMaxFrames - frames_written_));
    if (n < samples_.size()) full_ = true;
    if (fd_ >= 0 && !failed_ && n > 0) {
        // WAV samples are little-endian, as is every machine Pisko runs on.
        std::size_t written = 0;
        bool whole = write_all(samples_.data(), n * sizeof(std::int16_t), written);
        frames_written_ += written / sizeof(std::int16_t);
        if (!whole) failed_ = true;
        if (seekable_ && !write_header()) failed_ = true;
    }
    samples_.clear();
}

// Frames that may still be rendered: none once the file is full or has
// failed, so that nothing is computed only to be thrown away.
std::uint64_t WavSpeaker::room_left() const {
    if (full_ || failed_ || fd_ < 0) return 0;
    return kMaxFrames - frames_written_ - std::min<std::uint64_t>(samples_.size(), kMaxFrames - frames_written_);
}

void WavSpeaker::render_pending() {
    while (pending_ms_ > 0) {
        const std::uint64_t room = room_left();
        if (room == 0) {
            if (fd_ >= 0 && !failed_) full_ = true;
            pending_ms_ = 0;
            return;
        }
        // One millisecond more than fits, so that the file is seen full.
        const std::uint64_t room_ms = room / (ToneSynth::kSampleRate / 1000) + 1;
        auto ms = static_cast<std::uint32_t>(std::min<std::uint64_t>({pending_ms_, 60000, room_ms}));
        synth_.advance_ms_reusing(ms, samples_);
        pending_ms_ -= ms;
        if (samples_.size() >= kBlockFrames) write_samples();
    }
}

void WavSpeaker::tone_on(std::uint16_t frequency_hz) {
    render_pending();
    synth_.tone_on(frequency_hz);
}

void WavSpeaker::tone_off() {
    render_pending();
    synth_.tone_off();
}

void WavSpeaker::settle() {
    render_pending();
    write_samples();
}

void WavSpeaker::finish() {
    if (finished_) return;
    finished_ = true;
    render_pending();
    synth_.tone_off();
    synth_.flush(samples_);
    write_samples();
}

}  // namespace pisko
