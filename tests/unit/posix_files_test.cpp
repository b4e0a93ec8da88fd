// The real file layer on a scratch directory: what a save leaves on disk.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/posix/posix_files.h"

namespace pisko::test {
namespace {

// Root may write anywhere: the rows run as an ordinary user (nobody) then.
constexpr uid_t kNobody = 65534;

// A file that cannot be opened reads as an empty string.
std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::string& bytes, mode_t mode) {
    // The temporary stream closes at the end of this statement, so the bytes are written before
    // the mode changes.
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

// The set sorts the names, which makes listings independent of the order readdir gives. A
// directory that cannot be opened counts as empty.
std::set<std::string> names_in(const std::string& dir) {
    std::set<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return names;
    while (dirent* e = ::readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    ::closedir(d);
    return names;
}

// Through descriptors, so a tree deeper than PATH_MAX goes too.
void remove_inside(int dir) {
    // The stream takes over the descriptor: dir stays usable for the calls below until closedir
    // closes it, and the caller must not close it again.
    DIR* d = ::fdopendir(dir);
    if (d == nullptr) return;
    // Names are gathered first, so that the directory is not changed while it is being read.
    std::set<std::string> names;
    while (dirent* e = ::readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    for (const std::string& name : names) {
        // Without AT_REMOVEDIR this removes files and symlinks but fails on a directory, which
        // then goes the longer way below.
        if (::unlinkat(dir, name.c_str(), 0) == 0) continue;
        ::fchmodat(dir, name.c_str(), 0700, 0);
        // The mode was just set to 0700, since a directory without read, write and search
        // permission could not be listed or emptied by an ordinary user.
        int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (sub >= 0) remove_inside(sub);
        ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
    }
    ::closedir(d);
}

// Rows leave the directory at 0555, where an ordinary user can remove nothing, so its mode is
// opened up first.
void remove_tree(const std::string& path) {
    ::chmod(path.c_str(), 0700);
    int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) remove_inside(dir);
    ::rmdir(path.c_str());
}

// A scratch directory, removed with everything in it.
struct Scratch {
    std::string dir;
    Scratch() {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/pisko-files-XXXXXX";
        dir = ::mkdtemp(pattern);
        // mkdtemp gives the directory to its creator with mode 0700; without the change of owner,
        // a child running as nobody could not enter it.
        if (::geteuid() == 0) (void)::chown(dir.c_str(), kNobody, kNobody);
    }
    ~Scratch() { remove_tree(dir); }
};

// Runs body in a child process, as an ordinary user unless as_root, with
// umask 022; the child's exit status is body's result.
int in_child(const std::function<int()>& body, bool as_root = false) {
    // The changes of user, umask, limits and current directory last as long as the process, so
    // they are made in a child and the test process keeps its own. The child leaves by _exit,
    // which skips the exit handlers and stream buffers it inherited from the test runner.
    pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first: once the user is no longer root, setgid would be refused. 250
        // marks a failed switch.
        if (::geteuid() == 0 && !as_root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(250);
        ::umask(022);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit status holds 8 bits, enough for the errno values the rows expect. Death by a signal
    // is told apart by adding 200, so signal 9 gives 209.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

// Has to stand before kUser and kUserGroup, which are initialised from it in order of definition.
const bool kRoot = ::geteuid() == 0;
// The user the rows save as: nobody under root, else whoever runs the tests.
const uid_t kUser = kRoot ? kNobody : ::geteuid();
const gid_t kUserGroup = kRoot ? kNobody : ::getegid();

// Serves user and group numbers alike. The user is compared first, so an ordinary user whose group
// is 0 is still shown as "user".
std::string owner_name(unsigned id, unsigned user) {
    if (id == user) return "user";
    if (id == 0) return "root";
    return std::to_string(id);
}

// Everything a directory holds, hidden names too, in byte order, one line a
// name: "m 0640 user:root 'text'" (" links=2" for a second hard link),
// "m -> target" for a symlink, "sub/ 0755 user:user" for a directory, whose
// entries follow as "sub/...".
void list_into(const std::string& dir, const std::string& prefix, std::vector<std::string>& lines) {
    for (const std::string& name : names_in(dir)) {
        const std::string path = dir + "/" + name;
        // lstat describes a link itself, so dangling links and loops can be listed and are never
        // followed.
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            char aim[4096];
            ssize_t n = ::readlink(path.c_str(), aim, sizeof aim);
            // readlink adds no terminating NUL, so the length comes from its result; a failed call
            // gives an empty target.
            lines.push_back(prefix + name + " -> " + std::string(aim, n > 0 ? static_cast<std::size_t>(n) : 0));
            continue;
        }
        char mode[8];
        // The mask removes the file type but keeps the setuid, setgid and sticky bits, so a setuid
        // bit left behind shows as 4755 instead of 0755.
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        std::string line = prefix + name + (S_ISDIR(st.st_mode) ? "/ " : " ") + mode + " " +
                           owner_name(st.st_uid, kUser) + ":" + owner_name(st.st_gid, kUserGroup);
        if (S_ISDIR(st.st_mode)) {
            lines.push_back(line);
            list_into(path, prefix + name + "/", lines);
            continue;
        }
        if (st.st_nlink > 1) line += " links=" + std::to_string(st.st_nlink);
        lines.push_back(line + " '" + read_bytes(path) + "'");
    }
}

// The top directory has no line of its own, so the modes that rows give it do not appear in the
// expected listings.
std::vector<std::string> listing(const std::string& dir) {
    std::vector<std::string> lines;
    list_into(dir, "", lines);
    return lines;
}

// What a row sets up in the scratch directory, made by the tests' own user
// (root, where owners matter) and given to the owners it names.
struct Tree {
    std::string root;
    std::string at(const std::string& name) const { return root + "/" + name; }
    // The mode is set last by chmod, which the umask does not touch, so the file gets exactly the
    // bits the row asks for.
    void file(const std::string& name, const std::string& bytes, mode_t mode, uid_t uid = kUser, gid_t gid = kUserGroup) const {
        write_bytes(at(name), bytes, 0600);
        (void)::chown(at(name).c_str(), uid, gid);  // first: a change of owner clears setuid
        ::chmod(at(name).c_str(), mode);
    }
    // The target is stored as plain text and need not exist, and a relative one counts from the
    // link's own directory. lchown changes the owner of the link, not of its target.
    void link(const std::string& name, const std::string& aim, uid_t uid = kUser) const {
        (void)::symlink(aim.c_str(), at(name).c_str());
        (void)::lchown(at(name).c_str(), uid, kUserGroup);
    }
    // The existing name must already have been made, unlike the target of a symlink.
    void hard_link(const std::string& name, const std::string& existing) const {
        (void)::link(at(existing).c_str(), at(name).c_str());
    }
    void dir(const std::string& name) const {
        ::mkdir(at(name).c_str(), 0755);
        (void)::chown(at(name).c_str(), kUser, kUserGroup);
    }
    // Rows call this last, because after 0555 an ordinary user could add no more entries.
    void mode(mode_t mode) const { ::chmod(root.c_str(), mode); }
};

struct ReplaceRow {
    const char* name;
    std::function<void(const Tree&)> setup;
    // 0 for success, otherwise the errno, brought back as the child's exit status.
    int error;                          // the save's result
    std::vector<std::string> after;     // the whole directory's listing after it
    bool needs_root = false;            // other owners than the user take root to set up
    bool as_root = false;               // root saves, not the user
    std::optional<rlim_t> size_limit = {};  // RLIMIT_FSIZE for the save
    bool start_file = false;            // saved through the start directory, as pisko.cfg is
};

// Comparing the whole listing also catches a temporary file or copy left behind. The rows tell two
// ways of saving apart: a new file put in the old one's place, and writing into the existing file
// where a new one would lose its owner, group or second name, or where the directory takes no new
// entries.
TEST(PosixFiles, ReplaceLeavesOldOrNewAndNothingElse) {
    // These 8 bytes exceed the 4-byte limit that some rows set, so the write fails there with
    // EFBIG.
    const std::string fresh = "new text";
    const uid_t kOther = 1;  // a third user: neither the saver nor the directory's owner
    // Rows that set an owner, group or mode keep the file's other properties as they were.
    const ReplaceRow rows[] = {
        {"no file yet", [](const Tree&) {}, 0, {"m 0644 user:user 'new text'"}},
        {"existing file keeps its mode", [](const Tree& t) { t.file("m", "old", 0640); }, 0,
         {"m 0640 user:user 'new text'"}},
        {"execute bits dropped", [](const Tree& t) { t.file("m", "old", 0755); }, 0, {"m 0644 user:user 'new text'"}},
        {"a file writable but unreadable becomes readable by its owner", [](const Tree& t) { t.file("m", "old", 0200); },
         0, {"m 0600 user:user 'new text'"}},
        {"read-only file refused", [](const Tree& t) { t.file("m", "old", 0444); }, EACCES, {"m 0444 user:user 'old'"}},
        {"the user's own mode 0000 file refused", [](const Tree& t) { t.file("m", "old", 0000); }, EACCES,
         {"m 0000 user:user 'old'"}},
        {"mode 0000 file of another owner refused", [](const Tree& t) { t.file("m", "secret", 0000, 0, 0); }, EACCES,
         {"m 0000 root:root 'secret'"}, true},
        {"another's file the user may write: written in place, owner kept",
         [](const Tree& t) { t.file("m", "an older, longer text", 0666, 0, 0); }, 0, {"m 0666 root:root 'new text'"},
         true},
        {"a group the user is not in: written in place, group kept",
         [](const Tree& t) { t.file("m", "old", 0664, kUser, 0); }, 0, {"m 0664 user:root 'new text'"}, true},
        {"root saving over a user's file keeps its owner", [](const Tree& t) { t.file("m", "old", 0640); }, 0,
         {"m 0640 user:user 'new text'"}, true, true},
        {"symlink to a file: the file replaced, the link kept",
         [](const Tree& t) {
             // The name m must remain a link afterwards: replacing m itself would leave a plain
             // file there and the target with its old text.
             t.file("target", "aim", 0640);
             t.link("m", "target");
         },
         0, {"m -> target", "target 0640 user:user 'new text'"}},
        {"symlink into another directory: replaced there",
         [](const Tree& t) {
             t.dir("sub");
             t.file("sub/target", "aim", 0640);
             t.link("m", "sub/target");
         },
         0, {"m -> sub/target", "sub/ 0755 user:user", "sub/target 0640 user:user 'new text'"}},
        {"symlink to a setuid file: the bits dropped",
         [](const Tree& t) {
             // The new text must not inherit the right to run as the owner: 04755 loses setuid and
             // the execute bits and becomes 0644.
             t.file("target", "binary", 04755);
             t.link("m", "target");
         },
         0, {"m -> target", "target 0644 user:user 'new text'"}},
        {"symlink to a directory",
         [](const Tree& t) {
             t.dir("sub");
             t.link("m", "sub");
         },
         EISDIR, {"m -> sub", "sub/ 0755 user:user"}},
        {"dangling link into a missing directory", [](const Tree& t) { t.link("m", "missing/target"); }, ENOENT,
         {"m -> missing/target"}},
        {"dangling link in a directory that exists: its file created", [](const Tree& t) { t.link("m", "target"); }, 0,
         {"m -> target", "target 0644 user:user 'new text'"}},
        {"link loop",
         [](const Tree& t) {
             t.link("m", "n");
             t.link("n", "m");
         },
         ELOOP, {"m -> n", "n -> m"}},
        {"another's link in a sticky directory anyone may write to: not followed",
         [=](const Tree& t) {
             t.file("target", "aim", 0666);
             // The target is the user's own and open to all, so the link's owner is the sole
             // ground for refusal. The next row is the same but for that owner, and succeeds.
             t.link("m", "target", kOther);
             t.mode(01777);
         },
         EACCES, {"m -> target", "target 0666 user:user 'aim'"}, true},
        {"the user's own link in a sticky directory: followed",
         [](const Tree& t) {
             t.file("target", "aim", 0666);
             t.link("m", "target");
             t.mode(01777);
         },
         0, {"m -> target", "target 0666 user:user 'new text'"}},
        {"hard link: both names new",
         [](const Tree& t) {
             // A new file put in place of m would leave n with the old text; the shared link count
             // and both texts show that the one file was written.
             t.file("m", "old", 0640);
             t.hard_link("n", "m");
         },
         0, {"m 0640 user:user links=2 'new text'", "n 0640 user:user links=2 'new text'"}},
        {"hard link, the in-place write fails: the old text put back",
         [](const Tree& t) {
             // "old" is 3 bytes, so a copy of it fits under the limit of 4; the 8 bytes of new
             // text do not, and the old text has to be put back.
             t.file("m", "old", 0640);
             t.hard_link("n", "m");
         },
         EFBIG, {"m 0640 user:user links=2 'old'", "n 0640 user:user links=2 'old'"}, false, false, 4},
        {"hard link, no room for the copy of the old text: nothing written, no copy left",
         [](const Tree& t) {
             // Here the old text is itself 8 bytes, so the copy already fails and the file must
             // not be touched without one.
             t.file("m", "old text", 0640);
             t.hard_link("n", "m");
         },
         EFBIG, {"m 0640 user:user links=2 'old text'", "n 0640 user:user links=2 'old text'"}, false, false, 4},
        {"read-only directory, writable file: in place",
         [](const Tree& t) {
             // The old text has 21 bytes and the new one 8, so writing in place must also cut off
             // the tail.
             t.file("m", "an older, longer text", 0640);
             t.mode(0555);
         },
         0, {"m 0640 user:user 'new text'"}},
        {"read-only directory, the in-place write fails: the old text put back",
         [](const Tree& t) {
             // No new file can be made in this directory, yet the failed write must still be
             // undone; the 3 bytes of "old" fit under the limit of 4.
             t.file("m", "old", 0644);
             t.mode(0555);
         },
         EFBIG, {"m 0644 user:user 'old'"}, false, false, 4},
        {"read-only directory, no file", [](const Tree& t) { t.mode(0555); }, EACCES, {}},
        {"read-only directory, symlink: its file written in place",
         [](const Tree& t) {
             t.file("target", "aim", 0666);
             t.link("m", "target");
             t.mode(0555);
         },
         0, {"m -> target", "target 0666 user:user 'new text'"}},
        {"write fails under a size limit: old file whole", [](const Tree& t) { t.file("m", "old message", 0644); },
         EFBIG, {"m 0644 user:user 'old message'"}, false, false, 4},
        {"read-only start file refused", [](const Tree& t) { t.file("m", "old", 0444); }, EACCES,
         {"m 0444 user:user 'old'"}, false, false, {}, true},
        {"start file kept as a symlink by a dotfile manager",
         [](const Tree& t) {
             t.dir("dots");
             t.file("dots/pisko.cfg", "old", 0644);
             t.link("m", "dots/pisko.cfg");
         },
         0, {"dots/ 0755 user:user", "dots/pisko.cfg 0644 user:user 'new text'", "m -> dots/pisko.cfg"}, false, false,
         {}, true},
    };
    for (const ReplaceRow& row : rows) {
        // Without root these rows are passed over silently, so a run as an ordinary user covers
        // fewer cases.
        if (row.needs_root && !kRoot) continue;
        Scratch scratch;
        const std::string& dir = scratch.dir;
        // The tree is built here in the parent, with the rights of the tests' own user, before the
        // child gives up root.
        row.setup(Tree{dir});
        int error = in_child(
            [&] {
                if (row.size_limit) {
                    // By default this signal ends the process, and the row would see 200 plus its
                    // number instead of EFBIG.
                    std::signal(SIGXFSZ, SIG_IGN);  // the failed write is reported, not fatal
                    // Soft and hard limit are both lowered, which is harmless to later rows
                    // because it happens in the child.
                    rlimit limit{*row.size_limit, *row.size_limit};
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                }
                PosixFiles files;
                if (!row.start_file) return files.replace_file(dir + "/m", fresh).error;
                // Moving to / after the directory is held proves that the save does not depend on
                // the current directory. 99 reports a failed set-up and is no row's expected
                // error.
                if (::chdir(dir.c_str()) != 0 || !files.hold_start_dir().ok() || ::chdir("/") != 0) return 99;
                return files.replace_start_file("m", fresh).error;
            },
            row.as_root);
        EXPECT_EQ(error, row.error) << row.name;
        EXPECT_EQ(listing(dir), row.after) << row.name;
    }
}

// The start directory is held open: renamed, it is still where pisko.cfg goes;
// deleted, saving fails instead of writing somewhere else.
TEST(PosixFiles, StartDirectoryIsReachedThroughItsDescriptor) {
    Scratch scratch;
    const std::string& dir = scratch.dir;
    // Each step that fails returns its own number, so the outcome names the step; expectations
    // inside the child would not reach the parent's results.
    int outcome = in_child([&] {
        const std::string start = dir + "/start", moved = dir + "/moved", gone = dir + "/gone";
        if (::mkdir(start.c_str(), 0755) != 0 || ::mkdir(gone.c_str(), 0755) != 0) return 90;
        PosixFiles files;
        if (::chdir(start.c_str()) != 0 || !files.hold_start_dir().ok()) return 91;
        // The old name is gone and the current directory is elsewhere, so just the held descriptor
        // still leads to the directory.
        if (::rename(start.c_str(), moved.c_str()) != 0 || ::chdir("/") != 0) return 92;
        if (!files.replace_start_file("pisko.cfg", "saved").ok()) return 93;
        std::string back;
        if (!files.read_file_start(moved + "/pisko.cfg", [&](std::string_view p) {
                back.append(p);
                return true;
            }).ok() || back != "saved")
            return 94;
        // The current directory must be reported under its new name, not the one it had when it
        // was held.
        if (!files.change_to_start_dir().ok() || files.current_dir() != moved) return 95;

        // A second object, since the first one holds the renamed directory.
        PosixFiles in_gone;
        // The order matters: the directory is held while it exists and removed afterwards. A held
        // directory can be removed once empty, but it takes no new entries.
        if (::chdir(gone.c_str()) != 0 || !in_gone.hold_start_dir().ok() || ::rmdir(gone.c_str()) != 0) return 96;
        FileResult lost = in_gone.replace_start_file("pisko.cfg", "x");
        return lost.ok() ? 97 : 0;
    });
    EXPECT_EQ(outcome, 0);
    // The deleted directory must not have been made again by the failed save.
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"moved"}));
    EXPECT_EQ(names_in(dir + "/moved"), (std::set<std::string>{"pisko.cfg"}));
}

// A directory deeper than PATH_MAX has no name that the system takes, yet
// pisko.cfg is read and written there.
TEST(PosixFiles, VeryDeepStartDirectoryWorks) {
    Scratch scratch;
    int outcome = in_child([&] {
        if (::chdir(scratch.dir.c_str()) != 0) return 90;
        // Thirty parts of 200 characters with their slashes make 6030, beyond the 4096 of PATH_MAX
        // on Linux.
        const std::string part(200, 'd');
        // Goes down one level at a time by relative name, because the full path would be refused
        // as too long.
        for (int depth = 0; depth < 30; ++depth)
            if (::mkdir(part.c_str(), 0755) != 0 || ::chdir(part.c_str()) != 0) return 91;
        PosixFiles files;
        if (!files.hold_start_dir().ok()) return 92;
        if (::chdir("/") != 0 || !files.replace_start_file("pisko.cfg", "deep").ok()) return 93;
        std::string back;
        // The result is not looked at here; the comparison of the text below decides.
        files.read_start_file("pisko.cfg", [&](std::string_view p) {
            back.append(p);
            return true;
        });
        if (back != "deep") return 94;
        // The full name is longer than PATH_MAX, so a current_dir bound to a buffer of that size
        // would fail here.
        if (!files.change_to_start_dir().ok() || files.current_dir().size() <= PATH_MAX) return 95;
        return 0;
    });
    EXPECT_EQ(outcome, 0);
}

}  // namespace
}  // namespace pisko::test
