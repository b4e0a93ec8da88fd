#include "platform/audio/alsa_speaker.h"

#include <alsa/asoundlib.h>

namespace pisko {

namespace {

// ALSA reports its own errors on standard error, which is the screen in the
// interactive program; every failure here is handled where it happens.
void quiet(const char*, int, const char*, int, const char*, ...) {}

bool configure(snd_pcm_t* pcm) {
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    if (snd_pcm_hw_params_any(pcm, hw) < 0) return false;
    snd_pcm_hw_params_set_rate_resample(pcm, hw, 1);
    if (snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) < 0 ||
        snd_pcm_hw_params_set_channels(pcm, hw, 1) < 0 ||
        // Exactly the synth's rate: another one would change every length and pitch.
        snd_pcm_hw_params_set_rate(pcm, hw, ToneSynth::kSampleRate, 0) < 0)
        return false;
    unsigned buffer_us = AlsaSpeaker::kBufferMicroseconds, period_us = AlsaSpeaker::kBufferMicroseconds / 5;
    snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &buffer_us, nullptr);
    snd_pcm_hw_params_set_period_time_near(pcm, hw, &period_us, nullptr);
    if (snd_pcm_hw_params(pcm, hw) < 0) return false;

    snd_pcm_sw_params_t* sw;
    snd_pcm_sw_params_alloca(&sw);
    if (snd_pcm_sw_params_current(pcm, sw) < 0) return false;
    // Play from the first frame: a short tone followed by idling must still
    // be heard, and it must not wait for a full buffer.
    if (snd_pcm_sw_params_set_start_threshold(pcm, sw, 1) < 0) return false;
    return snd_pcm_sw_params(pcm, sw) >= 0;
}

}  // namespace

std::unique_ptr<AlsaSpeaker> AlsaSpeaker::open(const std::string& device) {
    snd_lib_error_set_handler(quiet);
    snd_pcm_t* pcm = nullptr;
    // Opened without blocking, so a device held by another program is a
    // failure now rather than a hang; the writes then block as pacing needs.
    if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
    if (snd_pcm_nonblock(pcm, 0) < 0 || !configure(pcm)) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::unique_ptr<AlsaSpeaker>(new AlsaSpeaker(pcm));
}

AlsaSpeaker::~AlsaSpeaker() {
    if (pcm_) snd_pcm_close(pcm_);
}

void AlsaSpeaker::lose_device() {
    snd_pcm_close(pcm_);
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
        snd_pcm_sframes_t n = snd_pcm_writei(pcm_, p, left);
        if (n < 0) {
            // Recovery that keeps failing means the device is gone (unplugged, say).
            if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0 || ++failures > 8) {
                lose_device();
                samples_.clear();
                return false;
            }
            continue;
        }
        failures = 0;
        p += n;
        left -= static_cast<snd_pcm_uframes_t>(n);
    }
    samples_.clear();
    return true;
}

void AlsaSpeaker::delay_ms(std::uint16_t ms) {
    if (pcm_) {
        synth_.advance_ms(ms, samples_);
        if (play()) return;
    }
    clock_.delay_ms(ms);
}

void AlsaSpeaker::finish() {
    if (finished_ || !pcm_) return;
    finished_ = true;
    synth_.tone_off();
    synth_.flush(samples_);
    if (play()) snd_pcm_drain(pcm_);
}

}  // namespace pisko
