#include "platform/posix_signals/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pisko {

namespace {
// Signal handlers can only reach globals.
int g_wake_fds[2] = {-1, -1};
}  // namespace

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
