/*
 * Turns SIGINT into a flag that take() reads and clears, and wakes a waiting reader.
 */
#include "platform/posix_signals/interrupt_signal.h"

#include <signal.h>

#include "platform/posix_signals/wake_pipe.h"

namespace pisko {

namespace {
// Signal handlers can only reach globals.
volatile sig_atomic_t g_interrupted = 0;

void on_sigint(int) {
    g_interrupted = 1;
    WakePipe::notify();
}
}  // namespace

void InterruptSignal::install() {
    // Opened before the handler is installed, so that even the first signal can write to it.
    WakePipe::open();
    struct sigaction sa {};
    sa.sa_handler = on_sigint;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
}

bool InterruptSignal::take() {
    if (!g_interrupted) return false;
    g_interrupted = 0;
    return true;
}

}  // namespace pisko
