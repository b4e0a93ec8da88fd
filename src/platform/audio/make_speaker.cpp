#include "platform/audio/make_speaker.h"

#include <string_view>

#include "platform/audio/alsa_speaker.h"
#include "platform/audio/pcspkr_speaker.h"
#include "platform/audio/silent_speaker.h"
#include "platform/audio/wav_speaker.h"

namespace pisko {

namespace {

// "pcspkr" finds the driver's event device; "pcspkr:PATH" names one.
std::unique_ptr<Speaker> make_pc_speaker(std::string_view name, TextOutput& err) {
    std::string device = name.size() > 7 ? std::string(name.substr(7)) : PcSpeaker::find_device();
    if (device.empty()) {
        err.write("pisko: PC zvucnik nije pronaden (upravljacki program pcspkr); nastavljam bez zvuka\n");
        return std::make_unique<SilentSpeaker>();
    }
    std::string why;
    if (auto speaker = PcSpeaker::open(device, why)) return speaker;
    err.write("pisko: PC zvucnik " + device + " se ne moze otvoriti (" + why + "); nastavljam bez zvuka\n");
    return std::make_unique<SilentSpeaker>();
}

}  // namespace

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
    if (name == "pcspkr" || name.substr(0, 7) == "pcspkr:") return make_pc_speaker(name, err);
    std::string device = "default";
    if (name.substr(0, 5) == "alsa:" && name.size() > 5) {
        device = name.substr(5);
    } else if (name != "alsa" && name != "") {
        err.write("pisko: PISKO_AUDIO=" + printable(name) +
                  " nije alsa, alsa:UREDAJ, pcspkr, wav:PUTANJA ni none; koristim alsa\n");
    }
    if (auto alsa = AlsaSpeaker::open(device)) return alsa;
    err.write("pisko: zvucni uredaj se ne moze otvoriti; nastavljam bez zvuka\n");
    return std::make_unique<SilentSpeaker>();
}

}  // namespace pisko
