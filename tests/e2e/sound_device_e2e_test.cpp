// The real binary's choice of sound device: what --help opens, and the PC
// speaker backend writing its events to a file that stands in for the device.
#include <gtest/gtest.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "e2e/pty_harness.h"

namespace pisko::e2e {
namespace {

// ALSA pointed at a device that cannot exist: any attempt to open it is told.
class NoAlsaDevice : public testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/pisko-noalsa-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        std::ofstream(dir_ + "/alsa.conf") << "pcm.!default { type hw card 99 }\n";
        setenv("ALSA_CONFIG_PATH", (dir_ + "/alsa.conf").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ALSA_CONFIG_PATH");
        std::remove((dir_ + "/alsa.conf").c_str());
        rmdir(dir_.c_str());
    }
    std::string dir_;
};

TEST_F(NoAlsaDevice, HelpAndVersionOpenNoSoundDevice) {
    for (const char* option : {"--help", "--version"}) {
        PtyOptions options;
        options.args = {option};
        options.audio = "alsa";
        PtySession p(options);
        EXPECT_EQ(p.wait_exit(), 0) << option;
        EXPECT_NE(p.screen_text().find("pisko"), std::string::npos) << option;
        EXPECT_EQ(p.screen_text().find("se ne moze otvoriti"), std::string::npos) << option;
    }
    PtyOptions text;  // while a text to sound is told that there is no device
    text.args = {"e", "1"};
    text.audio = "alsa";
    PtySession p(text);
    EXPECT_EQ(p.wait_exit(), 0);
    EXPECT_NE(p.screen_text().find("zvucni uredaj se ne moze otvoriti"), std::string::npos);
}

// A speaker that cannot be opened: while the menu program runs silently the
// terminal's title says so (the PC screen stays as it is), and the end gives
// the title back and writes the line.
TEST(SoundDeviceE2e, NoSoundIsShownInTheTitleWhileTheProgramRuns) {
    PtyOptions options;
    options.audio = "pcspkr:/nonexistent/speaker";
    PtySession p(options);
    ASSERT_TRUE(p.wait_for_text(1, "Kraj")) << p.screen_text();
    const std::string note = "\x1b]0;Pisko - PC zvucnik /nonexistent/speaker se ne moze otvoriti (";
    EXPECT_EQ(p.output().find(note), std::string::npos) << "said before any sound";
    p.send("\x1b"
           "a");
    ASSERT_TRUE(p.wait_for_text(25, " [\u25A0] Lista Morseovog koda")) << p.screen_text();
    p.send("\x1b"
           "e");  // E sounds, silently
    ASSERT_TRUE(p.wait_until([&] { return p.output().find(note) != std::string::npos; })) << p.output();
    const std::size_t shown = p.output().find(note);
    EXPECT_NE(p.output().rfind("\x1b[22;0t", shown), std::string::npos) << "the own title not kept";
    EXPECT_NE(p.output().find("nastavljam bez zvuka\x07", shown), std::string::npos);
    EXPECT_EQ(p.screen_text().find("zvucnik"), std::string::npos) << "on the PC screen";
    p.send("\x1b");
    ASSERT_TRUE(p.wait_for_text(25, std::string(54, ' '))) << p.screen_text();
    p.send("\x1b"
           "k");
    ASSERT_TRUE(p.wait_for_text(11, "Zaista zelite izlaz iz Pisko-a (d/n)?")) << p.screen_text();
    p.send("d");
    ASSERT_EQ(p.wait_exit(), 0);
    const std::size_t given_back = p.output().find("\x1b]0;\x07\x1b[23;0t", shown);
    ASSERT_NE(given_back, std::string::npos);
    EXPECT_LT(given_back, p.output().rfind("\x1b[?1049l"));
    EXPECT_NE(p.screen_text().find("pisko: PC zvucnik /nonexistent/speaker se ne moze otvoriti"), std::string::npos)
        << p.screen_text();
}

TEST(SoundDeviceE2e, PcSpeakerGetsATonePerElement) {
    char name[] = "/tmp/pisko-pcspkr-e2e-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    PtyOptions options;
    options.args = {"a", "5", "600"};
    options.audio = std::string("pcspkr:") + name;
    PtySession p(options);
    EXPECT_EQ(p.wait_exit(), 0);
    std::ifstream in(name, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(in)), {});
    std::remove(name);
    ASSERT_EQ(b.size(), 4 * sizeof(input_event));  // dot and dash: on, off, on, off
    std::vector<int> hz;
    for (std::size_t at = 0; at < b.size(); at += sizeof(input_event)) {
        input_event ev{};
        std::memcpy(&ev, b.data() + at, sizeof ev);
        EXPECT_EQ(ev.type, EV_SND);
        EXPECT_EQ(ev.code, SND_TONE);
        hz.push_back(ev.value);
    }
    EXPECT_EQ(hz, (std::vector<int>{600, 0, 600, 0}));
}

// Ctrl-Z while a command-line tone sounds on the PC speaker: the speaker goes
// quiet and the cursor shows while stopped, and both are taken back after.
TEST(SoundDeviceE2e, AStopSilencesThePcSpeakerAndShowsTheCursor) {
    char name[] = "/tmp/pisko-pcspkr-stop-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    auto events = [&] {
        std::ifstream in(name, std::ios::binary);
        std::vector<char> b((std::istreambuf_iterator<char>(in)), {});
        std::vector<int> hz;
        for (std::size_t at = 0; at + sizeof(input_event) <= b.size(); at += sizeof(input_event)) {
            input_event ev{};
            std::memcpy(&ev, b.data() + at, sizeof ev);
            hz.push_back(ev.value);
        }
        return hz;
    };
    PtyOptions options;
    options.args = {"e", "-1", "600"};  // a dot of 65535 ms
    options.audio = std::string("pcspkr:") + name;
    PtySession p(options);
    ASSERT_TRUE(p.wait_until([&] { return events().size() == 1; }));
    const std::size_t before = p.output().size();
    p.terminate(SIGTSTP);
    ASSERT_TRUE(p.wait_until([&] { return events().size() == 3; })) << events().size();
    EXPECT_EQ(events(), (std::vector<int>{600, 0, 600}));
    // The speaker's file may be read before the pty's bytes are: wait for them.
    EXPECT_TRUE(p.wait_until([&] { return p.output().find("\x1b[?25h", before) != std::string::npos; }))
        << "the cursor was not shown while stopped";
    p.terminate();
    EXPECT_EQ(p.wait_exit(), 128 + SIGTERM);
    EXPECT_EQ(events().back(), 0);
    std::remove(name);
}

}  // namespace
}  // namespace pisko::e2e
