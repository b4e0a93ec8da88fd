#pragma once
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/posix_io/descriptor.h"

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

// Saves in one directory take turns: each holds this lock on the directory
// while it puts a text under a name there, so two saves of one file never
// race for its name (the file's own lock cannot serve: a rename replaces the
// file). A directory takes no fcntl write lock, so this is flock's; where
// the directory cannot be read or locked, the file's lock alone serves.
inline Fd lock_directory(int dir) {
    Fd readable(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    while (readable.open() && ::flock(readable.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
    return readable;
}

}  // namespace pisko
