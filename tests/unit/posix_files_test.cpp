// The real file layer on a scratch directory: what a save leaves on disk.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "platform/posix/posix_files.h"

namespace pisko::test {
namespace {

// Root may write anywhere: the rows run as an ordinary user (nobody) then.
constexpr uid_t kNobody = 65534;

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::string& bytes, mode_t mode) {
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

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
    DIR* d = ::fdopendir(dir);
    if (d == nullptr) return;
    std::set<std::string> names;
    while (dirent* e = ::readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    for (const std::string& name : names) {
        if (::unlinkat(dir, name.c_str(), 0) == 0) continue;
        ::fchmodat(dir, name.c_str(), 0700, 0);
        int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (sub >= 0) remove_inside(sub);
        ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
    }
    ::closedir(d);
}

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
        char pattern[] = "/tmp/pisko-files-XXXXXX";
        dir = ::mkdtemp(pattern);
        if (::geteuid() == 0) (void)::chown(dir.c_str(), kNobody, kNobody);
    }
    ~Scratch() { remove_tree(dir); }
};

// Runs body in a child process as an ordinary user with umask 022; the
// child's exit status is body's result.
int in_child(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(250);
        ::umask(022);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

struct ReplaceRow {
    const char* name;
    std::function<void(const std::string& dir)> setup;  // in the child, before the limit
    std::optional<rlim_t> size_limit;                   // RLIMIT_FSIZE for the save
    int error;                                          // the save's result
    std::string bytes_after;                            // at dir/m; "<none>" when absent
    mode_t mode_after;                                  // of dir/m, a regular file
    std::set<std::string> names_after;                  // everything in the directory
    std::string target_after;                           // dir/target's bytes, when there is one
};

TEST(PosixFiles, ReplaceLeavesOldOrNewAndNothingElse) {
    auto file = [](const char* bytes, mode_t mode) {
        return [=](const std::string& dir) { write_bytes(dir + "/m", bytes, mode); };
    };
    auto link_to = [](const char* bytes, mode_t mode) {
        return [=](const std::string& dir) {
            write_bytes(dir + "/target", bytes, mode);
            (void)::symlink("target", (dir + "/m").c_str());
        };
    };
    auto read_only_dir = [](std::function<void(const std::string&)> inner) {
        return [=](const std::string& dir) {
            inner(dir);
            ::chmod(dir.c_str(), 0555);
        };
    };
    const std::string fresh = "new text";
    const ReplaceRow rows[] = {
        {"no file yet", [](const std::string&) {}, {}, 0, fresh, 0644, {"m"}, ""},
        {"existing file keeps its mode", file("old", 0640), {}, 0, fresh, 0640, {"m"}, ""},
        {"execute bits dropped", file("old", 0755), {}, 0, fresh, 0644, {"m"}, ""},
        {"unreadable file becomes the owner's", file("old", 0200), {}, 0, fresh, 0600, {"m"}, ""},
        {"mode 0000 too", file("old", 0000), {}, 0, fresh, 0600, {"m"}, ""},
        {"symlink replaced as a name", link_to("aim", 0640), {}, 0, fresh, 0644, {"m", "target"}, "aim"},
        {"symlink to a setuid file", link_to("binary", 04755), {}, 0, fresh, 0644, {"m", "target"}, "binary"},
        {"read-only directory, writable file: in place", read_only_dir(file("an older, longer text", 0640)), {}, 0,
         fresh, 0640, {"m"}, ""},
        {"read-only directory, no file", read_only_dir([](const std::string&) {}), {}, EACCES, "<none>", 0, {}, ""},
        {"read-only directory, symlink: target untouched", read_only_dir(link_to("aim", 0666)), {}, EACCES, "<none>",
         0, {"m", "target"}, "aim"},
        {"write fails under a size limit: old file whole", file("old message", 0644), 4, EFBIG, "old message", 0644,
         {"m"}, ""},
    };
    for (const ReplaceRow& row : rows) {
        Scratch scratch;
        const std::string& dir = scratch.dir;
        int error = in_child([&] {
            row.setup(dir);
            if (row.size_limit) {
                std::signal(SIGXFSZ, SIG_IGN);  // the failed write is reported, not fatal
                rlimit limit{*row.size_limit, *row.size_limit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            return PosixFiles().replace_file(dir + "/m", fresh).error;
        });
        EXPECT_EQ(error, row.error) << row.name;
        struct stat st {};
        if (row.bytes_after == "<none>") {
            EXPECT_TRUE(::lstat((dir + "/m").c_str(), &st) != 0 || S_ISLNK(st.st_mode)) << row.name;
        } else {
            ASSERT_EQ(::lstat((dir + "/m").c_str(), &st), 0) << row.name;
            EXPECT_TRUE(S_ISREG(st.st_mode)) << row.name;
            EXPECT_EQ(st.st_mode & 07777, row.mode_after) << row.name;
            EXPECT_EQ(read_bytes(dir + "/m"), row.bytes_after) << row.name;
        }
        if (!row.target_after.empty()) {
            EXPECT_EQ(read_bytes(dir + "/target"), row.target_after) << row.name;
        }
        EXPECT_EQ(names_in(dir), row.names_after) << row.name;
    }
}

// Under a size limit, a file written in place (its directory takes no new
// file) may be left changed, but the failure is reported.
TEST(PosixFiles, InPlaceWriteThatFailsIsReported) {
    Scratch scratch;
    const std::string& dir = scratch.dir;
    int error = in_child([&] {
        write_bytes(dir + "/m", "old", 0644);
        ::chmod(dir.c_str(), 0555);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return PosixFiles().replace_file(dir + "/m", "a longer new text").error;
    });
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"m"}));
}

