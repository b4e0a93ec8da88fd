#include "platform/posix/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "platform/posix/file_locks.h"

namespace pisko {

namespace {

constexpr std::string_view kPrefix = ".pisko-";
constexpr std::size_t kRandomChars = 6;

}  // namespace

std::string own_name(const char* suffix) {
    unsigned char bytes[kRandomChars] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        auto seed = static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(bytes));
        for (auto& b : bytes) b = static_cast<unsigned char>(seed = seed * 1103515245u + 12345u);
    }
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name(kPrefix);
    for (unsigned char b : bytes) name += digits[b % 36];
    return name + suffix;
}

namespace {

bool is_own_name(std::string_view name, std::string_view suffix) {
    if (name.size() != kPrefix.size() + kRandomChars + suffix.size()) return false;
    if (name.substr(0, kPrefix.size()) != kPrefix || name.substr(name.size() - suffix.size()) != suffix) return false;
    for (char c : name.substr(kPrefix.size(), kRandomChars))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the name still leads to the open file.
bool name_is(int dir, const std::string& name, int fd) {
    struct stat there {}, ours {};
    return ::fstatat(dir, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &ours) == 0 &&
           same_file(there, ours);
}

void unlink_if_still(int dir, const std::string& name, int fd) {
    if (name_is(dir, name, fd)) ::unlinkat(dir, name.c_str(), 0);
}

// The user's own folder for the records of files in directories that take
// none, made (0700, as the XDG base directories are) when create is set.
Fd record_folder(bool create) {
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        base = state;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.local/state";
    } else {
        return Fd();
    }
    const std::string folder = base + "/pisko";
    if (create)
        for (std::size_t slash = 1; slash != std::string::npos; slash = folder.find('/', slash + 1))
            ::mkdir(folder.substr(0, slash).c_str(), 0700);
    if (create) ::mkdir(folder.c_str(), 0700);
    return Fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// The directory's path, for a record kept elsewhere; empty when it has none.
std::string path_of(int dir) {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(dir)).c_str(), buffer, sizeof buffer);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer) || buffer[0] != '/') return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    if (path.size() >= 10 && path.compare(path.size() - 10, 10, " (deleted)") == 0) return {};
    return path;
}

// A record: a mark, the file's device and inode, the lengths of its old
// text, its new text and its path (its name beside the record, else the full
// path), then the path, the old text, the new text and a closing mark. It is
// written whole and synced before the file is touched; one without its
// closing mark was cut off before that.
constexpr char kHeadMark[8] = {'P', 'I', 'S', 'K', 'O', 'R', '1', '\n'};
constexpr char kEndMark[8] = {'P', 'I', 'S', 'K', 'O', 'E', 'N', 'D'};
struct RecordHead {
    std::uint64_t dev, ino, old_length, new_length, path_length;
};
constexpr off_t kHeadSize = sizeof kHeadMark + sizeof(RecordHead);

struct Record {
    RecordHead head{};
    std::string path;
    off_t old_at = 0;
    off_t new_at() const { return old_at + static_cast<off_t>(head.old_length); }
};

bool read_exact(int fd, void* into, std::size_t size, off_t at) {
    return ::pread(fd, into, size, at) == static_cast<ssize_t>(size);
}

bool read_record(int fd, Record& r) {
    struct stat st {};
    char mark[8];
    if (::fstat(fd, &st) != 0 || !read_exact(fd, mark, sizeof mark, 0) ||
        std::memcmp(mark, kHeadMark, sizeof mark) != 0 || !read_exact(fd, &r.head, sizeof r.head, sizeof mark))
        return false;
    const RecordHead& h = r.head;
    if (h.path_length == 0 || h.path_length > PATH_MAX) return false;
    r.old_at = kHeadSize + static_cast<off_t>(h.path_length);
    const std::uint64_t end = static_cast<std::uint64_t>(r.old_at) + h.old_length + h.new_length;
    if (h.old_length > static_cast<std::uint64_t>(st.st_size) || h.new_length > static_cast<std::uint64_t>(st.st_size) ||
        end + sizeof kEndMark != static_cast<std::uint64_t>(st.st_size) ||
        !read_exact(fd, mark, sizeof mark, static_cast<off_t>(end)) || std::memcmp(mark, kEndMark, sizeof mark) != 0)
        return false;
    r.path.resize(static_cast<std::size_t>(h.path_length));
    return read_exact(fd, r.path.data(), r.path.size(), kHeadSize);
}

// Copies length bytes from one descriptor's offset to the start of another,
// which is cut to that length and synced.
FileResult copy_back(int from, off_t at, off_t length, int to) {
    FileResult copied =
        read_range(from, at, length, [to, at](std::string_view piece, off_t o) { return write_all_at(to, piece, o - at); });
    if (!copied.ok()) return copied;
    if (::ftruncate(to, length) != 0) return {errno};
    return sync(to);
}

