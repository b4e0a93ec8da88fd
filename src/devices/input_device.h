#pragma once
#include <cstdint>
#include <optional>

namespace pisko {

// A mouse report in grid cells (1-based) with the buttons held (bit 0 left, bit 1 right).
struct MouseReport {
    int col = 1;
    int row = 1;
    int buttons = 0;
    bool operator==(const MouseReport&) const = default;
};

// Keys as PC key values (scan code * 256 + character) and mouse reports, in arrival order.
class InputDevice {
public:
    virtual ~InputDevice() = default;
    // True when a key can be read; never sleeps longer than the wait that
    // tells a lone Esc from the start of a key's sequence.
    virtual bool key_waiting() = 0;
    // Sleeps, with no timeout, until input comes that was not there at the last
    // look (a key, a mouse report, a break, a resize, the program continued
    // after a stop) or a pending Esc is to be decided.
    virtual void wait_for_input() = 0;
    // Removes and returns the next key; only called after key_waiting() said yes.
    virtual std::uint16_t read_key() = 0;
    // The oldest mouse report not yet taken, if any.
    virtual std::optional<MouseReport> next_mouse_report() = 0;
};

}  // namespace pisko
