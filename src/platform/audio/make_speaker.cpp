/*
 * Chooses the speaker from a setting string. "none" gives a silent speaker at once; for the rest a
 * helper fills a Device with an open function and the notices for its failure, and a LazySpeaker
 * takes it over. Nothing is opened here: LazySpeaker runs the open function later, and that
 * function may first replace the notices with lines that give the exact reason.
 */
#include "platform/audio/make_speaker.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/audio/alsa_speaker.h"
#include "platform/audio/lazy_speaker.h"
#include "platform/audio/pcspkr_speaker.h"
#include "platform/audio/silent_speaker.h"
#include "platform/audio/wav_speaker.h"

namespace pisko {

namespace {

LazySpeaker::Device wav_device(const std::string& path) {
    const std::string cannot = "pisko: zvucna datoteka " + printable(path) + " se ne moze zapisati";
    // The path is captured by value, because this runs long after wav_device has returned.
    return {[path](LazySpeaker::Notices& notices) -> std::unique_ptr<Speaker> {
                auto wav = std::make_unique<WavSpeaker>(path);
                if (wav->ok()) return wav;
                if (wav->open_error() == ENXIO) {
                    // A named pipe without a reader: waiting for one could last for ever.
                    const std::string unread = "pisko: zvucnu datoteku " + printable(path) + " (cijev) nitko ne cita";
                    notices = {unread + "; nastavljam bez zvuka\n", unread + "\n"};
                    return nullptr;
                }
                const std::string cannot_open = "pisko: zvucna datoteka " + printable(path) + " se ne moze zapisati (" +
                                                std::strerror(wav->open_error()) + ")";
                // Both lines are replaced, since LazySpeaker picks the first when the program goes
                // on silently and the second when the file is the program's output.
                notices = {cannot_open + "; nastavljam bez zvuka\n", cannot_open + "\n"};
                return nullptr;
            },
            false,
            {cannot + "; nastavljam bez zvuka\n", cannot + "\n"},
            {},
            [path](std::uint64_t ms) { return WavSpeaker::refusal(path, ms); }};
}

LazySpeaker::Device alsa_device(const std::string& name) {
    // The ending line stays empty: LazySpeaker uses it only for a required device, and one in real
    // time never becomes required.
    return {[name](LazySpeaker::Notices&) -> std::unique_ptr<Speaker> { return AlsaSpeaker::open(name); }, true,
            {"pisko: zvucni uredaj se ne moze otvoriti; nastavljam bez zvuka\n", {}}, {}, {}};
}

// "pcspkr" finds the driver's event device; "pcspkr:PATH" names one.
LazySpeaker::Device pc_speaker_device(std::string_view name) {
    // "pcspkr:" is 7 characters, so both "pcspkr" and a bare "pcspkr:" leave the path empty and
    // the device is searched for when opening.
    std::string path = name.size() > 7 ? std::string(name.substr(7)) : std::string();
    return {[path](LazySpeaker::Notices& notices) -> std::unique_ptr<Speaker> {
                std::string device = path.empty() ? PcSpeaker::find_device() : path;
                // The notices stay as they are here, so the general line that no PC speaker was
                // found is the one said.
                if (device.empty()) return nullptr;
                std::string why;
                if (auto speaker = PcSpeaker::open(device, why)) return speaker;
                notices.going_on = "pisko: PC zvucnik " + printable(device) + " se ne moze otvoriti (" + why +
                         "); nastavljam bez zvuka\n";
                return nullptr;
            },
            true, {"pisko: PC zvucnik nije pronaden (upravljacki program pcspkr); nastavljam bez zvuka\n", {}}, {}, {}};
}

}  // namespace

std::unique_ptr<Speaker> make_speaker(const char* setting, TextOutput& err, std::function<bool()> screen_taken,
                                      std::function<void(const std::string&)> going_silent) {
    std::string_view name = setting ? setting : "alsa";
    if (name == "none") return std::make_unique<SilentSpeaker>();
    LazySpeaker::Device device;
    if (name.substr(0, 4) == "wav:") {
        device = wav_device(std::string(name.substr(4)));
    } else if (name == "pcspkr" || name.substr(0, 7) == "pcspkr:") {
        // The view is used up inside the call, which copies the path out of it, so the setting
        // need not outlive make_speaker.
        device = pc_speaker_device(name);
    } else if (name.substr(0, 5) == "alsa:" && name.size() > 5) {
        device = alsa_device(std::string(name.substr(5)));
    } else {
        device = alsa_device("default");
        // An unset or empty setting means the default without a word; another name, such as "oss",
        // still gets ALSA, with a warning that LazySpeaker says just before it opens the device.
        if (name != "alsa" && name != "")
            device.warning = "pisko: PISKO_AUDIO=" + printable(name) +
                             " nije alsa, alsa:UREDAJ, pcspkr, wav:PUTANJA ni none; koristim alsa\n";
    }
    return std::make_unique<LazySpeaker>(std::move(device), err, std::move(screen_taken), std::move(going_silent));
}

}  // namespace pisko
