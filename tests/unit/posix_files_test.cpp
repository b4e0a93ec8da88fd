// The real file layer on a scratch directory: what a save leaves on disk.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/posix/posix_files.h"
#include "platform/posix_io/safe_open.h"
#include "support/file_tree.h"

namespace pisko::test {
namespace {

// One case of the table in the test below. The rows are filled in by position, so a row that sets
// a late field spells out those before it: "false, false, 4" is needs_root, as_root and
// size_limit. A new field belongs at the end, or the values in existing rows shift to other
// fields.
struct ReplaceRow {
    const char* name;
    std::function<void(const Tree&)> setup;
    // An errno value, 0 for a save that worked. No row expects 99, which the test returns when its
    // own preparation in the start directory fails.
    int error;                          // the save's result
    // Compared as an ordered list, so a row names its entries in alphabetical order. A file shows
    // mode, owner:group and text; links=, acl= and attributes follow where the setup made them.
    std::vector<std::string> after;     // the whole directory's listing after it
    bool needs_root = false;            // other owners than the user take root to set up
    bool as_root = false;               // root saves, not the user
    std::optional<rlim_t> size_limit = {};  // RLIMIT_FSIZE for the save
    bool start_file = false;            // saved through the start directory, as pisko.cfg is
    bool needs_attributes = false;      // a file system that keeps ACLs and user.* attributes
    // Two rows use "via/m" instead, to reach the file through a linked directory.
    std::string path = "m";             // what is saved, in the scratch directory
};

// Each row builds a directory, saves "new text" to one path in it, then compares both the error
// and the full listing. Comparing the full listing is what catches a temporary file or a copy of
// the old text left behind.
TEST(PosixFiles, ReplaceLeavesOldOrNewAndNothingElse) {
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
             // Mode 0640 differs from the 0644 that a file created afresh gets in these rows, so
             // the listing shows that the mode came from the link's target.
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
             // Of 04755 only the read and write bits survive: without setuid and the execute bits
             // it is 0644.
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
             // Anyone may write to the target, so its mode cannot be the cause of the EACCES. What
             // remains is the link's owner, a third user, in a directory with mode 01777.
             t.file("target", "aim", 0666);
             t.link("m", "target", kOther);
             t.mode(01777);
         },
         EACCES, {"m -> target", "target 0666 user:user 'aim'"}, true},
        {"the user's own link in a sticky directory: followed",
         [](const Tree& t) {
             // Same target and directory mode as in the row before; only the link's owner differs,
             // and here the save goes through.
             t.file("target", "aim", 0666);
             t.link("m", "target");
             t.mode(01777);
         },
         0, {"m -> target", "target 0666 user:user 'new text'"}},
        {"hard link: both names new",
         [](const Tree& t) {
             t.file("m", "old", 0640);
             // Both names share one inode. Renaming a new file over m would leave n with the old
             // text, so new text under both names with links=2 means the file itself was written.
             t.hard_link("n", "m");
         },
         0, {"m 0640 user:user links=2 'new text'", "n 0640 user:user links=2 'new text'"}},
        {"hard link, the in-place write fails: the old text put back",
         [](const Tree& t) {
             // Three bytes fit under this row's limit of 4, so the old text can be put back after
             // the 8 bytes of "new text" have failed.
             t.file("m", "old", 0640);
             t.hard_link("n", "m");
         },
         EFBIG, {"m 0640 user:user links=2 'old'", "n 0640 user:user links=2 'old'"}, false, false, 4},
        {"hard link, no room for the copy of the old text: nothing written, no copy left",
         [](const Tree& t) {
             // Eight bytes here, over the limit of 4, so it is already the copy of the old text
             // that fails, before m is touched.
             t.file("m", "old text", 0640);
             t.hard_link("n", "m");
         },
         EFBIG, {"m 0640 user:user links=2 'old text'", "n 0640 user:user links=2 'old text'"}, false, false, 4},
        {"read-only directory, writable file: in place",
         [](const Tree& t) {
             // The old text has 21 bytes and the new one 8. Without a cut to the new length, the
             // tail of the old text would show in the listing.
             t.file("m", "an older, longer text", 0640);
             // The mode comes last: once the directory is 0555, an ordinary user can add no more
             // entries to it.
             t.mode(0555);
         },
         0, {"m 0640 user:user 'new text'"}},
        {"read-only directory, the in-place write fails: the old text put back",
         [](const Tree& t) {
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
             // The link's text is relative. The save runs with "/" as its working directory, so
             // the link has to be resolved from the held start directory to end up in dots.
             t.link("m", "dots/pisko.cfg");
         },
         0, {"dots/ 0755 user:user", "dots/pisko.cfg 0644 user:user 'new text'", "m -> dots/pisko.cfg"}, false, false,
         {}, true},
        {"read-only file refused for root too", [](const Tree& t) { t.file("m", "old", 0444); }, EACCES,
         {"m 0444 user:user 'old'"}, false, true},
        {"another's link as a directory of the path, in a sticky directory anyone may write to: not followed",
         [=](const Tree& t) {
             t.dir("real");
             // The file m does not exist in real, and the expected listing has no real/m: a
             // refused save must not create it there either.
             t.link("via", "real", kOther);
             t.mode(01777);
         },
         EACCES, {"real/ 0755 user:user", "via -> real"}, true, false, {}, false, false, "via/m"},
        {"the user's own link as a directory in a sticky directory: followed",
         [](const Tree& t) {
             t.dir("real");
             t.link("via", "real");
             t.mode(01777);
         },
         0, {"real/ 0755 user:user", "real/m 0644 user:user 'new text'", "via -> real"}, false, false, {}, false, false,
         "via/m"},
        {"another's file in a sticky directory anyone may write to: not written into",
         [=](const Tree& t) {
             // Mode 0666 would let the user write. Root's file with the same mode is written in
             // place in an earlier row, where the directory is not sticky.
             t.file("m", "theirs", 0666, kOther, kOther);
             t.mode(01777);
         },
         EACCES, {"m 0666 1:1 'theirs'"}, true},
        // The mode's group bits of a file with an ACL are its mask: the
        // group's own entry stays r--, whatever the mask lets named entries do.
        {"ACL and user attribute kept, the group's entry unchanged",
         [](const Tree& t) {
             t.file("m", "old", 0644);
             // This turns the 0644 above into the 0664 of the listing, as the mask rw- is shown in
             // place of the group's bits. A new file given only mode 0664 would let the group
             // write, which g::r-- does not.
             t.acl("m", "u::rw-,u:1:rw-,g::r--,m::rw-,o::r--");
             t.attribute("m", "user.note", "kept");
         },
         0, {"m 0664 user:user 'new text' acl=u::rw-,u:1:rw-,g::r--,m::rw-,o::r-- user.note=kept"}, false, false, {},
         false, true},
        {"a hard link with an ACL: written in place, ACL kept",
         [](const Tree& t) {
             t.file("m", "old", 0644);
             // The listing shows 0660: rw- for the owner, the mask rw- as the group's bits,
             // nothing for others.
             t.acl("m", "u::rw-,g::r--,g:1:rw-,m::rw-,o::---");
             t.hard_link("n", "m");
         },
         0,
         {"m 0660 user:user links=2 'new text' acl=u::rw-,g::r--,g:1:rw-,m::rw-,o::---",
          "n 0660 user:user links=2 'new text' acl=u::rw-,g::r--,g:1:rw-,m::rw-,o::---"},
         false, false, {}, false, true},
        {"the directory's default ACL gives the new file no right the old one lacked",
         [](const Tree& t) {
             t.file("m", "old", 0640);
             // A file created here inherits an entry for user 1. The expected line has no acl=
             // part, so the replacement must end up without the inherited entries.
             t.default_acl("u::rwx,u:1:rwx,g::r-x,m::rwx,o::r-x");
         },
         0, {"m 0640 user:user 'new text'"}, false, false, {}, false, true},
        {"root keeps a trusted attribute", [](const Tree& t) {
             t.file("m", "old", 0640);
             // Linux lets only a privileged process see or set trusted.* attributes, so this row
             // needs root for the save as well as for the setup.
             t.attribute("m", "trusted.note", "kept");
         },
         0, {"m 0640 user:user 'new text' trusted.note=kept"}, true, true, {}, false, true},
        {"a security attribute the user may not set: written in place, kept",
         [](const Tree& t) {
             t.file("m", "an older, longer text", 0644);
             t.attribute("m", "security.note", "label");
         },
         0, {"m 0644 user:user 'new text' security.note=label"}, true, false, {}, false, true},
        {"a security attribute the user may not set on a file the user cannot read: refused",
         [](const Tree& t) {
             // The user can neither give the label to a new file nor read the old text to keep a
             // copy for a write in place. Without the label, the same mode 0200 is saved in an
             // earlier row.
             t.file("m", "old", 0200);
             t.attribute("m", "security.note", "label");
         },
         EACCES, {"m 0200 user:user 'old' security.note=label"}, true, false, {}, false, true},
    };
    // The scratch directories are on /tmp: ext4 here, which keeps every kind of attribute.
    const std::string attributes = attributes_missing();
    for (const ReplaceRow& row : rows) {
        // Rows that need root are passed over without a word; those that lack attributes print the
        // reason.
        if (row.needs_root && !kRoot) continue;
        if (row.needs_attributes && !attributes.empty()) {
            std::printf("skipped \"%s\": %s\n", row.name, attributes.c_str());
            continue;
        }
        Scratch scratch;
        const std::string& dir = scratch.dir;
        // The setup runs before the size limit is set, so a row may start with a text longer than
        // its own limit.
        row.setup(Tree{dir});
        // The body changes the size limit, a signal's handling and the working directory. These
        // belong to the whole process and would otherwise carry over into later rows.
        int error = in_child(
            [&] {
                if (row.size_limit) {
                    std::signal(SIGXFSZ, SIG_IGN);  // the failed write is reported, not fatal
                    // With a limit of 4, the first four bytes of "new text" may still be written;
                    // going on past them fails with EFBIG.
                    rlimit limit{*row.size_limit, *row.size_limit};
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                }
                PosixFiles files;
                if (!row.start_file) return files.replace_file(dir + "/" + row.path, fresh).error;
                // The order matters: enter the directory, hold it, then leave for "/". After that,
                // a name looked up from the working directory would miss the scratch directory.
                if (::chdir(dir.c_str()) != 0 || !files.hold_start_dir().ok() || ::chdir("/") != 0) return 99;
                return files.replace_start_file(row.path, fresh).error;
            },
            row.as_root);
        EXPECT_EQ(error, row.error) << row.name;
        EXPECT_EQ(listing(dir), row.after) << row.name;
    }
}

