#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "e2e/wav_reading.h"

namespace pisko::e2e {
namespace {

std::string alt(char letter) { return std::string("\x1b") + letter; }

// A named pipe is refused as a message file both ways, instead of waiting
// for a partner forever: it is no disk's file, so "Device error" stands where
// a disk's error would.
TEST(FilesE2e, NamedPipeIsNoMessageFile) {
    PtySession p;
    ASSERT_EQ(mkfifo((p.dir() + "/pipe").c_str(), 0600), 0);
    ASSERT_TRUE(p.wait_for_text(1, "Kraj")) << p.screen_text();

    p.send(alt('d'));
    ASSERT_TRUE(p.wait_for_text(25, " [ ] Pisanje")) << p.screen_text();
    p.send(alt('p'));
    ASSERT_TRUE(p.wait_for_text(15, "<Enter> za kraj unosenja poruke!!")) << p.screen_text();
    p.send("e\r");
    ASSERT_TRUE(p.wait_for_text(15, "Signaliziraj")) << p.screen_text();
    p.send(alt('p'));
    ASSERT_TRUE(p.wait_for_text(21, " Unesite ime datoteke: ")) << p.screen_text();
    p.send("pipe\r");
    ASSERT_TRUE(p.wait_for_text(21, "Device error")) << p.screen_text();
    p.send("x");
    ASSERT_TRUE(p.wait_for_text(21, " Unesite ime datoteke: ")) << p.screen_text();
    p.send("\r\x1b");  // no name: back to the buttons; Esc closes the message box
    ASSERT_TRUE(p.wait_until([&] { return !row_has(p, 15, "Signaliziraj"); })) << p.screen_text();

    p.send(alt('d'));
    ASSERT_TRUE(p.wait_for_text(25, " [ ] Pisanje")) << p.screen_text();
    p.send(alt('c'));
    ASSERT_TRUE(p.wait_for_text(19, "<ENTER> za unosenje imena datoteke!")) << p.screen_text();
    p.send("\r");
    ASSERT_TRUE(p.wait_for_text(19, "Ime datoteke: ")) << p.screen_text();
    p.send("pipe\r");
    ASSERT_TRUE(p.wait_for_text(6, "Device error")) << p.screen_text();
    p.send("x");
    ASSERT_TRUE(p.wait_for_text(19, "<ENTER> za unosenje imena datoteke!")) << p.screen_text();
    p.send("\x1b");
    ASSERT_TRUE(p.wait_until([&] { return !row_has(p, 19, "<ENTER>"); })) << p.screen_text();
    p.send(alt('k'));
    ASSERT_TRUE(p.wait_for_text(11, "(d/n)?")) << p.screen_text();
    p.send("d");
    EXPECT_EQ(p.wait_exit(), 0);
}

// A disk that fails where the name "bad" stands, through the shim.
PtyOptions failing_disk(const std::string& start_in = "") {
    PtyOptions options;
    options.start_in = start_in;
    options.env = {{"LD_PRELOAD", PISKO_FAILING_DISK},
                   {"PISKO_FAILING_NAME", "bad"},
                   // The shim comes before the sanitizers' runtime in an instrumented build.
                   {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    return options;
}

void open_browser(PtySession& p) {
    ASSERT_TRUE(p.wait_for_text(1, "Kraj")) << p.screen_text();
    p.send(alt('d'));
    ASSERT_TRUE(p.wait_for_text(25, " [ ] Pisanje")) << p.screen_text();
    p.send(alt('c'));
    ASSERT_TRUE(p.wait_for_text(19, "<ENTER> za unosenje imena datoteke!")) << p.screen_text();
}

void leave(PtySession& p) {
    p.send(alt('k'));
    ASSERT_TRUE(p.wait_for_text(11, "(d/n)?")) << p.screen_text();
    p.send("d");
    EXPECT_EQ(p.wait_exit(), 0);
}

// A directory the disk cannot list shows its error once, then the start
// directory, which can be listed.
TEST(FilesE2e, AnUnreadableDirectoryShowsItsErrorOnceThenTheStartDirectory) {
    PtySession p(failing_disk());
    ASSERT_EQ(mkdir((p.dir() + "/bad").c_str(), 0755), 0);
    open_browser(p);
    p.send(alt('r'));
    ASSERT_TRUE(p.wait_for_text(19, "Direktorij  : ")) << p.screen_text();
    p.send("bad\r");
    ASSERT_TRUE(p.wait_for_text(6, "'Read fault !'")) << p.screen_text();
    p.send("x");
    const std::string start = p.dir().substr(p.dir().rfind('/') + 1);
    ASSERT_TRUE(p.wait_until([&] { return row_has(p, 7, start + "\\ ") && !row_has(p, 6, "Read fault"); }))
        << p.screen_text();
    EXPECT_TRUE(row_has(p, 19, "<ENTER> za unosenje imena datoteke!")) << p.screen_text();
    p.send("\x1b");
    ASSERT_TRUE(p.wait_until([&] { return !row_has(p, 19, "<ENTER>"); })) << p.screen_text();
    leave(p);
}

// Started in a directory the disk cannot list, the browser shows the error
// once and closes to the menu bar, which goes on working.
TEST(FilesE2e, AnUnreadableStartDirectoryShowsItsErrorOnceThenTheMenuBar) {
    PtySession p(failing_disk("bad"));
    ASSERT_TRUE(p.wait_for_text(1, "Kraj")) << p.screen_text();
    p.send(alt('d'));
    ASSERT_TRUE(p.wait_for_text(25, " [ ] Pisanje")) << p.screen_text();
    p.send(alt('c'));
    ASSERT_TRUE(p.wait_for_text(6, "'Read fault !'")) << p.screen_text();
    p.send("x");
    ASSERT_TRUE(p.wait_until([&] { return !row_has(p, 6, "Read fault") && !row_has(p, 19, "<ENTER>"); }))
        << p.screen_text();
    // The next keys work the menu bar; the error does not come back.
    p.send(alt('k'));
    ASSERT_TRUE(p.wait_for_text(11, "(d/n)?")) << p.screen_text();
    EXPECT_FALSE(row_has(p, 6, "Read fault")) << p.screen_text();
    p.send("d");
    EXPECT_EQ(p.wait_exit(), 0);
}

// A message the disk cannot read goes back to choosing the file to load,
// never to the save's name entry: typed again, it is loaded, not written over.
TEST(FilesE2e, AnUnreadableMessageGoesBackToLoadingAndIsNeverWrittenOver) {
    PtySession p(failing_disk());
    const std::string bad = p.dir() + "/bad";
    {
        std::ofstream(bad) << "good text";
    }
    open_browser(p);
    for (int attempt = 0; attempt < 2; ++attempt) {
        p.send("\r");
        ASSERT_TRUE(p.wait_for_text(19, "Ime datoteke: ")) << p.screen_text();
        p.send("bad\r");
        ASSERT_TRUE(p.wait_for_text(6, "'Read fault !'")) << p.screen_text();
        EXPECT_EQ(p.screen_text().find("Unesite ime datoteke"), std::string::npos) << p.screen_text();
        p.send("x");
        ASSERT_TRUE(p.wait_until([&] {
            return !row_has(p, 6, "Read fault") && row_has(p, 19, "<ENTER> za unosenje imena datoteke!");
        })) << p.screen_text();
    }
    p.send("\x1b");
    ASSERT_TRUE(p.wait_until([&] { return !row_has(p, 19, "<ENTER>"); })) << p.screen_text();
    leave(p);
    EXPECT_EQ(read_all(bad), "good text");
}

// Saving under a symlink writes the file it names and leaves the link a
// link; a link to a directory gets the open error, and the name is asked again.
TEST(FilesE2e, SavingThroughASymlinkWritesItsFileAndKeepsTheLink) {
    PtySession p;
    const std::string dir = p.dir();
    ASSERT_EQ(mkdir((dir + "/dots").c_str(), 0755), 0);
    ASSERT_EQ(symlink("dots/msg", (dir + "/lnk").c_str()), 0);
    ASSERT_EQ(symlink("dots", (dir + "/dirlink").c_str()), 0);
    ASSERT_TRUE(p.wait_for_text(1, "Kraj")) << p.screen_text();

    p.send(alt('d'));
    ASSERT_TRUE(p.wait_for_text(25, " [ ] Pisanje")) << p.screen_text();
    p.send(alt('p'));
    ASSERT_TRUE(p.wait_for_text(15, "<Enter> za kraj unosenja poruke!!")) << p.screen_text();
    p.send("sos\r");
    ASSERT_TRUE(p.wait_for_text(15, "Signaliziraj")) << p.screen_text();
    p.send(alt('p'));
    ASSERT_TRUE(p.wait_for_text(21, " Unesite ime datoteke: ")) << p.screen_text();
    p.send("dirlink\r");
    ASSERT_TRUE(p.wait_for_text(21, " Greska pri otvaranju datoteke.")) << p.screen_text();
    p.send("x");
    ASSERT_TRUE(p.wait_for_text(21, " Unesite ime datoteke: ")) << p.screen_text();
    p.send("lnk\r");
    ASSERT_TRUE(p.wait_until([&] { return !row_has(p, 21, "Unesite"); })) << p.screen_text();
    EXPECT_EQ(read_all(dir + "/dots/msg"), std::string("sos\0", 4));
    struct stat st {};
    ASSERT_EQ(lstat((dir + "/lnk").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat((dir + "/dirlink").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    p.send("\x1b");  // Esc closes the message box
    ASSERT_TRUE(p.wait_until([&] { return !row_has(p, 15, "Signaliziraj"); })) << p.screen_text();
    p.send(alt('k'));
    ASSERT_TRUE(p.wait_for_text(11, "(d/n)?")) << p.screen_text();
    p.send("d");
    EXPECT_EQ(p.wait_exit(), 0);
}

// Started with standard output closed, Pisko writes its usage text nowhere
// rather than into the sound file that would otherwise take descriptor 1.
TEST(FilesE2e, ClosedStandardOutputTakesNoFileOfPiskos) {
    char pattern[] = "/tmp/pisko-closed-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern, wav = dir + "/out.wav";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(STDOUT_FILENO);
        if (::chdir(dir.c_str()) != 0) ::_exit(99);
        ::setenv("PISKO_AUDIO", ("wav:" + wav).c_str(), 1);
        ::execl(PISKO_BINARY, "pisko", "/?", static_cast<char*>(nullptr));
        ::_exit(98);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::string written = read_all(wav), settings = read_all(dir + "/pisko.cfg");
    ::unlink(wav.c_str());
    ::unlink((dir + "/pisko.cfg").c_str());
    ::rmdir(dir.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Nothing sounds, so no WAV is made; and the usage went into none of the
    // files the program opened.
    EXPECT_EQ(written, "");
    EXPECT_EQ(settings, "[Pisko ver. 1.0T]\nFq(Hz)=800\nsgnl(delay)=100");
}

// Started in a directory that was deleted, Pisko cannot keep pisko.cfg there:
// it says so and ends with status 1, and writes no pisko.cfg anywhere else.
TEST(FilesE2e, DeletedStartDirectoryFailsWithPiskosOwnError) {
    struct stat before {};
    const bool root_had_one = ::stat("/pisko.cfg", &before) == 0;
    char pattern[] = "/tmp/pisko-deleted-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(err[1], STDERR_FILENO);
        ::close(err[0]);
        if (::chdir(dir.c_str()) != 0 || ::rmdir(dir.c_str()) != 0) ::_exit(99);
        ::setenv("PISKO_AUDIO", "none", 1);
        ::execl(PISKO_BINARY, "pisko", "E", static_cast<char*>(nullptr));
        ::_exit(98);
    }
    ::close(err[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(said.rfind("pisko: datoteka pisko.cfg se ne moze zapisati u ", 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    struct stat after {};
    if (!root_had_one) {
        EXPECT_NE(::stat("/pisko.cfg", &after), 0);
    }
}

}  // namespace
}  // namespace pisko::e2e
