#pragma once
#include <sys/stat.h>

#include <string>

#include "platform/posix_io/descriptor.h"

namespace pisko {

// Where a path leads for writing. Pisko walks every component itself, so the
// rules below hold for each of them and the kernel never follows a link on
// its own: a symlink in a sticky directory that anyone may write to is
// followed only when it belongs to the user or to the directory's owner (as
// the kernel's protected_symlinks has it), whether it names the file or a
// directory on the way; a link leads on to the file or directory it names, as
// editors follow it; more than 40 links in a row are a loop. A link of
// /proc's names an open file or a process, not a path: the kernel follows it.
struct WriteTarget {
    Fd dir;                    // the directory the name is in
    std::string name;          // the last name, in that directory
    bool exists = false;       // something stands there (never a symlink): st describes it
    bool kernel_link = false;  // name is a link of /proc's; st describes what it names
    struct stat st {};
};
// at: the directory a relative path starts from (AT_FDCWD for the current one).
FileResult find_write_target(int at, const std::string& path, WriteTarget& target);

// Whether something that stands at a name may be written: a directory never;
// a regular file without any write bit is read-only for everyone, root too;
// in a sticky directory that anyone may write to, a file or a pipe that
// belongs neither to the user nor to the directory's owner is not written
// into (the kernel's protected_regular and protected_fifos), since it could
// have been planted there to catch what is written.
FileResult may_write_existing(int dir, const struct stat& st);

// The one open of a file Pisko writes as a stream (the sound export):
// created, or emptied when it is a regular file, by the rules above; a device
// or a pipe is opened as it is, without waiting for a reader (a pipe nobody
// reads fails with ENXIO), and is then written as usual.
FileResult open_for_writing(const std::string& path, Fd& fd);

}  // namespace pisko