// The sound export opens its file by the rules every file Pisko writes keeps.
TEST(PosixFiles, TheSoundExportOpensItsFileByTheSameRules) {
    const uid_t kOther = 1;
    struct Row {
        const char* name;
        std::function<void(const Tree&)> setup;
        int error;
        std::vector<std::string> after;
        // Also skips the row when the tests do not run as root; here the rows that need root for
        // the setup are the same ones that open the file as root.
        bool as_root = false;
    };
    const Row rows[] = {
        {"a new file", [](const Tree&) {}, 0, {"x.wav 0644 user:user 'wav'"}},
        {"the user's own file, emptied", [](const Tree& t) { t.file("x.wav", "an older, longer sound", 0640); }, 0,
         {"x.wav 0640 user:user 'wav'"}},
        {"a read-only file, refused for root too", [](const Tree& t) { t.file("x.wav", "kept", 0444); }, EACCES,
         {"x.wav 0444 user:user 'kept'"}, true},
        {"another's link in a sticky directory anyone may write to: not followed by root",
         [=](const Tree& t) {
             t.file("target", "root's", 0644, 0, 0);
             t.link("x.wav", "target", kOther);
             t.mode(01777);
         },
         EACCES, {"target 0644 root:root 'root's'", "x.wav -> target"}, true},
        {"another's file there: not written into by root",
         [=](const Tree& t) {
             // Permissions do not stop root from writing here, so the refusal has to come from the
             // file's owner and the sticky directory.
             t.file("x.wav", "theirs", 0666, kOther, kOther);
             t.mode(01777);
         },
         EACCES, {"x.wav 0666 1:1 'theirs'"}, true},
    };
    for (const Row& row : rows) {
        if (row.as_root && !kRoot) continue;
        Scratch scratch;
        row.setup(Tree{scratch.dir});
        int error = in_child(
            [&] {
                Fd fd;
                FileResult opened = open_for_writing(scratch.dir + "/x.wav", fd);
                // Opening is expected to empty the file: three bytes written over the longer sound
                // would otherwise leave its tail in the listing.
                if (opened.ok() && ::write(fd.get(), "wav", 3) != 3) return 99;
                return opened.error;
            },
            row.as_root);
        EXPECT_EQ(error, row.error) << row.name;
        EXPECT_EQ(listing(scratch.dir), row.after) << row.name;
    }
}