// The start directory is held open: renamed, it is still where pisko.cfg goes;
// deleted, saving fails instead of writing somewhere else.
TEST(PosixFiles, StartDirectoryIsReachedThroughItsDescriptor) {
    Scratch scratch;
    const std::string& dir = scratch.dir;
    int outcome = in_child([&] {
        const std::string start = dir + "/start", moved = dir + "/moved", gone = dir + "/gone";
        if (::mkdir(start.c_str(), 0755) != 0 || ::mkdir(gone.c_str(), 0755) != 0) return 90;
        PosixFiles files;
        if (::chdir(start.c_str()) != 0 || !files.hold_start_dir().ok()) return 91;
        if (::rename(start.c_str(), moved.c_str()) != 0 || ::chdir("/") != 0) return 92;
        if (!files.replace_start_file("pisko.cfg", "saved").ok()) return 93;
        std::string back;
        if (!files.read_file_start(moved + "/pisko.cfg", [&](std::string_view p) {
                back.append(p);
                return true;
            }).ok() || back != "saved")
            return 94;
        if (!files.change_to_start_dir().ok() || files.current_dir() != moved) return 95;

        PosixFiles in_gone;
        if (::chdir(gone.c_str()) != 0 || !in_gone.hold_start_dir().ok() || ::rmdir(gone.c_str()) != 0) return 96;
        FileResult lost = in_gone.replace_start_file("pisko.cfg", "x");
        return lost.ok() ? 97 : 0;
    });
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"moved"}));
    EXPECT_EQ(names_in(dir + "/moved"), (std::set<std::string>{"pisko.cfg"}));
}

// A directory deeper than PATH_MAX has no name that the system takes, yet
// pisko.cfg is read and written there.
TEST(PosixFiles, VeryDeepStartDirectoryWorks) {
    Scratch scratch;
    int outcome = in_child([&] {
        if (::chdir(scratch.dir.c_str()) != 0) return 90;
        const std::string part(200, 'd');
        for (int depth = 0; depth < 30; ++depth)
            if (::mkdir(part.c_str(), 0755) != 0 || ::chdir(part.c_str()) != 0) return 91;
        PosixFiles files;
        if (!files.hold_start_dir().ok()) return 92;
        if (::chdir("/") != 0 || !files.replace_start_file("pisko.cfg", "deep").ok()) return 93;
        std::string back;
        files.read_start_file("pisko.cfg", [&](std::string_view p) {
            back.append(p);
            return true;
        });
        if (back != "deep") return 94;
        if (!files.change_to_start_dir().ok() || files.current_dir().size() <= PATH_MAX) return 95;
        return 0;
    });
    EXPECT_EQ(outcome, 0);
}

}  // namespace
}  // namespace pisko::test
