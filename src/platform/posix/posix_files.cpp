#include "platform/posix/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pisko {

namespace {

// A descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now, so that the close can be checked.
    FileResult close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? FileResult{} : FileResult{errno};
    }

private:
    int fd_;
};

// Writes all of data at the offset, whatever the descriptor's position.
FileResult write_all_at(int fd, const char* data, std::size_t size, off_t at) {
    for (std::size_t done = 0; done < size;) {
        ssize_t n = ::pwrite(fd, data + done, size - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {errno};
        if (n == 0) return {EIO};
        done += static_cast<std::size_t>(n);
    }
    return {};
}

FileResult write_all(int fd, std::string_view contents) { return write_all_at(fd, contents.data(), contents.size(), 0); }

// Hands the descriptor's bytes from its start to take(piece, offset) piece by
// piece, whatever the descriptor's position; stops at the first failure.
template <class Take>
FileResult read_all_at(int fd, Take&& take) {
    char buffer[65536];
    for (off_t at = 0;;) {
        ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {errno};
        if (n == 0) return {};
        if (FileResult r = take(std::string_view(buffer, static_cast<std::size_t>(n)), at); !r.ok()) return r;
        at += n;
    }
}

// Data that has reached the disk; a file system that cannot sync has nothing to wait for.
FileResult sync(int fd) {
    if (::fsync(fd) != 0 && errno != EINVAL) return {errno};
    return {};
}

// A typed name may only name a file: a directory, pipe, terminal or other
// device is refused as an ordinary failure to open.
FileResult check_regular(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {errno};
    if (S_ISDIR(st.st_mode)) return {EISDIR};
    if (!S_ISREG(st.st_mode)) return {EINVAL};
    return {};
}

FileResult read_at(int dir, const std::string& name, const FileSink& take) {
    // Without blocking, so a named pipe cannot hang the open.
    Fd fd(::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return {errno};
    if (FileResult kind = check_regular(fd.get()); !kind.ok()) return kind;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {errno};
        if (n == 0 || !take(std::string_view(buffer, static_cast<std::size_t>(n)))) break;
    }
    return {};
}

// A name in the directory that the browser never lists (it hides dot-names)
// and that nothing else uses.
std::string temporary_name(const char* suffix = ".tmp") {
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        auto seed = static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(bytes));
        for (auto& b : bytes) b = static_cast<unsigned char>(seed = seed * 1103515245u + 12345u);
    }
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = ".pisko-";
    for (unsigned char b : bytes) name += digits[b % 36];
    return name + suffix;
}

// The new file under construction: unnamed where the file system allows it, so
// that an interrupted save leaves nothing behind; else under a temporary name.
struct NewFile {
    Fd fd;
    std::string name;  // empty while the file has no name
};

FileResult create_new_file(int dir, NewFile& file) {
    int fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        file.fd.reset(fd);
        return {};
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) return {errno};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporary_name();
        fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            file.fd.reset(fd);
            file.name = name;
            return {};
        }
        if (errno != EEXIST) return {errno};
    }
    return {EEXIST};
}

// Links the unnamed file under the first free one of the temporary names and
// renames that over name: the errno value of a failure, else 0. Only system
// calls, so that it may run in a child process.
int link_and_rename(int dir, int fd, const char* proc, const std::vector<std::string>& temporary, const char* name) {
    for (const std::string& t : temporary) {
        int linked = ::linkat(fd, "", dir, t.c_str(), AT_EMPTY_PATH);
        if (linked != 0 && errno != EEXIST) linked = ::linkat(AT_FDCWD, proc, dir, t.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        if (::renameat(dir, t.c_str(), dir, name) == 0) return 0;
        int e = errno;
        ::unlinkat(dir, t.c_str(), 0);
        return e;
    }
    return EEXIST;
}

// Puts the unnamed file under name. There is no call that links a file over
// an existing name, so for a moment the file has a temporary name; the link
// and the rename run in a child process with every signal blocked, so that
// Pisko killed at that moment leaves no temporary name behind: the child
// finishes the rename.
FileResult put_unnamed_in_place(int dir, const NewFile& file, const std::string& name) {
    const std::string proc = "/proc/self/fd/" + std::to_string(file.fd.get());
    std::vector<std::string> temporary;
    for (int i = 0; i < 8; ++i) temporary.push_back(temporary_name());
    sigset_t all, before;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    pid_t child = ::fork();
    if (child == 0) ::_exit(link_and_rename(dir, file.fd.get(), proc.c_str(), temporary, name.c_str()));
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (child < 0) return {link_and_rename(dir, file.fd.get(), proc.c_str(), temporary, name.c_str())};
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno == EINTR) continue;
        // The status is lost (children reaped elsewhere): the name tells.
        struct stat ours {}, there {};
        bool placed = ::fstat(file.fd.get(), &ours) == 0 && ::fstatat(dir, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                      ours.st_ino == there.st_ino && ours.st_dev == there.st_dev;
        return {placed ? 0 : EIO};
    }
    if (!WIFEXITED(status)) return {EIO};
    return {WEXITSTATUS(status)};
}

