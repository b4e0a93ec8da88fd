#pragma once
#include <cstdint>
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

// A face's keyboard and pointer, the user's close and the break as a source of
// raw events, each in its place among the others:
//
//   loop:  take(events)   what came since the last take, oldest first
//          ... the program runs its rules on them ...
//          wait()         nothing for the program: sleep until more may have come
//
// The program's rules never read a clock: what it keeps of the events is
// decided by what it did meanwhile (input_queue.h).
class InputDevice {
public:
    virtual ~InputDevice() = default;

    // Appends every event that has come since the last take, oldest first.
    // Does not sleep, except to finish a key whose bytes are still arriving
    // (a terminal's Esc is told from a sequence only by the gap after it).
    virtual void take(std::vector<InputEvent>& events) = 0;
    // Sleeps until an event may have come (input, a signal that woke the program).
    virtual void wait() = 0;
    // A face the user can close (a window) is also looked at between the
    // slices of every sound and wait, so that a close is answered at once,
    // not after the letter.
    virtual bool can_close() const { return false; }
};

}  // namespace pisko
