#pragma once
#include <cstdint>
#include <string>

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
    // A device that plays what was queued some time after it was queued
    // spends up to ms of the wait that follows (in the keying of now) until
    // everything keyed so far is heard, and returns the ms it spent; the
    // screen shown then shows what is heard. A device heard as it is keyed
    // spends nothing.
    virtual std::uint16_t catch_up(std::uint16_t /*ms*/) { return 0; }
    // The program is about to wait for the user: whatever is held back goes
    // out now.
    virtual void settle() {}
    // The program is about to sleep until the user acts: a device that keeps
    // a stream open lets it play out and closes it (a stream left open keeps
    // its sound server's thread waking the program), and opens it again when
    // the next wait is due.
    virtual void rest() {}
    // Lets the last tone play out before the program ends.
    virtual void finish() {}
    // Empty while all is well; else why the sound did not get where it was
    // sent, as one line for standard error.
    virtual std::string failure() const { return {}; }
    // The sound is the program's output (the command line): a device that
    // keeps it (a file) and cannot be opened ends the program, failure()
    // saying why, and its waits pass at once instead of in silence.
    virtual void sound_is_the_output() {}
    // Empty when the device can hold ms of sound; else one line for standard
    // error saying how long that would be and why it cannot be held. Only a
    // device that keeps the sound has a limit.
    virtual std::string refuse_length(std::uint64_t /*ms*/) const { return {}; }
};

}  // namespace pisko
