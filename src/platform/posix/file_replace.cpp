#include "platform/posix/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/posix/file_attributes.h"
#include "platform/posix/file_locks.h"
#include "platform/posix/leftovers.h"
#include "platform/posix_io/safe_open.h"

namespace pisko {

namespace {

constexpr FileResult kDevice{ENODEV, true};

// The file being replaced: open, locked, and still under its name.
struct OldFile {
    Fd fd;
    bool readable = false;
    struct stat st {};
};

// The new file under construction: unnamed where the file system allows it,
// else under a name of Pisko's; locked either way, so that a start meanwhile
// leaves its name alone.
struct NewFile {
    Fd fd;
    std::string name;  // empty while the file has no name
    int dir = -1;
    ~NewFile() {
        if (!name.empty()) ::unlinkat(dir, name.c_str(), 0);
    }
};

FileResult create_new_file(int dir, mode_t mode, NewFile& file) {
    file.dir = dir;
    file.fd.reset(::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (file.fd.open()) {
        lock_whole(file.fd.get(), F_WRLCK, false);
        return {};
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) return {errno};
    return create_own_name(dir, kNewTextSuffix, O_WRONLY, mode, file.fd, file.name);
}

// Puts the new file under name. There is no call that links a file over an
// existing name, so an unnamed file gets a name of Pisko's first; a kill
// between the two leaves that name, which the next start or save removes.
FileResult put_in_place(NewFile& file, const std::string& name) {
    if (file.name.empty()) {
        const std::string proc = "/proc/self/fd/" + std::to_string(file.fd.get());
        for (int attempt = 0; attempt < 100 && file.name.empty(); ++attempt) {
            const std::string candidate = own_name(kNewTextSuffix);
            int linked = ::linkat(file.fd.get(), "", file.dir, candidate.c_str(), AT_EMPTY_PATH);
            if (linked != 0 && errno != EEXIST)
                linked = ::linkat(AT_FDCWD, proc.c_str(), file.dir, candidate.c_str(), AT_SYMLINK_FOLLOW);
            if (linked == 0) file.name = candidate;
            else if (errno != EEXIST) return {errno};
        }
        if (file.name.empty()) return {EEXIST};
    }
    if (::renameat(file.dir, file.name.c_str(), file.dir, name.c_str()) != 0) return {errno};
    file.name.clear();
    return {};
}

// The new file gets the old one's owner and group; false when the user may
// not give them (another user's file, a group the user is not in).
bool take_owner(int fd, const struct stat& old) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if (st.st_uid == old.st_uid && st.st_gid == old.st_gid) return true;
    return ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

// The mode of the new file: the old regular file's read and write bits, and
// always the owner's, so what was saved can be read back; execute, setuid,
// setgid and sticky bits never carry over. On a file with an ACL the group
// bits are its mask, which this keeps; the ACL's own entries stay as carried.
FileResult set_mode(int fd, const struct stat& old) {
    if (::fchmod(fd, (old.st_mode & 0666) | 0600) != 0) return {errno};
    return {};
}

// The replace proper: a new file, complete and synced, renamed over the
// name. keep_in_place is set, and nothing done, where the new file could not
// have everything the old one has: its owner and group, its extended
// attributes, or the directory takes no new file.
FileResult replace_with_new(int dir, const std::string& name, const OldFile* old, std::string_view contents,
                            bool& keep_in_place) {
    NewFile file;
    FileResult result = create_new_file(dir, old != nullptr ? 0600 : 0666, file);
    if (!result.ok()) {
        keep_in_place = (result.error == EACCES || result.error == EPERM) && old != nullptr;
        return result;
    }
    if (old != nullptr) {
        if (!take_owner(file.fd.get(), old->st) || !carry_attributes(old->fd.get(), file.fd.get()).ok()) {
            keep_in_place = true;
            return {EPERM};
        }
        result = set_mode(file.fd.get(), old->st);
    }
    if (result.ok()) result = write_all_at(file.fd.get(), contents, 0);
    if (result.ok()) result = sync(file.fd.get());
    if (result.ok()) result = put_in_place(file, name);
    if (!result.ok()) return result;
    // The rename itself reaches the disk with the directory.
    sync_dir(dir);
    // Once fsync has succeeded, the close of the new file can lose nothing.
    return {};
}

// Writes the file where it stands, so that every hard link to it sees the
// new text and its owner, group, mode and attributes stay: the old text is
// recorded first and put back if the writing fails, and the record removed
// once the new text is on disk. A file whose old text cannot be read cannot
// be recorded, and a kill could leave neither text: it is refused.
FileResult write_in_place(int dir, const std::string& name, OldFile& old, std::string_view contents) {
    if (!old.readable) return {EACCES};
    OldTextRecord record;
    if (FileResult kept = record.keep(dir, name, old.fd.get(), old.st, contents); !kept.ok()) return kept;
    FileResult result = write_all_at(old.fd.get(), contents, 0);
    if (result.ok() && ::ftruncate(old.fd.get(), static_cast<off_t>(contents.size())) != 0) result = {errno};
    if (result.ok()) result = sync(old.fd.get());
    if (!result.ok()) {
        // Where the old text cannot be put back whole, its record stays.
        if (record.put_back(old.fd.get())) record.remove();
        return result;
    }
    // The new text is on disk; a close that fails still counts, and the record stays.
    if (result = old.fd.close(); result.ok()) record.remove();
    return result;
}

// Opens the file that stands at the target for writing, locks it and checks
// that the name still leads to it. false: the name changed meanwhile.
bool open_old(const WriteTarget& t, OldFile& old, FileResult& result) {
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    old.fd.reset(::openat(t.dir.get(), t.name.c_str(), O_RDWR | flags));
    old.readable = old.fd.open();
    if (!old.readable && errno == EACCES) old.fd.reset(::openat(t.dir.get(), t.name.c_str(), O_WRONLY | flags));
    if (!old.fd.open()) {
        if (errno == ELOOP || errno == ENOENT) return false;
        result = {errno};
        return true;
    }
    if (::fstat(old.fd.get(), &old.st) != 0) {
        result = {errno};
        return true;
    }
    if (!S_ISREG(old.st.st_mode)) {
        result = kDevice;
        return true;
    }
    if (result = may_write_existing(t.dir.get(), old.st); !result.ok()) return true;
    // Another save of the file goes first; it may have put a new file there.
    lock_whole(old.fd.get(), F_WRLCK, true);
    struct stat there {};
    if (::fstatat(t.dir.get(), t.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || there.st_dev != old.st.st_dev ||
        there.st_ino != old.st.st_ino)
        return false;
    if (::fstat(old.fd.get(), &old.st) != 0) result = {errno};
    return true;
}

}  // namespace

FileResult replace_at(int at, const std::string& path, std::string_view contents) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        WriteTarget t;
        if (FileResult found = find_write_target(at, path, t); !found.ok()) return found;
        const Fd turn = lock_directory(t.dir.get());
        bool keep_in_place = false;
        if (!t.exists) {
            tidy_leftovers(t.dir.get());
            return replace_with_new(t.dir.get(), t.name, nullptr, contents, keep_in_place);
        }
        if (S_ISDIR(t.st.st_mode)) return {EISDIR};
        if (!S_ISREG(t.st.st_mode)) return kDevice;
        // A file named through /proc has no directory to be replaced in.
        if (t.kernel_link) return {EACCES};
        if (FileResult allowed = may_write_existing(t.dir.get(), t.st); !allowed.ok()) return allowed;
        OldFile old;
        FileResult opened;
        if (!open_old(t, old, opened)) continue;
        if (!opened.ok()) return opened;
        const HeldFile held{old.fd.get(), old.st.st_dev, old.st.st_ino};
        tidy_leftovers(t.dir.get(), &held);
        if (old.st.st_nlink > 1) return write_in_place(t.dir.get(), t.name, old, contents);
        FileResult result = replace_with_new(t.dir.get(), t.name, &old, contents, keep_in_place);
        if (keep_in_place) return write_in_place(t.dir.get(), t.name, old, contents);
        return result;
    }
    // The name kept changing under the save.
    return {EBUSY};
}

}  // namespace pisko
