#pragma once

namespace pisko {

// SIGINT (Ctrl-C on the terminal a window was started from, kill -INT): the
// program's break. The face whose input the program reads hands it on as a
// break event, in its place among the keys.
struct InterruptSignal {
    // Installs the handler; a wait on the wake pipe ends when it comes.
    static void install();
    // True once for the SIGINTs that came since the last take.
    static bool take();
};

}  // namespace pisko