// A directory to reach names through; one that may be searched but not read
// still takes names.
int open_directory_at(int at, const char* path) {
    int fd = ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::openat(at, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

int open_directory(const char* path) { return open_directory_at(AT_FDCWD, path); }

// The file a save writes: the named one, or the file a symlink there names,
// as an editor follows it, so that a link kept by a dotfile manager stays a
// link and its target gets the text.
struct Target {
    Fd opened;            // a directory that a link led to, once there is one
    int dir = -1;         // the directory the file is in
    std::string name;     // its name there
    bool exists = false;  // a regular file stands there; st describes it
    struct stat st {};
};

// The kernel gives up on the same number of links in a row.
constexpr int kMostLinks = 40;

// A link in a sticky directory that anyone may write to is followed only when
// it belongs to the user or to the directory's owner, as the kernel's
// protected_symlinks rule has it: a link planted in a shared directory by
// someone else must not send a save elsewhere.
bool may_follow(int dir, const struct stat& link) {
    struct stat d {};
    if (::fstat(dir, &d) != 0) return false;
    if ((d.st_mode & S_ISVTX) == 0 || (d.st_mode & S_IWOTH) == 0) return true;
    return link.st_uid == ::geteuid() || link.st_uid == d.st_uid;
}

FileResult read_link(int dir, const std::string& name, std::string& aim) {
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t n = ::readlinkat(dir, name.c_str(), buffer.data(), buffer.size());
    if (n < 0) return {errno};
    if (static_cast<std::size_t>(n) >= buffer.size()) return {ENAMETOOLONG};
    aim.assign(buffer.data(), static_cast<std::size_t>(n));
    return {};
}

FileResult find_target(int dir, const std::string& name, Target& t) {
    t.dir = dir;
    t.name = name;
    for (int links = 0;; ++links) {
        if (t.name.empty() || t.name == "." || t.name == "..") return {EISDIR};
        if (::fstatat(t.dir, t.name.c_str(), &t.st, AT_SYMLINK_NOFOLLOW) != 0) {
            // A dangling link into a directory that exists creates its file, as
            // a shell's redirection does.
            if (errno == ENOENT) return {};
            return {errno};
        }
        if (!S_ISLNK(t.st.st_mode)) break;
        if (links == kMostLinks) return {ELOOP};
        if (!may_follow(t.dir, t.st)) return {EACCES};
        std::string aim;
        if (FileResult read = read_link(t.dir, t.name, aim); !read.ok()) return read;
        if (aim.empty()) return {ENOENT};
        // A link ending in a slash can only name a directory.
        if (aim.back() == '/') return {EISDIR};
        std::size_t slash = aim.rfind('/');
        if (slash == std::string::npos) {
            t.name = aim;
            continue;
        }
        const std::string where = slash == 0 ? "/" : aim.substr(0, slash);
        int fd = open_directory_at(t.dir, where.c_str());
        if (fd < 0) return {errno};
        t.opened.reset(fd);
        t.dir = fd;
        t.name = aim.substr(slash + 1);
    }
    if (S_ISDIR(t.st.st_mode)) return {EISDIR};
    // A pipe or a device is no message file.
    if (!S_ISREG(t.st.st_mode)) return {EINVAL};
    t.exists = true;
    return {};
}

// The mode of the new file: the old regular file's read and write bits, and
// always the owner's, so what was saved can be read back; execute, setuid,
// setgid and sticky bits never carry over. Without a regular file to follow,
// the umask has already decided.
FileResult set_mode(int fd, const struct stat* old) {
    if (old == nullptr) return {};
    if (::fchmod(fd, (old->st_mode & 0666) | 0600) != 0) return {errno};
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

// The replace proper: a new file, complete and synced, renamed over the name.
// keep_in_place is set, and nothing done, where the old file's owner and
// group could not be kept or the directory takes no new file.
FileResult replace_with_new(int dir, const std::string& name, const struct stat* old, std::string_view contents,
                            bool& keep_in_place) {
    NewFile file;
    FileResult result = create_new_file(dir, file);
    if (!result.ok()) {
        keep_in_place = (result.error == EACCES || result.error == EPERM) && old != nullptr;
        return result;
    }
    if (old != nullptr && !take_owner(file.fd.get(), *old)) {
        keep_in_place = true;
        if (!file.name.empty()) ::unlinkat(dir, file.name.c_str(), 0);
        return {EPERM};
    }
    result = set_mode(file.fd.get(), old);
    if (result.ok()) result = write_all(file.fd.get(), contents);
    if (result.ok()) result = sync(file.fd.get());
    if (file.name.empty()) {
        // The unnamed file needs its descriptor to be linked; once fsync has
        // succeeded, its close can lose nothing.
        if (result.ok()) result = put_unnamed_in_place(dir, file, name);
        if (!result.ok()) return result;
    } else {
        if (result.ok()) result = file.fd.close();
        if (result.ok() && ::renameat(dir, file.name.c_str(), dir, name.c_str()) != 0) result = {errno};
        if (!result.ok()) {
            ::unlinkat(dir, file.name.c_str(), 0);
            return result;
        }
    }
    // The rename itself reaches the disk with the directory.
    ::fsync(dir);
    return {};
}

// Copies everything from the start of one descriptor to the start of
// another, cuts the copy to length there and syncs it.
FileResult copy_whole(int from, int to) {
    off_t length = 0;
    FileResult copied = read_all_at(from, [&](std::string_view piece, off_t at) {
        length = at + static_cast<off_t>(piece.size());
        return write_all_at(to, piece.data(), piece.size(), at);
    });
    if (!copied.ok()) return copied;
    if (::ftruncate(to, length) != 0) return {errno};
    return sync(to);
}

// The old text while a file is written where it stands: a hidden file beside
// it, which a kill part way leaves behind with the old text in it, or, where
// the directory takes no new file, a copy in memory.
class Backup {
public:
    explicit Backup(int dir) : dir_(dir) {}
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;

    FileResult take(int file) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = temporary_name(".bak");
            int fd = ::openat(dir_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0 && (errno == EACCES || errno == EPERM)) return take_in_memory(file);
            if (fd < 0) return {errno};
            fd_.reset(fd);
            name_ = name;
            // A copy left behind by a kill belongs to the file's owner, who
            // can read it; where that cannot be given it stays the saver's.
            struct stat st {};
            if (::fstat(file, &st) == 0) (void)::fchown(fd, st.st_uid, st.st_gid);
            FileResult copied = copy_whole(file, fd);
            if (!copied.ok()) remove();
            if (copied.ok()) ::fsync(dir_);
            return copied;
        }
        return {EEXIST};
    }
    // Puts the old text back; true when it is whole again.
    bool put_back(int file) {
        if (fd_.get() >= 0) return copy_whole(fd_.get(), file).ok();
        return write_all_at(file, bytes_.data(), bytes_.size(), 0).ok() &&
               ::ftruncate(file, static_cast<off_t>(bytes_.size())) == 0 && sync(file).ok();
    }
    void remove() {
        if (name_.empty()) return;
        ::unlinkat(dir_, name_.c_str(), 0);
        name_.clear();
    }

private:
    FileResult take_in_memory(int file) {
        struct stat st {};
        if (::fstat(file, &st) != 0) return {errno};
        try {
            bytes_.reserve(static_cast<std::size_t>(st.st_size));
        } catch (const std::exception&) {
            return {ENOMEM};
        }
        return read_all_at(file, [this](std::string_view piece, off_t) {
            bytes_.append(piece);
            return FileResult{};
        });
    }

    int dir_;
    Fd fd_;
    std::string name_;
    std::string bytes_;
};

// Writes the file where it stands, so that every hard link to it sees the new
// text and its owner, group and mode stay: the old text is copied aside
// first and put back if the writing fails, and the copy is removed once the
// new text is on disk. A file the user may write but not read cannot be
// copied; it is written without a copy.
FileResult write_in_place(int dir, const std::string& name, std::string_view contents) {
    Fd fd(::openat(dir, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    const bool readable = fd.get() >= 0;
    if (!readable && errno == EACCES) fd.reset(::openat(dir, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return {errno};
    FileResult result = check_regular(fd.get());
    if (!result.ok()) return result;
    Backup backup(dir);
    if (readable) {
        if (result = backup.take(fd.get()); !result.ok()) return result;
    }
    result = write_all(fd.get(), contents);
    if (result.ok() && ::ftruncate(fd.get(), static_cast<off_t>(contents.size())) != 0) result = {errno};
    if (result.ok()) result = sync(fd.get());
    if (!result.ok()) {
        // Where the old text cannot be put back whole, its copy stays beside it.
        if (readable && backup.put_back(fd.get())) backup.remove();
        return result;
    }
    // The new text is on disk; a close that fails still counts, and the copy stays.
    if (result = fd.close(); result.ok()) backup.remove();
    return result;
}

// Replaces the file, or writes it in place where a new file would lose
// something: its owner or group, the other names of a hard-linked file, or a
// directory that takes no new file.
FileResult replace_at(int dir, const std::string& name, std::string_view contents) {
    Target target;
    if (FileResult found = find_target(dir, name, target); !found.ok()) return found;
    if (target.exists) {
        // A file the user may not write (read-only, or another's) is refused,
        // not replaced under them.
        if (::faccessat(target.dir, target.name.c_str(), W_OK, AT_EACCESS) != 0) return {errno};
        if (target.st.st_nlink > 1) return write_in_place(target.dir, target.name, contents);
    }
    bool keep_in_place = false;
    FileResult result =
        replace_with_new(target.dir, target.name, target.exists ? &target.st : nullptr, contents, keep_in_place);
    if (keep_in_place) return write_in_place(target.dir, target.name, contents);
    return result;
}

// The directory of a path, opened, and the last name in it.
struct Place {
    Fd dir;
    std::string name;
};

FileResult open_place(const std::string& path, Place& place) {
    if (path.empty()) return {ENOENT};
    std::size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    place.name = slash == std::string::npos ? path : path.substr(slash + 1);
    int fd = open_directory(dir.c_str());
    if (fd < 0) return {errno};
    place.dir.reset(fd);
    return {};
}

}  // namespace

void open_missing_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is this one: the ones below are open by now.
        int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

PosixFiles::~PosixFiles() {
    if (start_dir_ >= 0) ::close(start_dir_);
}

FileResult PosixFiles::read_file_start(const std::string& path, const FileSink& take) {
    return read_at(AT_FDCWD, path, take);
}

FileResult PosixFiles::replace_file(const std::string& path, std::string_view contents) {
    Place place;
    if (FileResult opened = open_place(path, place); !opened.ok()) return opened;
    return replace_at(place.dir.get(), place.name, contents);
}

std::string PosixFiles::current_dir() {
    // Without a length limit: a directory deeper than PATH_MAX still has a name.
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    if (cwd != nullptr && cwd.get()[0] == '/') return cwd.get();
    // A directory removed while it is current has no path any more; the kernel
    // still names it, marked " (deleted)", which says more than the root would.
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/cwd", buffer, sizeof buffer - 1);
    if (n > 0 && buffer[0] == '/') return std::string(buffer, static_cast<std::size_t>(n));
    return {};
}

FileResult PosixFiles::change_dir(const std::string& path) {
    if (::chdir(path.c_str()) != 0) return {errno};
    return {};
}

FileResult PosixFiles::hold_start_dir() {
    int fd = open_directory(".");
    if (fd < 0) return {errno};
    if (start_dir_ >= 0) ::close(start_dir_);
    start_dir_ = fd;
    return {};
}

FileResult PosixFiles::read_start_file(const std::string& name, const FileSink& take) {
    if (start_dir_ < 0) return {EBADF};
    return read_at(start_dir_, name, take);
}

FileResult PosixFiles::replace_start_file(const std::string& name, std::string_view contents) {
    if (start_dir_ < 0) return {EBADF};
    return replace_at(start_dir_, name, contents);
}

FileResult PosixFiles::change_to_start_dir() {
    if (start_dir_ < 0) return {EBADF};
    if (::fchdir(start_dir_) != 0) return {errno};
    return {};
}

FileResult PosixFiles::list_dir(std::vector<DirEntry>& entries) {
    DIR* dir = ::opendir(".");
    if (dir == nullptr) return {errno};
    std::vector<DirEntry> found;
    bool saw_dot = false, saw_dotdot = false;
    DirEntry dot, dotdot;
    for (;;) {
        // stat and access below set errno on their own failures: only readdir's counts.
        errno = 0;
        dirent* d = ::readdir(dir);
        if (d == nullptr) break;
        std::string name = d->d_name;
        // Hidden names are not listed, so they are not looked at either.
        if (name[0] == '.' && name != "." && name != "..") continue;
        struct stat st {};
        if (::stat(name.c_str(), &st) != 0) continue;
        // A directory carries the directory attribute alone, whoever may write
        // to it; only a file the user cannot write is read-only.
        const bool is_dir = S_ISDIR(st.st_mode);
        DirEntry e{name, is_dir, is_dir || ::access(name.c_str(), W_OK) == 0,
                   static_cast<std::uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF))};
        if (e.is_directory) e.size = 0;
        if (name == ".") {
            dot = e;
            saw_dot = true;
        } else if (name == "..") {
            dotdot = e;
            saw_dotdot = true;
        } else {
            found.push_back(std::move(e));
        }
    }
    int e = errno;
    ::closedir(dir);
    if (e != 0) return {e};
    std::sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    entries.clear();
    if (saw_dot) entries.push_back(dot);
    if (saw_dotdot) entries.push_back(dotdot);
    for (auto& f : found) entries.push_back(std::move(f));
    return {};
}

}  // namespace pisko
