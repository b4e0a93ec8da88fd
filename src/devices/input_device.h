#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace pisko {

// A pointer report in grid cells (1-based) with the buttons held (bit 0 left, bit 1 right).
struct MouseReport {
    int col = 1;
    int row = 1;
    int buttons = 0;
    bool operator==(const MouseReport&) const = default;
};

// One thing that happened at a face, as its backend saw it. Nothing is kept
// or dropped by the backend: what a PC keeps of it (its keyboard buffer, the
// clicks a mouse driver loses) is decided by the program's input queue.
struct InputEvent {
    enum class Kind : std::uint8_t {
        key,      // a PC key value (scan code * 256 + character)
        pointer,  // where the pointer is and the buttons held after this report
        brk,      // Ctrl-Break (Ctrl-C)
        close,    // the user asked to close the face (a window's close button)
        wake,     // nothing to take, but look again: resized, continued after a stop
    };
    Kind kind = Kind::key;
    std::uint16_t key = 0;
    MouseReport pointer{};
    bool operator==(const InputEvent&) const = default;
};

// A face's keyboard and pointer as a source of raw, timestamped events.
//
//   loop:  take(events)            what came since the last take, oldest first
//          ... the program runs its rules on them ...
//          wait(deadline)          nothing for the program: sleep until more may have come
//
// The time is the source's own monotonic clock in ms (a test's virtual clock
// for a fake); the program passes deadlines on it and never reads the time
// inside its rules.
class InputDevice {
public:
    virtual ~InputDevice() = default;

    // The clock the events are stamped with.
    virtual std::int64_t now_ms() = 0;
    // Appends every event that has come since the last take, oldest first.
    // Does not sleep, except to finish a key whose bytes are still arriving
    // (a terminal's Esc is told from a sequence only by the gap after it).
    virtual void take(std::vector<InputEvent>& events) = 0;
    // Sleeps until an event may have come (input, a signal that woke the
    // program) or until deadline_ms on now_ms()'s clock, if one is given.
    virtual void wait(std::optional<std::int64_t> deadline_ms) = 0;
    // A face the user can close (a window) is asked between the slices of
    // every sound and wait, which take no input otherwise: the close is
    // answered at once, not after the letter. take() delivers it too.
    virtual bool can_close() const { return false; }
    virtual bool close_requested() { return false; }
};

}  // namespace pisko
