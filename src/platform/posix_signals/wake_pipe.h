#pragma once

namespace pisko {

// A pipe that signal handlers write a byte to, so that a wait on the terminal
// also ends on a break, a resize or a continue that comes just before it.
struct WakePipe {
    static bool open();      // idempotent; false when no pipe could be made
    static int read_fd();    // -1 when not open
    static void notify();    // async-signal-safe
    static void drain();
};

}  // namespace pisko
