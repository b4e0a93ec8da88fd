#pragma once
#include <fcntl.h>

#include <cerrno>

namespace pisko {

// Whole-file fcntl locks of the open file (not of the process), so that no
// other descriptor's close drops them and every Pisko process sees them: a
// save holds a write lock on the file it replaces or writes in place, and on
// each name of its own until it is gone; a load holds a read lock.
enum class Lock { held, busy, unsupported };

inline Lock lock_whole(int fd, short type, bool wait) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &l) == 0) return Lock::held;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EACCES) return Lock::busy;
        // A file system without locks (some network and FUSE ones, the page's).
        return Lock::unsupported;
    }
}

}  // namespace pisko
