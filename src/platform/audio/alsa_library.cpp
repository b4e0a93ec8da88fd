/*
 * Opens libasound at run time and fills the struct's function pointers by symbol name; the
 * pointers may be called only after load() has returned true.
 */
#include "platform/audio/alsa_library.h"

#include <dlfcn.h>

namespace pisko {

namespace {

// F is deduced from the field, and the cast checks nothing: a name paired with the wrong field
// would compile and fail only when called.
template <class F>
bool take(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

}  // namespace

bool AlsaLibrary::load() {
    AlsaLibrary& a = *this;
    // RTLD_NOW resolves the library's undefined symbols here, so an unusable one fails in dlopen
    // and not in a later call.
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    // The chain stops at the first missing symbol, leaving the fields after it untouched.
    bool all = take(lib, "snd_lib_error_set_handler", a.lib_error_set_handler) &&
               take(lib, "snd_pcm_open", a.pcm_open) && take(lib, "snd_pcm_nonblock", a.pcm_nonblock) &&
               take(lib, "snd_pcm_close", a.pcm_close) &&
               take(lib, "snd_pcm_hw_params_sizeof", a.hw_params_sizeof) &&
               take(lib, "snd_pcm_hw_params_any", a.hw_params_any) &&
               take(lib, "snd_pcm_hw_params_set_rate_resample", a.hw_params_set_rate_resample) &&
               take(lib, "snd_pcm_hw_params_set_access", a.hw_params_set_access) &&
               take(lib, "snd_pcm_hw_params_set_format", a.hw_params_set_format) &&
               take(lib, "snd_pcm_hw_params_set_channels", a.hw_params_set_channels) &&
               take(lib, "snd_pcm_hw_params_set_rate", a.hw_params_set_rate) &&
               take(lib, "snd_pcm_hw_params_set_buffer_time_near", a.hw_params_set_buffer_time_near) &&
               take(lib, "snd_pcm_hw_params_set_period_time_near", a.hw_params_set_period_time_near) &&
               take(lib, "snd_pcm_hw_params", a.hw_params) &&
               take(lib, "snd_pcm_sw_params_sizeof", a.sw_params_sizeof) &&
               take(lib, "snd_pcm_sw_params_current", a.sw_params_current) &&
               take(lib, "snd_pcm_sw_params_set_start_threshold", a.sw_params_set_start_threshold) &&
               take(lib, "snd_pcm_sw_params", a.sw_params) && take(lib, "snd_pcm_writei", a.pcm_writei) &&
               take(lib, "snd_pcm_recover", a.pcm_recover) && take(lib, "snd_pcm_drain", a.pcm_drain) &&
               take(lib, "snd_pcm_delay", a.pcm_delay);
    // After this the pointers already taken may dangle. On success the handle is dropped without
    // dlclose, which keeps the library loaded and the pointers valid.
    if (!all) dlclose(lib);
    return all;
}

}  // namespace pisko
