#include "platform/posix/posix_devices.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace pisko {

namespace {
// Signal handlers can only reach globals.
volatile sig_atomic_t g_break_pending = 0;
int g_wake_fds[2] = {-1, -1};

void on_sigint(int) {
    g_break_pending = 1;
    WakePipe::notify();
}
}  // namespace

void FdOutput::write(std::string_view bytes) {
    for (char c : bytes) {
        if (c == '\n' || c == '\r') mid_line_ = false;
        else if (static_cast<unsigned char>(c) >= 0x20) mid_line_ = true;
    }
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void CRandom::seed(unsigned value) { std::srand(value); }
unsigned CRandom::next() { return static_cast<unsigned>(std::rand()); }

SignalBreak::SignalBreak() {
    WakePipe::open();
    struct sigaction sa {};
    sa.sa_handler = on_sigint;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
}

bool SignalBreak::take() {
    if (!g_break_pending) return false;
    g_break_pending = 0;
    return true;
}

void SignalBreak::raise() { g_break_pending = 1; }

bool WakePipe::open() {
    if (g_wake_fds[0] >= 0) return true;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    g_wake_fds[1] = fds[1];
    g_wake_fds[0] = fds[0];
    return true;
}

int WakePipe::read_fd() { return g_wake_fds[0]; }

void WakePipe::notify() {
    int saved_errno = errno;
    // A full pipe already wakes the wait: the byte can be dropped.
    if (g_wake_fds[1] >= 0) [[maybe_unused]] auto n = ::write(g_wake_fds[1], "", 1);
    errno = saved_errno;
}

void WakePipe::drain() {
    if (g_wake_fds[0] < 0) return;
    char buf[64];
    while (::read(g_wake_fds[0], buf, sizeof buf) > 0) {
    }
}

}  // namespace pisko
