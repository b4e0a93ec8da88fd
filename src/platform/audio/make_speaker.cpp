#include "platform/audio/make_speaker.h"

#include <string_view>

#include "platform/audio/alsa_speaker.h"
#include "platform/audio/silent_speaker.h"
#include "platform/audio/wav_speaker.h"

namespace pisko {

std::unique_ptr<Speaker> make_speaker(const char* setting, TextOutput& err) {
    std::string_view name = setting ? setting : "alsa";
    if (name == "none") return std::make_unique<SilentSpeaker>();
    if (name.substr(0, 4) == "wav:") {
        std::string path(name.substr(4));
        auto wav = std::make_unique<WavSpeaker>(path);
        if (wav->ok()) return wav;
        err.write("pisko: zvucna datoteka " + printable(path) + " se ne moze zapisati; nastavljam bez zvuka\n");
        return std::make_unique<SilentSpeaker>();
    }
    if (name != "alsa" && name != "" ) {
        err.write("pisko: PISKO_AUDIO=" + printable(name) + " nije alsa, wav:PUTANJA ni none; koristim alsa\n");
    }
    if (auto alsa = AlsaSpeaker::open("default")) return alsa;
    err.write("pisko: zvucni uredaj se ne moze otvoriti; nastavljam bez zvuka\n");
    return std::make_unique<SilentSpeaker>();
}

}  // namespace pisko
