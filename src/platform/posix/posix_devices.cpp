/*
 * Writes text straight to a descriptor, wraps the C library's random generator, and turns SIGINT
 * into a flag that take() tests and clears.
 */
#include "platform/posix/posix_devices.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix_signals/wake_pipe.h"

namespace pisko {

namespace {
// Signal handlers can only reach globals.
volatile sig_atomic_t g_break_pending = 0;

void on_sigint(int) {
    g_break_pending = 1;
    WakePipe::notify();
}
}  // namespace

void FdOutput::write(std::string_view bytes) {
    for (char c : bytes) {
        // The cast lets UTF-8 bytes count as text where char is signed; other bytes below 0x20
        // change nothing.
        if (c == '\n' || c == '\r') mid_line_ = false;
        else if (static_cast<unsigned char>(c) >= 0x20) mid_line_ = true;
    }
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void CRandom::seed(unsigned value) { std::srand(value); }
unsigned CRandom::next() { return static_cast<unsigned>(std::rand()); }

SignalBreak::SignalBreak() {
    WakePipe::open();
    struct sigaction sa {};
    // The flags stay zero, without SA_RESTART, so a blocked write can return EINTR, which
    // FdOutput::write retries.
    sa.sa_handler = on_sigint;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
}

bool SignalBreak::take() {
    if (!g_break_pending) return false;
    // Several signals before one take() count as a single break.
    g_break_pending = 0;
    return true;
}

void SignalBreak::raise() { g_break_pending = 1; }

}  // namespace pisko
