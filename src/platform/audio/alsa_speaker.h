#pragma once
#include <memory>
#include <string>

#include "platform/speaker.h"

namespace pisko {

// The speaker as an ALSA playback stream: the device clock paces the program.
class AlsaSpeaker : public Speaker {
public:
    // Nothing when the device cannot be opened.
    static std::unique_ptr<AlsaSpeaker> open(const std::string& device);

    void tone_on(std::uint16_t) override {}
    void tone_off() override {}
    void delay_ms(std::uint16_t) override {}
};

}  // namespace pisko
