#pragma once
#include <ctime>

#include "devices/speaker.h"

namespace pisko {

// No sound: every wait is timed by the monotonic clock.
class SilentSpeaker final : public Speaker {
public:
    SilentSpeaker();
    void tone_on(std::uint16_t) override {}
    void tone_off() override {}
    void delay_ms(std::uint16_t ms) override;

private:
    timespec deadline_{};
};

}  // namespace pisko
