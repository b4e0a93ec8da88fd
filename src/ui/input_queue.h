#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "devices/input_device.h"

namespace pisko {

// What the program has of its keyboard and mouse, fed with a face's raw
// events: the PC's keyboard buffer, the pointer reports a mouse driver has not
// been asked for yet, a pending Ctrl-Break and a close request. Every rule of
// what a PC keeps or loses lives here, decided by what the program did (it
// sounded or waited, it polled the mouse or only read keys), never by a clock.
class InputQueue {
public:
    // A PC's keyboard buffer: keys typed while the program does not read
    // (a sound, a wait) fill it, and the rest are lost.
    static constexpr std::size_t kTypeAheadKeys = 15;
    // Keys that come while the program reads them as fast as they come (a
    // paste into the editor) are all kept, up to this many.
    static constexpr std::size_t kMaxKeys = 1024;
    // Button changes kept for a state that polls the mouse; the oldest go first.
    static constexpr std::size_t kMaxReports = 64;

    // The program spends time without looking at the input (a sound, a
    // wait): what the next look finds came while it was busy.
    void busy() { busy_ = true; }
    // A look at the input: the events a face delivered, oldest first.
    void add(const std::vector<InputEvent>& events);

    // A keyboard test. A state that tests keys without having polled the
    // mouse since its last test reads only keys (an entry field, a box
    // waiting for a key, a sounding message): clicks go by, as with a mouse
    // driver nobody asks, and only where the mouse is now, and what it holds,
    // is left for the next state that polls it.
    bool key_test();
    // The oldest key; 0 when there is none.
    std::uint16_t take_key();

    // A mouse poll: the oldest report not yet taken.
    std::optional<MouseReport> take_report();
    bool has_report() const { return !reports_.empty(); }

    // Input left for the state that is about to sleep: a key when it has
    // tested keys since the last sleep, a report when it polls the mouse. Two
    // keys, or a key and a report, come in one look, and a state's first look
    // may be of the other kind; a state that polls only the mouse still sleeps.
    bool unread_for_state() const {
        return (!keys_.empty() && keys_tested_) || reports_for_state();
    }

    // True once per Ctrl-Break.
    bool take_break();
    // The user asked to close the face; it stays asked.
    bool close_requested() const { return close_; }

    // Something came since the program last slept that it has not looked at
    // yet: it looks once more before it sleeps.
    bool arrived() const { return arrived_; }
    // The program slept until input came. The key test after the sleep
    // belongs to the one before it: the state polled the mouse or did not.
    void slept();

private:
    void add_report(const MouseReport& report);
    // Reports wait for a state that polls the mouse.
    bool reports_for_state() const { return !reports_.empty() && (mouse_asked_ || mouse_asked_before_); }
    // The clicks nobody polled for go by: only where the mouse is now, and
    // what it holds, stays.
    void drop_unpolled_clicks();

    std::deque<std::uint16_t> keys_;
    std::deque<MouseReport> reports_;
    bool busy_ = false;
    bool break_ = false;
    bool close_ = false;
    bool arrived_ = false;
    bool mouse_asked_ = false;         // the mouse was polled since the last key test
    bool mouse_asked_before_ = false;  // ... and before it
    bool keys_tested_ = false;         // a key test since the last sleep
};

}  // namespace pisko