// The start directory is held open: renamed, it is still where pisko.cfg goes;
// deleted, saving fails instead of writing somewhere else.
TEST(PosixFiles, StartDirectoryIsReachedThroughItsDescriptor) {
    Scratch scratch;
    const std::string& dir = scratch.dir;
    // Each step that can fail returns its own number from 90 to 97, so a failed outcome tells
    // which step it was.
    int outcome = in_child([&] {
        const std::string start = dir + "/start", moved = dir + "/moved", gone = dir + "/gone";
        if (::mkdir(start.c_str(), 0755) != 0 || ::mkdir(gone.c_str(), 0755) != 0) return 90;
        PosixFiles files;
        if (::chdir(start.c_str()) != 0 || !files.hold_start_dir().ok()) return 91;
        // Renamed only after it is held, and left for "/", so neither the old path nor the working
        // directory leads there any more.
        if (::rename(start.c_str(), moved.c_str()) != 0 || ::chdir("/") != 0) return 92;
        if (!files.replace_start_file("pisko.cfg", "saved").ok()) return 93;
        std::string back;
        if (!files.read_file_start(moved + "/pisko.cfg", [&](std::string_view p) {
                back.append(p);
                return true;
            }).ok() || back != "saved")
            return 94;
        if (!files.change_to_start_dir().ok() || files.current_dir() != moved) return 95;

        // A second object, since the first one holds the renamed directory.
        PosixFiles in_gone;
        // The open descriptor keeps the removed directory alive, but the system accepts no new
        // entry in it, so the save below has to fail.
        if (::chdir(gone.c_str()) != 0 || !in_gone.hold_start_dir().ok() || ::rmdir(gone.c_str()) != 0) return 96;
        FileResult lost = in_gone.replace_start_file("pisko.cfg", "x");
        return lost.ok() ? 97 : 0;
    });
    EXPECT_EQ(outcome, 0);
    // Neither start nor gone may have been created again by a save that fell back on the old path.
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
        // Thirty levels of 200 characters and a slash make 6030, beyond Linux's PATH_MAX of 4096,
        // while each name stays under the limit of 255. Going down one level at a time keeps every
        // call's path short.
        for (int depth = 0; depth < 30; ++depth)
            if (::mkdir(part.c_str(), 0755) != 0 || ::chdir(part.c_str()) != 0) return 91;
        PosixFiles files;
        if (!files.hold_start_dir().ok()) return 92;
        if (::chdir("/") != 0 || !files.replace_start_file("pisko.cfg", "deep").ok()) return 93;
        std::string back;
        // The result is not looked at: a read that fails or stops early leaves back different from
        // "deep", which the next check catches.
        files.read_start_file("pisko.cfg", [&](std::string_view p) {
            back.append(p);
            return true;
        });
        if (back != "deep") return 94;
        // The length check also proves that the directory really was too deep; without it the test
        // could pass on an ordinary path.
        if (!files.change_to_start_dir().ok() || files.current_dir().size() <= PATH_MAX) return 95;
        return 0;
    });
    EXPECT_EQ(outcome, 0);
}

}  // namespace
}  // namespace pisko::test
