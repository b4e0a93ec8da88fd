#pragma once
#include <cstdint>

namespace pisko {

// The speaker and the clock are one device: a tone sounds for exactly as long
// as the waits that follow it, so every tone edge falls on the device's clock.
class Speaker {
public:
    virtual ~Speaker() = default;
    virtual void tone_on(std::uint16_t frequency_hz) = 0;
    virtual void tone_off() = 0;
    virtual void delay_ms(std::uint16_t ms) = 0;
    virtual void sleep_s(unsigned seconds) {
        for (unsigned i = 0; i < seconds; ++i) delay_ms(1000);
    }
    // Lets the last tone play out before the program ends.
    virtual void finish() {}
};

}  // namespace pisko
