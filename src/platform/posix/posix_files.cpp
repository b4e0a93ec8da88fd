#include "platform/posix/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/file_locks.h"
#include "platform/posix/file_replace.h"
#include "platform/posix/leftovers.h"
#include "platform/posix_io/descriptor.h"

namespace pisko {

namespace {

// Reads the file at the path, relative to the directory at. What killed
// saves left in its directory is put right first, and a read lock waits for
// a save of it in another Pisko, so the text read is one save's, whole.
FileResult read_at(int at, const std::string& path, const FileSink& take) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (Fd folder(::openat(at, dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)); folder.open())
        tidy_leftovers(folder.get());
    // A directory is no file; a device or a pipe is not even opened.
    struct stat st {};
    if (::fstatat(at, path.c_str(), &st, 0) != 0) return {errno};
    if (S_ISDIR(st.st_mode)) return {EISDIR};
    if (!S_ISREG(st.st_mode)) return {ENODEV, true};
    Fd fd(::openat(at, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.open()) return {errno};
    if (::fstat(fd.get(), &st) != 0) return {errno};
    if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? FileResult{EISDIR} : FileResult{ENODEV, true};
    lock_whole(fd.get(), F_RDLCK, true);
    // Large pieces: a pisko.cfg of any length is read through in good time.
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {errno};
        if (n == 0 || !take(std::string_view(buffer, static_cast<std::size_t>(n)))) break;
    }
    return {};
}

// A directory to reach names through; one that may be searched but not read
// still takes names.
int open_directory(const char* path) {
    int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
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
    return replace_at(AT_FDCWD, path, contents);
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
    // A start puts right what a killed save left here.
    tidy_leftovers(start_dir_);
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
