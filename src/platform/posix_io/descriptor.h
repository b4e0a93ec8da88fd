#pragma once
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string_view>

#include "devices/file_system.h"

namespace pisko {

// A descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now, so that the close can be checked.
    FileResult close() {
        int fd = release();
        return ::close(fd) == 0 ? FileResult{} : FileResult{errno};
    }

private:
    int fd_;
};

// Writes all of data at the offset, whatever the descriptor's position.
inline FileResult write_all_at(int fd, const char* data, std::size_t size, off_t at) {
    for (std::size_t done = 0; done < size;) {
        ssize_t n = ::pwrite(fd, data + done, size - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {errno};
        if (n == 0) return {EIO};
        done += static_cast<std::size_t>(n);
    }
    return {};
}

inline FileResult write_all_at(int fd, std::string_view data, off_t at) {
    return write_all_at(fd, data.data(), data.size(), at);
}

// Writes all of data at the descriptor's position, so a pipe takes it too.
inline FileResult write_all(int fd, std::string_view data) {
    for (std::size_t done = 0; done < data.size();) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {errno};
        if (n == 0) return {EIO};
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// Hands the bytes of [from, from + length) to take(piece, offset) piece by
// piece, whatever the descriptor's position; stops at the end of the file, at
// the first failure, or at a failure take returns.
template <class Take>
FileResult read_range(int fd, off_t from, off_t length, Take&& take) {
    char buffer[65536];
    for (off_t at = from; at < from + length;) {
        const auto want = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(sizeof buffer), from + length - at));
        ssize_t n = ::pread(fd, buffer, want, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {errno};
        if (n == 0) return {};
        if (FileResult r = take(std::string_view(buffer, static_cast<std::size_t>(n)), at); !r.ok()) return r;
        at += n;
    }
    return {};
}

// The whole file from its start.
template <class Take>
FileResult read_all_at(int fd, Take&& take) {
    return read_range(fd, 0, static_cast<off_t>(~0ull >> 2), static_cast<Take&&>(take));
}

// A directory's names on disk, through a descriptor that may only reach names.
inline void sync_dir(int dir) {
    Fd readable(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable.open()) ::fsync(readable.get());
}

// Data that has reached the disk; a file system that cannot sync has nothing to wait for.
inline FileResult sync(int fd) {
    if (::fsync(fd) != 0 && errno != EINVAL) return {errno};
    return {};
}

}  // namespace pisko
