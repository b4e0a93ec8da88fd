#include "platform/posix/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace pisko {

namespace {

FileResult write_all_and_close(int fd, std::string_view contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int e = n < 0 ? errno : EIO;
            ::close(fd);
            return {e};
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return {errno};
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

}  // namespace

FileResult PosixFiles::read_file(const std::string& path, std::string& contents) {
    contents.clear();
    return read_file_start(path, [&contents](std::string_view piece) {
        contents.append(piece);
        return true;
    });
}

FileResult PosixFiles::read_file_start(const std::string& path, const std::function<bool(std::string_view)>& take) {
    // Without blocking, so a named pipe cannot hang the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {errno};
    if (FileResult kind = check_regular(fd); !kind.ok()) {
        ::close(fd);
        return kind;
    }
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            ::close(fd);
            return {e};
        }
        if (n == 0 || !take(std::string_view(buffer, static_cast<std::size_t>(n)))) break;
    }
    ::close(fd);
    return {};
}

FileResult PosixFiles::write_file(const std::string& path, std::string_view contents) {
    // A pipe without a reader would fail the open as if a device were missing:
    // refuse what is not a regular file before opening it.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return {S_ISDIR(existing.st_mode) ? EISDIR : EINVAL};
    // Truncated only once it is known to be a regular file.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return {errno};
    FileResult kind = check_regular(fd);
    if (kind.ok() && ::ftruncate(fd, 0) != 0) kind = {errno};
    if (!kind.ok()) {
        ::close(fd);
        return kind;
    }
    return write_all_and_close(fd, contents);
}

FileResult PosixFiles::replace_file(const std::string& path, std::string_view contents) {
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return {errno};
    // Keep the permissions a newly created file would get.
    mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~mask));
    FileResult written = write_all_and_close(fd, contents);
    if (written.ok() && ::rename(temp.c_str(), path.c_str()) != 0) written = {errno};
    if (!written.ok()) ::unlink(temp.c_str());
    return written;
}

std::string PosixFiles::current_dir() {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) != nullptr) return buffer;
    // A directory removed while it is current has no path any more; the kernel
    // still names it, marked " (deleted)", which says more than the root would.
    ssize_t n = ::readlink("/proc/self/cwd", buffer, sizeof buffer - 1);
    if (n > 0 && buffer[0] == '/') return std::string(buffer, static_cast<std::size_t>(n));
    return "/";
}

FileResult PosixFiles::change_dir(const std::string& path) {
    if (::chdir(path.c_str()) != 0) return {errno};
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
        } else if (name[0] != '.') {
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
