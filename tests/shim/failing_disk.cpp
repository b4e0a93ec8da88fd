// A disk that fails on demand, for the end-to-end tests, loaded into Pisko
// with LD_PRELOAD: a directory whose last name is PISKO_FAILING_NAME cannot
// be listed, and a file of that name cannot be read, both with EIO, as a
// disk with a bad sector would answer.
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool fails(int fd) {
    const char* name = std::getenv("PISKO_FAILING_NAME");
    if (name == nullptr || *name == '\0' || fd < 0) return false;
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    const char* last = std::strrchr(path, '/');
    return last != nullptr && std::strcmp(last + 1, name) == 0;
}

template <class F>
F real(const char* symbol) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, symbol));
}

}  // namespace

extern "C" {

dirent* readdir(DIR* d) {
    static auto next = real<dirent* (*)(DIR*)>("readdir");
    if (fails(::dirfd(d))) {
        errno = EIO;
        return nullptr;
    }
    return next(d);
}

dirent64* readdir64(DIR* d) {
    static auto next = real<dirent64* (*)(DIR*)>("readdir64");
    if (fails(::dirfd(d))) {
        errno = EIO;
        return nullptr;
    }
    return next(d);
}

ssize_t read(int fd, void* buffer, size_t size) {
    static auto next = real<ssize_t (*)(int, void*, size_t)>("read");
    if (fails(fd)) {
        errno = EIO;
        return -1;
    }
    return next(fd, buffer, size);
}

}  // extern "C"
