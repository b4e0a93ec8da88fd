// Saves on real files (ext4 under /tmp here) that meet other saves, readers
// and kills: whatever happens, the file is one whole text, and no name of
// Pisko's is left once a start has been in the directory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/posix/file_locks.h"
#include "platform/posix/leftovers.h"
#include "platform/posix/posix_files.h"
#include "support/file_tree.h"

namespace pisko::test {
namespace {

const std::string kOld = "the old text, longer than the new one";
const std::string kNew = "new text";

// The ways a save can go, each set up in a fresh scratch directory holding m
// with the old text.
struct SavePath {
    const char* name;
    std::function<void(const Tree&)> setup;
    std::set<std::string> names;  // what the directory holds
    bool needs_root = false;
    bool needs_attributes = false;
};

const std::vector<SavePath>& save_paths() {
    static const std::vector<SavePath> paths = {
        {"a new file renamed over the name", [](const Tree& t) { t.file("m", kOld, 0644); }, {"m"}},
        {"a hard link, written in place",
         [](const Tree& t) {
             t.file("m", kOld, 0644);
             t.hard_link("n", "m");
         },
         {"m", "n"}},
        {"a directory that takes no new file, written in place",
         [](const Tree& t) {
             t.file("m", kOld, 0666);
             t.mode(0555);
         },
         {"m"}},
        {"an owner the new file cannot be given, written in place", [](const Tree& t) { t.file("m", kOld, 0666, 0, 0); },
         {"m"}, true},
        {"an attribute the user may not set, written in place",
         [](const Tree& t) {
             t.file("m", kOld, 0644);
             t.attribute("m", "security.note", "label");
         },
         {"m"}, true, true},
    };
    return paths;
}

bool skipped(const SavePath& path) {
    if (path.needs_root && !kRoot) return true;
    static const std::string attributes = attributes_missing();
    if (path.needs_attributes && !attributes.empty()) {
        std::printf("skipped \"%s\": %s\n", path.name, attributes.c_str());
        return true;
    }
    return false;
}

// A child process as the ordinary user, running body; its records of
// in-place writes go to state (XDG_STATE_HOME).
pid_t start_child(const std::string& state, const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (kRoot && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(250);
        ::umask(022);
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        ::_exit(body());
    }
    return pid;
}

int wait_child(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

// A start of Pisko in the directory, as the ordinary user.
int start_in(const std::string& dir, const std::string& state) {
    return wait_child(start_child(state, [&] {
        PosixFiles files;
        return ::chdir(dir.c_str()) == 0 && files.hold_start_dir().ok() ? 0 : 1;
    }));
}

// A scratch directory with the user's own folder of records beside it.
struct SaveScratch {
    Scratch scratch, state_home;
    std::string dir = scratch.dir, state = state_home.dir, records = state_home.dir + "/pisko";
};

// Two processes save the file at once, over and over, while a third reads it
// the way Pisko loads a message: every read is one text or the other, and so
// is the file at the end, with nothing else beside it.
TEST(PosixSaves, TwoSavesAtOnceEndWithOneWholeTextAndAReaderNeverSeesAMixture) {
    const std::string a(300, 'a'), b = "bbbb";
    for (const SavePath& path : save_paths()) {
        if (skipped(path)) continue;
        SaveScratch s;
        const std::string m = s.dir + "/m";
        path.setup(Tree{s.dir});
        write_bytes(m + ".tmp-not-ours", "", 0644);  // a bystander, left alone
        int go[2], stop[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(stop), 0);
        auto wait_for_go = [&] {
            ::close(go[1]);
            char c;
            return ::read(go[0], &c, 1) == 0;
        };
        auto saver = [&](const std::string& text) {
            return start_child(s.state, [&] {
                PosixFiles files;
                if (!wait_for_go()) return 90;
                for (int i = 0; i < 50; ++i)
                    if (!files.replace_file(m, text).ok()) return 91;
                return 0;
            });
        };
        const pid_t first = saver(a), second = saver(b);
        const pid_t reader = start_child(s.state, [&] {
            ::close(stop[1]);
            PosixFiles files;
            if (!wait_for_go()) return 90;
            int torn = 0;
            // Until both saves are done and the parent says so.
            for (pollfd p{stop[0], POLLIN, 0}; ::poll(&p, 1, 0) == 0;) {
                std::string text;
                if (!files.read_file(m, text).ok() || (text != kOld && text != a && text != b)) ++torn;
            }
            return std::min(torn, 100);
        });
        ::close(go[0]);
        ::close(go[1]);  // all start at once
        EXPECT_EQ(wait_child(first), 0) << path.name;
        EXPECT_EQ(wait_child(second), 0) << path.name;
        ::close(stop[0]);
        ::close(stop[1]);
        EXPECT_EQ(wait_child(reader), 0) << path.name << ": reads that were neither text";
        const std::string now = read_bytes(m);
        EXPECT_TRUE(now == a || now == b) << path.name << ": " << now;
        std::set<std::string> expected = path.names;
        expected.insert("m.tmp-not-ours");
        EXPECT_EQ(names_in(s.dir), expected) << path.name;
        EXPECT_TRUE(names_in(s.records).empty()) << path.name;
    }
}

// The save is stopped at each of its system calls in turn and killed there,
// as a kill of the whole process group would (a save runs in Pisko's one
// process, so the two are the same). A start in the directory then finds the
// file whole, old or new, and nothing else.
TEST(PosixSaves, AKillAtAnyMomentOfASaveLeavesTheOldOrNewFileAndAStartFindsNothingElse) {
    std::vector<SavePath> paths = save_paths();
    paths.push_back({"no file yet", [](const Tree&) {}, {"m"}});
    for (const SavePath& path : paths) {
        if (skipped(path)) continue;
        int kills = 0;
        for (int stop = 1;; ++stop) {
            SaveScratch s;
            const std::string m = s.dir + "/m";
            path.setup(Tree{s.dir});
            const pid_t pid = start_child(s.state, [&] {
                PosixFiles files;
                if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) return 90;
                ::raise(SIGSTOP);
                return files.replace_file(m, kNew).ok() ? 0 : 91;
            });
            int status = 0;
            ::waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFSTOPPED(status)) << path.name;
            ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_EXITKILL);
            bool finished = false;
            for (int stops = 0;;) {
                ::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
                ::waitpid(pid, &status, 0);
                if (WIFEXITED(status)) {
                    finished = true;
                    EXPECT_EQ(WEXITSTATUS(status), 0) << path.name;
                    break;
                }
                if (++stops == stop) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, &status, 0);
                    ++kills;
                    break;
                }
            }
            ASSERT_EQ(start_in(s.dir, s.state), 0) << path.name;
            const std::string now = read_bytes(m);
            if (finished || path.names.size() > 1 || ::access(m.c_str(), F_OK) == 0) {
                EXPECT_TRUE(now == kNew || (now == kOld && !finished)) << path.name << " at " << stop << ": " << now;
                EXPECT_EQ(names_in(s.dir), path.names) << path.name << " at " << stop;
            } else {
                EXPECT_TRUE(names_in(s.dir).empty()) << path.name << " at " << stop;
            }
            for (const std::string& other : path.names) EXPECT_EQ(read_bytes(s.dir + "/" + other), now) << path.name;
            EXPECT_TRUE(names_in(s.records).empty()) << path.name << " at " << stop;
            if (finished || ::testing::Test::HasFailure()) break;
        }
        EXPECT_GT(kills, 10) << path.name << ": the save was never caught";
    }
}

