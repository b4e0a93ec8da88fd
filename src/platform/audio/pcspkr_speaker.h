#pragma once
#include <sys/time.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "devices/speaker.h"

namespace pisko {

// The PC speaker through the input-event device of Linux's pcspkr driver:
// a tone is one EV_SND/SND_TONE event with its frequency, 0 stops it. The
// speaker makes no samples, so the waits are paced by a clock of their own
// (the monotonic clock, as the silent speaker times them).
class PcSpeaker final : public Speaker {
public:
    // The pcspkr driver's event device, or "" when this machine has none.
    static std::string find_device();
    // Nothing when the device cannot be opened for writing; why says so.
    static std::unique_ptr<PcSpeaker> open(const std::string& device, std::string& why);

    // Takes fd. pacer times the waits; now stamps each event (the driver
    // ignores the stamp, a recording of the events shows when each was sent).
    PcSpeaker(int fd, std::unique_ptr<Speaker> pacer, std::function<timeval()> now);
    ~PcSpeaker() override;
    PcSpeaker(const PcSpeaker&) = delete;
    PcSpeaker& operator=(const PcSpeaker&) = delete;

    void tone_on(std::uint16_t frequency_hz) override;
    void tone_off() override;
    void delay_ms(std::uint16_t ms) override { pacer_->delay_ms(ms); }
    void finish() override { tone_off(); }

private:
    void send(std::uint16_t frequency_hz);

    int fd_;
    std::unique_ptr<Speaker> pacer_;
    std::function<timeval()> now_;
    std::uint16_t sounding_ = 0;
};

}  // namespace pisko
