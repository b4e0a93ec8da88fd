#include "platform/audio/alsa_speaker.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace pisko {

namespace {

// ALSA reports its own errors on standard error, which is the screen in the
// interactive program; every failure here is handled where it happens.
void quiet(const char*, int, const char*, int, const char*, ...) {}

bool configure(const AlsaLibrary& a, snd_pcm_t* pcm) {
    std::vector<char> hw_space(a.hw_params_sizeof());
    auto* hw = reinterpret_cast<snd_pcm_hw_params_t*>(hw_space.data());
    if (a.hw_params_any(pcm, hw) < 0) return false;
    a.hw_params_set_rate_resample(pcm, hw, 1);
    if (a.hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        a.hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) < 0 || a.hw_params_set_channels(pcm, hw, 1) < 0 ||
        // Exactly the synth's rate: another one would change every length and pitch.
        a.hw_params_set_rate(pcm, hw, ToneSynth::kSampleRate, 0) < 0)
        return false;
    unsigned buffer_us = AlsaSpeaker::kBufferMicroseconds, period_us = AlsaSpeaker::kBufferMicroseconds / 5;
    a.hw_params_set_buffer_time_near(pcm, hw, &buffer_us, nullptr);
    a.hw_params_set_period_time_near(pcm, hw, &period_us, nullptr);
    if (a.hw_params(pcm, hw) < 0) return false;

    std::vector<char> sw_space(a.sw_params_sizeof());
    auto* sw = reinterpret_cast<snd_pcm_sw_params_t*>(sw_space.data());
    if (a.sw_params_current(pcm, sw) < 0) return false;
    // Play from the first frame: a short tone followed by idling must still
    // be heard, and it must not wait for a full buffer.
    if (a.sw_params_set_start_threshold(pcm, sw, 1) < 0) return false;
    return a.sw_params(pcm, sw) >= 0;
}

// What catch_up feeds the stream before it waits: enough that the stream
// does not run dry while the screen is shown, little enough that the write
// returns (at a period's wake-up at the latest) before the edge is heard.
constexpr std::uint16_t kCatchUpMs = 20;

// Opened without blocking, so a device held by another program is a failure
// now rather than a hang; the writes then block as pacing needs.
snd_pcm_t* open_stream(const AlsaLibrary& lib, const std::string& device) {
    snd_pcm_t* pcm = nullptr;
    if (lib.pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
    if (lib.pcm_nonblock(pcm, 0) < 0 || !configure(lib, pcm)) {
        lib.pcm_close(pcm);
        return nullptr;
    }
    return pcm;
}

}  // namespace

std::unique_ptr<AlsaSpeaker> AlsaSpeaker::open(const std::string& device) {
    AlsaLibrary lib{};
    if (!lib.load()) return nullptr;
    lib.lib_error_set_handler(quiet);
    snd_pcm_t* pcm = open_stream(lib, device);
    if (!pcm) return nullptr;
    return std::unique_ptr<AlsaSpeaker>(new AlsaSpeaker(lib, pcm, device));
}

void AlsaSpeaker::rest() {
    if (!pcm_ || finished_) return;
    lib_.pcm_drain(pcm_);
    lib_.pcm_close(pcm_);
    pcm_ = nullptr;
    resting_ = true;
}

// A stream closed by rest() is opened again; one that cannot be any more
// leaves the waits to the clock, as a lost device does.
bool AlsaSpeaker::wake() {
    if (resting_) {
        resting_ = false;
        pcm_ = open_stream(lib_, device_);
    }
    return pcm_ != nullptr;
}

AlsaSpeaker::~AlsaSpeaker() {
    if (pcm_) lib_.pcm_close(pcm_);
}

void AlsaSpeaker::lose_device() {
    lib_.pcm_close(pcm_);
    pcm_ = nullptr;
}

// Writes the rendered samples, blocking while the buffer is full. The stream
// runs dry whenever the program idles between characters; the next write
// then meets the underrun, recovers and writes the same frames again.
bool AlsaSpeaker::play() {
    const std::int16_t* p = samples_.data();
    snd_pcm_uframes_t left = samples_.size();
    int failures = 0;
    while (left > 0) {
        snd_pcm_sframes_t n = lib_.pcm_writei(pcm_, p, left);
        if (n < 0) {
            // Recovery that keeps failing means the device is gone (unplugged, say).
            if (lib_.pcm_recover(pcm_, static_cast<int>(n), 1) < 0 || ++failures > 8) {
                lose_device();
                samples_.clear();
                return false;
            }
            continue;
        }
        failures = 0;
        p += n;
        left -= static_cast<snd_pcm_uframes_t>(n);
        frames_written_ += static_cast<std::uint64_t>(n);
    }
    samples_.clear();
    return true;
}

void AlsaSpeaker::delay_ms(std::uint16_t ms) {
    if (wake()) {
        synth_.advance_ms(ms, samples_);
        if (play()) return;
    }
    clock_.delay_ms(ms);
}

std::uint16_t AlsaSpeaker::catch_up(std::uint16_t ms) {
    if (ms == 0 || !wake()) return 0;
    // An edge keyed now starts to be heard with the next frame written, the
    // first of its ramp. Its half-amplitude point is half a ramp later, but
    // a frame written to the terminal is seen only after the terminal has
    // drawn it and the display has shown it, so the frame goes out as the
    // tone starts to sound rather than later.
    const std::uint64_t edge = frames_written_;
    const std::uint16_t fed = std::min(ms, kCatchUpMs);
    delay_ms(fed);
    if (!pcm_) return fed;
    // The device's own reported delay tells which frame it plays now; the
    // rest of the way to the edge is slept on the monotonic clock, asked
    // again once, since a sleep may end early on a signal.
    for (int look = 0; look < 2; ++look) {
        snd_pcm_sframes_t delay = 0;
        if (lib_.pcm_delay(pcm_, &delay) < 0 || delay < 0) break;
        const auto playing = static_cast<std::int64_t>(frames_written_) - delay;
        const std::int64_t frames_left = static_cast<std::int64_t>(edge) - playing;
        if (frames_left <= 0) break;
        // Never longer than the buffer holds: a device that reports nonsense
        // must not stop the program.
        const std::int64_t ns = std::min<std::int64_t>(frames_left, ToneSynth::kSampleRate / 10) * 1000000000LL /
                                ToneSynth::kSampleRate;
        timespec t{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
        nanosleep(&t, nullptr);
    }
    return fed;
}

void AlsaSpeaker::finish() {
    if (finished_ || !pcm_) return;  // a resting stream has played everything
    finished_ = true;
    synth_.tone_off();
    synth_.flush(samples_);
    if (play()) lib_.pcm_drain(pcm_);
}

}  // namespace pisko