// ".tmp" or ".bak" for a name of Pisko's own, else the name.
std::string pisko_name_kind(const std::string& name) {
    if (name.size() != 17 || name.rfind(".pisko-", 0) != 0) return name;
    for (char c : name.substr(7, 6))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return name;
    const std::string suffix = name.substr(13);
    return suffix == ".tmp" || suffix == ".bak" ? suffix : name;
}

// What a killed save leaves, and what a start in the directory makes of it.
// Each case's writer is a child process that does what a save would, then
// either ends at that point (a kill) or waits (a save still running).
TEST(PosixSaves, AStartSettlesWhatKilledSavesLeftAndLeavesRunningOnesAlone) {
    struct Case {
        const char* name;
        // In the child: m opened and locked as a save does it.
        std::function<void(int dir, int m)> writer;
        bool still_running;
        std::function<void(const std::string& dir)> afterwards;  // by someone else, before the start
        std::string text_after;
        std::set<std::string> names_after;  // ".tmp" and ".bak" stand for names of Pisko's
        bool directory_takes_no_file = false;
        bool needs_root = false;
    };
    auto record = [](int dir, int m, std::size_t new_bytes_written, bool truncate) {
        static OldTextRecord kept;  // never removed: the child ends with it
        struct stat st {};
        ::fstat(m, &st);
        if (!kept.keep(dir, "m", m, st, kNew).ok()) ::_exit(80);
        if (::pwrite(m, kNew.data(), new_bytes_written, 0) != static_cast<ssize_t>(new_bytes_written)) ::_exit(81);
        if (truncate && ::ftruncate(m, static_cast<off_t>(kNew.size())) != 0) ::_exit(82);
    };
    auto new_text = [](int dir, int) {
        static Fd kept;
        std::string name;
        if (!create_own_name(dir, kNewTextSuffix, O_WRONLY, 0644, kept, name).ok()) ::_exit(80);
        if (::write(kept.get(), kNew.data(), kNew.size()) != static_cast<ssize_t>(kNew.size())) ::_exit(81);
    };
    const Case cases[] = {
        {"a new text that never reached its name", new_text, false, nullptr, kOld, {"m"}},
        {"a new text of a save still running", new_text, true, nullptr, kOld, {"m", ".tmp"}},
        {"names that only look like Pisko's", [](int, int) {}, false,
         [](const std::string& dir) {
             for (const char* name : {".pisko-ABCDEF.tmp", ".pisko-abc12.tmp", "pisko-abcdef.bak", ".pisko-abcdef.bak~"})
                 write_bytes(dir + "/" + name, "not ours", 0644);
         },
         kOld, {"m", ".pisko-ABCDEF.tmp", ".pisko-abc12.tmp", "pisko-abcdef.bak", ".pisko-abcdef.bak~"}},
        {"a write in place cut off in the middle", [&](int d, int m) { record(d, m, 4, false); }, false, nullptr, kOld,
         {"m"}},
        {"a write in place cut off after the new text", [&](int d, int m) { record(d, m, kNew.size(), true); }, false,
         nullptr, kNew, {"m"}},
        {"a write in place cut off, the file changed by someone since", [&](int d, int m) { record(d, m, 4, false); },
         false, [](const std::string& dir) { write_bytes(dir + "/m", "someone else's", 0644); }, "someone else's",
         {"m"}},
        {"a write in place still running", [&](int d, int m) { record(d, m, 4, false); }, true, nullptr,
         "new " + kOld.substr(4), {"m", ".bak"}},
        {"a record cut off while it was written", [&](int d, int m) { record(d, m, 0, false); }, false,
         [](const std::string& dir) {
             for (const std::string& name : names_in(dir))
                 if (name.size() > 4 && name.substr(name.size() - 4) == ".bak") {
                     struct stat st {};
                     ::stat((dir + "/" + name).c_str(), &st);
                     if (::truncate((dir + "/" + name).c_str(), st.st_size - 8) != 0) std::abort();
                 }
         },
         kOld, {"m"}},
        {"a record of another user's, left alone", [&](int d, int m) { record(d, m, 4, false); }, false,
         [](const std::string& dir) {
             for (const std::string& name : names_in(dir))
                 if (pisko_name_kind(name) == ".bak" && ::chown((dir + "/" + name).c_str(), 1, 1) != 0) std::abort();
         },
         "new " + kOld.substr(4), {"m", ".bak"}, false, true},
        {"a write in place in a directory that takes no new file, cut off",
         [&](int d, int m) { record(d, m, 4, false); }, false, nullptr, kOld, {"m"}, true},
    };
    for (const Case& c : cases) {
        if (c.needs_root && !kRoot) continue;
        SaveScratch s;
        Tree{s.dir}.file("m", kOld, 0666);
        if (c.directory_takes_no_file) Tree{s.dir}.mode(0555);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t writer = start_child(s.state, [&] {
            ::close(ready[0]);
            int dir = ::open(s.dir.c_str(), O_PATH | O_DIRECTORY);
            int m = ::open((s.dir + "/m").c_str(), O_RDWR);
            if (dir < 0 || m < 0 || lock_whole(m, F_WRLCK, false) != Lock::held) return 70;
            c.writer(dir, m);
            if (!c.still_running) return 0;
            // Says it is at that point, then waits to be killed once the start is done.
            if (::write(ready[1], "r", 1) != 1) return 71;
            for (;;) ::pause();
        });
        ::close(ready[1]);
        char r;
        if (c.still_running) {
            ASSERT_EQ(::read(ready[0], &r, 1), 1) << c.name;
        } else {
            ASSERT_EQ(wait_child(writer), 0) << c.name;
        }
        if (c.afterwards) c.afterwards(s.dir);
        ASSERT_EQ(start_in(s.dir, s.state), 0) << c.name;
        std::set<std::string> names;
        for (const std::string& name : names_in(s.dir)) names.insert(pisko_name_kind(name));
        EXPECT_EQ(names, c.names_after) << c.name;
        EXPECT_EQ(read_bytes(s.dir + "/m"), c.text_after) << c.name;
        EXPECT_TRUE(names_in(s.records).empty()) << c.name;
        if (c.still_running) {
            ::kill(writer, SIGKILL);
            wait_child(writer);
        }
        ::close(ready[0]);
    }
}

}  // namespace
}  // namespace pisko::test