// What the file holds next to a record of its writing in place.
enum class Holds { old_text, new_text, mixture, something_else };

Holds what_file_holds(int file, int record, const Record& r) {
    struct stat st {};
    if (::fstat(file, &st) != 0) return Holds::something_else;
    const auto size = static_cast<std::uint64_t>(st.st_size), old_length = r.head.old_length,
               new_length = r.head.new_length;
    // A write in place leaves a length between the two.
    if (size < std::min(old_length, new_length) || size > std::max(old_length, new_length)) return Holds::something_else;
    bool is_old = size == old_length, is_new = size == new_length, each_byte_one_of_them = true;
    std::vector<char> old_bytes, new_bytes;
    FileResult read = read_range(file, 0, static_cast<off_t>(size), [&](std::string_view piece, off_t at) {
        const auto from = static_cast<std::uint64_t>(at);
        auto fetch = [&](std::vector<char>& into, std::uint64_t length, off_t base) {
            // At most the piece's size, so it fits a size_t.
            const auto n = static_cast<std::size_t>(from < length ? std::min<std::uint64_t>(piece.size(), length - from) : 0);
            into.resize(n);
            return n == 0 || read_exact(record, into.data(), n, base + at);
        };
        if (!fetch(old_bytes, old_length, r.old_at) || !fetch(new_bytes, new_length, r.new_at())) return FileResult{EIO};
        for (std::size_t i = 0; i < piece.size(); ++i) {
            const bool as_old = i < old_bytes.size() && piece[i] == old_bytes[i];
            const bool as_new = i < new_bytes.size() && piece[i] == new_bytes[i];
            is_old = is_old && as_old;
            is_new = is_new && as_new;
            each_byte_one_of_them = each_byte_one_of_them && (as_old || as_new);
        }
        return each_byte_one_of_them ? FileResult{} : FileResult{EEXIST};
    });
    if (!read.ok() && read.error != EEXIST) return Holds::something_else;
    if (is_old) return Holds::old_text;
    if (is_new) return Holds::new_text;
    return each_byte_one_of_them ? Holds::mixture : Holds::something_else;
}

// The file a record names, opened and checked to be that very file.
// ENOENT: it is gone (or another file has its name); other values: it cannot
// be reached now.
int open_recorded(int dir, const Record& r, Fd& file) {
    file.reset(::openat(dir, r.path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.open()) return errno == ELOOP ? ENOENT : errno;
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) return errno;
    if (st.st_dev != r.head.dev || st.st_ino != r.head.ino) {
        file.reset();
        return ENOENT;
    }
    return 0;
}

void drop_new_text(int dir, const std::string& name) {
    Fd fd(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.open() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        lock_whole(fd.get(), F_RDLCK, false) != Lock::held)
        return;
    unlink_if_still(dir, name, fd.get());
}

