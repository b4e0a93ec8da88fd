#include "platform/audio/make_speaker.h"

#include <string_view>

#include "platform/audio/alsa_speaker.h"
#include "platform/audio/lazy_speaker.h"
#include "platform/audio/silent_speaker.h"
#include "platform/audio/wav_speaker.h"

namespace pisko {

namespace {

LazySpeaker::Device wav_device(const std::string& path) {
    return {[path]() -> std::unique_ptr<Speaker> {
                auto wav = std::make_unique<WavSpeaker>(path);
                if (wav->ok()) return wav;
                return nullptr;
            },
            false, "pisko: zvucna datoteka " + path + " se ne moze zapisati; nastavljam bez zvuka\n", {}};
}

LazySpeaker::Device alsa_device(const std::string& name) {
    return {[name]() -> std::unique_ptr<Speaker> { return AlsaSpeaker::open(name); }, true,
            "pisko: zvucni uredaj se ne moze otvoriti; nastavljam bez zvuka\n", {}};
}

}  // namespace

std::unique_ptr<Speaker> make_speaker(const char* setting, TextOutput& err, std::function<bool()> screen_taken) {
    std::string_view name = setting ? setting : "alsa";
    if (name == "none") return std::make_unique<SilentSpeaker>();
    LazySpeaker::Device device;
    if (name.substr(0, 4) == "wav:") {
        device = wav_device(std::string(name.substr(4)));
    } else {
        device = alsa_device("default");
        if (name != "alsa" && name != "")
            device.warning = "pisko: PISKO_AUDIO=" + std::string(name) + " nije alsa, wav:PUTANJA ni none; koristim alsa\n";
    }
    return std::make_unique<LazySpeaker>(std::move(device), err, std::move(screen_taken));
}

}  // namespace pisko
