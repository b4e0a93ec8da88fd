#pragma once
#include <alsa/asoundlib.h>

namespace pisko {

// The few ALSA calls the speaker makes, taken from libasound when the first
// sound is due rather than at start-up: a start that sounds nothing never
// loads it, and a machine without it still runs the program, silently.
struct AlsaLibrary {
    decltype(&::snd_lib_error_set_handler) lib_error_set_handler;
    decltype(&::snd_pcm_open) pcm_open;
    decltype(&::snd_pcm_nonblock) pcm_nonblock;
    decltype(&::snd_pcm_close) pcm_close;
    decltype(&::snd_pcm_hw_params_sizeof) hw_params_sizeof;
    decltype(&::snd_pcm_hw_params_any) hw_params_any;
    decltype(&::snd_pcm_hw_params_set_rate_resample) hw_params_set_rate_resample;
    decltype(&::snd_pcm_hw_params_set_access) hw_params_set_access;
    decltype(&::snd_pcm_hw_params_set_format) hw_params_set_format;
    decltype(&::snd_pcm_hw_params_set_channels) hw_params_set_channels;
    decltype(&::snd_pcm_hw_params_set_rate) hw_params_set_rate;
    decltype(&::snd_pcm_hw_params_set_buffer_time_near) hw_params_set_buffer_time_near;
    decltype(&::snd_pcm_hw_params_set_period_time_near) hw_params_set_period_time_near;
    decltype(&::snd_pcm_hw_params) hw_params;
    decltype(&::snd_pcm_sw_params_sizeof) sw_params_sizeof;
    decltype(&::snd_pcm_sw_params_current) sw_params_current;
    decltype(&::snd_pcm_sw_params_set_start_threshold) sw_params_set_start_threshold;
    decltype(&::snd_pcm_sw_params) sw_params;
    decltype(&::snd_pcm_writei) pcm_writei;
    decltype(&::snd_pcm_recover) pcm_recover;
    decltype(&::snd_pcm_drain) pcm_drain;
    decltype(&::snd_pcm_delay) pcm_delay;

    // Loads the library (once loaded it stays, as a linked one would); false
    // when it is not installed or lacks a call.
    bool load();
};

}  // namespace pisko