void settle_record(int dir, const std::string& name, const HeldFile* held) {
    Fd record(::openat(dir, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat own {};
    // Only the user's own records: one planted by someone else could name any
    // file they may not write themselves, for root to write into.
    if (!record.open() || ::fstat(record.get(), &own) != 0 || !S_ISREG(own.st_mode) || own.st_uid != ::geteuid())
        return;
    Record r;
    if (!read_record(record.get(), r)) {
        // Cut off while it was written: the file itself was not touched yet.
        if (lock_whole(record.get(), F_WRLCK, false) == Lock::held) unlink_if_still(dir, name, record.get());
        return;
    }
    // The file first, then its record, in the order a save takes them.
    Fd opened;
    int file = -1;
    if (held != nullptr && held->dev == r.head.dev && held->ino == r.head.ino) {
        file = held->fd;
    } else if (int e = open_recorded(dir, r, opened); e == 0) {
        if (lock_whole(opened.get(), F_WRLCK, false) != Lock::held) return;  // a save of it runs
        file = opened.get();
    } else if (e != ENOENT) {
        return;
    }
    if (lock_whole(record.get(), F_WRLCK, false) != Lock::held) return;  // its writer lives
    if (file >= 0 && what_file_holds(file, record.get(), r) == Holds::mixture &&
        !copy_back(record.get(), r.old_at, static_cast<off_t>(r.head.old_length), file).ok())
        return;  // kept for the next try
    unlink_if_still(dir, name, record.get());
}

void tidy_one(int dir, const HeldFile* held) {
    Fd listing(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing.open()) return;
    DIR* d = ::fdopendir(listing.get());
    if (d == nullptr) return;
    listing.release();
    std::vector<std::string> new_texts, records;
    while (dirent* e = ::readdir(d)) {
        if (is_own_name(e->d_name, kNewTextSuffix)) new_texts.push_back(e->d_name);
        if (is_own_name(e->d_name, kRecordSuffix)) records.push_back(e->d_name);
    }
    ::closedir(d);
    for (const std::string& name : new_texts) drop_new_text(dir, name);
    for (const std::string& name : records) settle_record(dir, name, held);
    if (!new_texts.empty() || !records.empty()) sync_dir(dir);
}

}  // namespace

FileResult create_own_name(int dir, const char* suffix, int flags, mode_t mode, Fd& fd, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = own_name(suffix);
        fd.reset(::openat(dir, name.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd.open() && errno == EEXIST) continue;
        if (!fd.open()) return {errno};
        // Another start may have found the name in the moment before the lock
        // and taken it for a leftover: a new name then.
        if (lock_whole(fd.get(), F_WRLCK, false) != Lock::busy && name_is(dir, name, fd.get())) return {};
        fd.reset();
    }
    name.clear();
    return {EEXIST};
}

void tidy_leftovers(int dir, const HeldFile* held) {
    tidy_one(dir, held);
    Fd records = record_folder(false);
    struct stat a {}, b {};
    if (records.open() && !(::fstat(dir, &a) == 0 && ::fstat(records.get(), &b) == 0 && same_file(a, b)))
        tidy_one(records.get(), held);
}

FileResult OldTextRecord::keep(int dir, const std::string& name, int file, const struct stat& st,
                               std::string_view contents) {
    std::string path = name;
    int folder = dir;
    FileResult made = create_own_name(dir, kRecordSuffix, O_RDWR, 0600, fd_, name_);
    if (!made.ok() && (made.error == EACCES || made.error == EPERM || made.error == EROFS)) {
        // The directory takes no new file: the user's own folder of records, with the file's whole path.
        const std::string where = path_of(dir);
        folder_ = record_folder(true);
        if (!where.empty() && folder_.open()) {
            path = where + "/" + name;
            folder = folder_.get();
            made = create_own_name(folder, kRecordSuffix, O_RDWR, 0600, fd_, name_);
        }
        if (!made.ok()) {
            folder_.reset();
            kept_in_memory_ = true;
            try {
                in_memory_.reserve(static_cast<std::size_t>(st.st_size));
            } catch (const std::exception&) {
                return {ENOMEM};
            }
            return read_all_at(file, [this](std::string_view piece, off_t) {
                in_memory_.append(piece);
                return FileResult{};
            });
        }
    }
    if (!made.ok()) return made;
    // A record beside the file belongs to the file's owner, whose next start
    // settles it; where that cannot be given it stays the saver's.
    [[maybe_unused]] const bool given = folder == dir && ::fchown(fd_.get(), st.st_uid, st.st_gid) == 0;
    folder_dir_ = folder;
    old_at_ = kHeadSize + static_cast<off_t>(path.size());
    FileResult written = write_all_at(fd_.get(), path, kHeadSize);
    if (written.ok())
        written = read_all_at(file, [&](std::string_view piece, off_t at) {
            old_length_ = at + static_cast<off_t>(piece.size());
            return write_all_at(fd_.get(), piece, old_at_ + at);
        });
    const RecordHead head{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                          static_cast<std::uint64_t>(old_length_), contents.size(), path.size()};
    const off_t end = old_at_ + old_length_ + static_cast<off_t>(contents.size());
    if (written.ok()) written = write_all_at(fd_.get(), contents, old_at_ + old_length_);
    if (written.ok()) written = write_all_at(fd_.get(), kEndMark, sizeof kEndMark, end);
    if (written.ok()) written = write_all_at(fd_.get(), kHeadMark, sizeof kHeadMark, 0);
    if (written.ok())
        written = write_all_at(fd_.get(), reinterpret_cast<const char*>(&head), sizeof head, sizeof kHeadMark);
    if (written.ok()) written = sync(fd_.get());
    if (!written.ok()) {
        remove();
        return written;
    }
    sync_dir(folder);
    return {};
}

bool OldTextRecord::put_back(int file) {
    if (kept_in_memory_)
        return write_all_at(file, in_memory_, 0).ok() && ::ftruncate(file, static_cast<off_t>(in_memory_.size())) == 0 &&
               sync(file).ok();
    return fd_.open() && copy_back(fd_.get(), old_at_, old_length_, file).ok();
}

void OldTextRecord::remove() {
    if (name_.empty()) return;
    ::unlinkat(folder_dir_, name_.c_str(), 0);
    name_.clear();
    fd_.reset();
}

}  // namespace pisko
