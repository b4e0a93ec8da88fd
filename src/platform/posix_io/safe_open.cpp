/*
 * Resolves a path by hand to a directory and a last name, then opens that name for writing. The
 * walk holds an O_PATH descriptor on the directory reached so far and a queue of names still to
 * visit; a link's target goes to the front of that queue. The open is relative to the directory
 * the walk ends in, and the opened descriptor is checked again before a regular file is emptied.
 */
#include "platform/posix_io/safe_open.h"

#include <fcntl.h>
#include <sys/vfs.h>

#include <climits>
#include <deque>
#include <vector>

namespace pisko {

namespace {

// The kernel gives up on the same number of links in a row.
constexpr int kMostLinks = 40;
constexpr long kProcMagic = 0x9fa0;

bool shared_sticky(const struct stat& dir) { return (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0; }

// Someone other than the user and the directory's owner put it there.
bool planted(int dir, const struct stat& st) {
    struct stat d {};
    // A directory that cannot be examined counts as planted, so the failure refuses access.
    if (::fstat(dir, &d) != 0) return true;
    return shared_sticky(d) && st.st_uid != ::geteuid() && st.st_uid != d.st_uid;
}

bool on_proc(int dir) {
    struct statfs fs {};
    // A failed fstatfs counts as not /proc, which leaves the link to the stricter planted() check.
    return ::fstatfs(dir, &fs) == 0 && static_cast<long>(fs.f_type) == kProcMagic;
}

FileResult read_link(int link, std::string& aim) {
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t n = ::readlinkat(link, "", buffer.data(), buffer.size());
    if (n < 0) return {errno};
    // readlinkat cuts a long target without an error, so a completely filled buffer is taken as
    // too long.
    if (static_cast<std::size_t>(n) >= buffer.size()) return {ENAMETOOLONG};
    aim.assign(buffer.data(), static_cast<std::size_t>(n));
    return {};
}

// The components of a path, in order; a path ending in "/" ends in an empty
// one, which can only be a directory.
void push_components(const std::string& path, std::deque<std::string>& todo) {
    std::deque<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        std::size_t slash = path.find('/', from);
        // "/a/b/" gives "", "a", "b", "": the walk skips the first empty part and rejects the last
        // as a directory.
        parts.push_back(path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    // Goes ahead of what is left: with "z" still queued, a link to "x/y" leaves x, y, z.
    todo.insert(todo.begin(), parts.begin(), parts.end());
}

int open_root() { return ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC); }

}  // namespace

FileResult find_write_target(int at, const std::string& path, WriteTarget& t) {
    if (path.empty()) return {ENOENT};
    Fd cur(path[0] == '/' ? open_root() : ::openat(at, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!cur.open()) return {errno};
    std::deque<std::string> todo;
    push_components(path, todo);
    for (int links = 0; !todo.empty();) {
        const std::string c = todo.front();
        todo.pop_front();
        const bool last = todo.empty();
        if (c.empty() || c == ".") {
            if (last) return {EISDIR};
            continue;
        }
        if (last && c == "..") return {EISDIR};
        // With O_PATH and O_NOFOLLOW a symlink is opened itself, so the type check, the owner
        // check and read_link all concern the same link.
        Fd next(::openat(cur.get(), c.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!next.open()) {
            // A name not there yet is created by the write, as a shell's redirection does.
            if (errno == ENOENT && last) {
                t.dir = std::move(cur);
                t.name = c;
                return {};
            }
            return {errno};
        }
        struct stat st {};
        if (::fstat(next.get(), &st) != 0) return {errno};
        if (S_ISLNK(st.st_mode)) {
            // The 40th link is still followed; the 41st gives ELOOP.
            if (++links > kMostLinks) return {ELOOP};
            if (on_proc(cur.get())) {
                if (last) {
                    // Flags of 0 make fstatat follow the link, so st describes what it names.
                    if (::fstatat(cur.get(), c.c_str(), &t.st, 0) != 0) return {errno};
                    t.dir = std::move(cur);
                    t.name = c;
                    t.exists = t.kernel_link = true;
                    return {};
                }
                next.reset(::openat(cur.get(), c.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!next.open()) return {errno};
                cur = std::move(next);
                continue;
            }
            if (planted(cur.get(), st)) return {EACCES};
            std::string aim;
            if (FileResult read = read_link(next.get(), aim); !read.ok()) return read;
            if (aim.empty()) return {ENOENT};
            push_components(aim, todo);
            // A relative target goes on from cur, the directory that holds the link; an absolute
            // one starts again at the root.
            if (aim[0] == '/') {
                cur.reset(open_root());
                if (!cur.open()) return {errno};
            }
            continue;
        }
        if (last) {
            t.dir = std::move(cur);
            t.name = c;
            t.exists = true;
            t.st = st;
            return {};
        }
        if (!S_ISDIR(st.st_mode)) return {ENOTDIR};
        cur = std::move(next);
    }
    return {EISDIR};
}

FileResult may_write_existing(int dir, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return {EISDIR};
    if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) return {EACCES};
    if ((S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) && planted(dir, st)) return {EACCES};
    return {};
}

FileResult open_for_writing(const std::string& path, Fd& fd) {
    // A name that changes between the look and the open is looked at again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        WriteTarget t;
        if (FileResult found = find_write_target(AT_FDCWD, path, t); !found.ok()) return found;
        // O_NOFOLLOW makes a symlink swapped in after the walk fail with ELOOP, and O_EXCL makes a
        // name that has since appeared fail with EEXIST; both lead to another attempt.
        const int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | (t.kernel_link ? 0 : O_NOFOLLOW);
        fd.reset(::openat(t.dir.get(), t.name.c_str(), t.exists ? flags : flags | O_CREAT | O_EXCL, 0666));
        if (!fd.open()) {
            if ((errno == EEXIST && !t.exists) || (errno == ELOOP && t.exists)) continue;
            return {errno};
        }
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) return {errno};
        if (t.exists) {
            // This judges the opened file, not the one the walk saw, and must precede ftruncate;
            // that is why the flags leave out O_TRUNC.
            if (FileResult allowed = may_write_existing(t.dir.get(), st); !allowed.ok()) {
                fd.reset();
                return allowed;
            }
            if (S_ISREG(st.st_mode) && ::ftruncate(fd.get(), 0) != 0) return {errno};
        }
        // Writes wait for a slow reader as usual; only the open must not.
        ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
        return {};
    }
    return {EAGAIN};
}

}  // namespace pisko
