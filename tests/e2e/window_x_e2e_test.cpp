// The window face under a real X server: keys typed by X events (xdotool,
// through XTEST) while a letter sounds, and the close request a window
// manager sends for the close button (WM_DELETE_WINDOW). The sound goes to
// the PC-speaker backend writing its timed tone events to a file, so the
// program is paced by the clock as with a speaker.
#include <linux/input.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "e2e/program_idle.h"
#include "e2e/x_close_request.h"
#include "e2e/xterm_session.h"

namespace pisko::e2e {
namespace {

// A tone: when it began and how long it lasted, in ms of the monotonic clock.
struct Heard {
    double start_ms, length_ms;
};

class WindowOnX : public testing::Test {
protected:
    void SetUp() override {
        if (!x_.reason().empty()) GTEST_SKIP() << x_.reason();
        if (!on_path("xdotool")) GTEST_SKIP() << "xdotool is not installed";
        char dir[] = "/tmp/pisko-window-x-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        std::ofstream(dir_ + "/pisko.cfg") << "[Pisko ver. 1.0T]\nFq(Hz)=800\nsgnl(delay)=100\n";
        std::ofstream(dir_ + "/tones");  // the speaker's stand-in, there before the program
        // Under the sanitizers: D-Bus, which SDL's X11 driver starts, keeps
        // an allocation to the end; it is not the program's.
        std::ofstream(dir_ + "/lsan.supp") << "leak:libdbus-1.so\n";
        env_ = {"DISPLAY=" + x_.display(), "HOME=" + dir_, "PATH=/usr/bin:/bin",
                "LSAN_OPTIONS=suppressions=" + dir_ + "/lsan.supp"};
        pisko_ = Child({"sh", "-c",
                        "cd '" + dir_ + "' && PISKO_AUDIO='" + audio() + "' " PISKO_BINARY
                        " --window --scale 1 2>'" + dir_ + "/err'; echo $? > '" + dir_ + "/status'"},
                       env_, "");
        const RunResult found = run_command({"xdotool", "search", "--sync", "--name", "^Pisko$"}, env_);
        ASSERT_EQ(found.status, 0) << read(dir_ + "/err");
        window_ = found.output.substr(0, found.output.find('\n'));
        ASSERT_FALSE(window_.empty());
        ASSERT_TRUE(xdotool({"windowfocus", "--sync", window_}));
        // The program (the shell's child: pisko, which became pisko-window) waits for keys.
        program_ = first_child(pisko_.pid());
        ASSERT_GT(program_, 0);
        ASSERT_TRUE(wait_until_idle(program_)) << read(dir_ + "/err");
    }
    void TearDown() override {
        pisko_ = Child();
        if (!dir_.empty()) std::ignore = std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    virtual std::string audio() const { return "pcspkr:" + dir_ + "/tones"; }
    bool xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        return run_command(args, env_).status == 0;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The tones written so far; a tone still sounding counts with length 0.
    std::vector<Heard> tones() const {
        const std::string b = read(dir_ + "/tones");
        std::vector<Heard> heard;
        for (std::size_t at = 0; at + sizeof(input_event) <= b.size(); at += sizeof(input_event)) {
            input_event ev{};
            std::memcpy(&ev, b.data() + at, sizeof ev);
            const double ms = static_cast<double>(ev.time.tv_sec) * 1000.0 + static_cast<double>(ev.time.tv_usec) / 1000.0;
            if (ev.value != 0) heard.push_back({ms, 0});
            else if (!heard.empty() && heard.back().length_ms == 0) heard.back().length_ms = ms - heard.back().start_ms;
        }
        return heard;
    }
    bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    // The chart open and a 0 started (five dashes, 2.2 s at 100 ms units).
    void sound_a_zero() {
        ASSERT_TRUE(xdotool({"key", "alt+a"}));
        ASSERT_TRUE(wait_until_idle(program_));  // the chart open
        const std::size_t before = tones().size();
        ASSERT_TRUE(xdotool({"key", "alt+0"}));
        ASSERT_TRUE(wait_for([&] { return tones().size() > before; }, 5s)) << read(dir_ + "/err");
    }

    XServer x_;
    std::string dir_, window_;
    pid_t program_ = -1;
    std::vector<std::string> env_;
    Child pisko_;
};

// Twenty Alt+E typed while the 0 sounds: the 0, then the fifteen E that a
// PC's keyboard buffer kept; the other five are lost.
TEST_F(WindowOnX, KeysTypedDuringALetterFillFifteenPlaces) {
    sound_a_zero();
    std::vector<std::string> keys = {"key", "--delay", "20"};
    for (int i = 0; i < 20; ++i) keys.push_back("alt+e");
    ASSERT_TRUE(xdotool(keys));
    ASSERT_TRUE(wait_for([&] { return tones().size() >= 20 && tones().back().length_ms > 0; }, 20s))
        << tones().size() << " tones";
    // Waiting for keys again: nothing more was kept to sound.
    ASSERT_TRUE(wait_until_idle(program_, 20s));
    const std::vector<Heard> heard = tones();
    ASSERT_EQ(heard.size(), 5u + 15u);
    // The five dashes, then the dots: told apart by the middle length of
    // each run, since a loaded machine may wake the program late and stretch
    // a single tone on the wall clock by more than a unit.
    auto middle_length = [&](std::size_t from, std::size_t count) {
        std::vector<double> lengths;
        for (std::size_t i = from; i < from + count; ++i) lengths.push_back(heard[i].length_ms);
        std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(count / 2), lengths.end());
        return lengths[count / 2];
    };
    EXPECT_GT(middle_length(0, 5), 200.0) << "the 0's dashes";
    EXPECT_LT(middle_length(5, 15), 200.0) << "the fifteen E";
    ASSERT_TRUE(xdotool({"key", "Escape"}));
}

// The close button while a letter sounds: the program ends then, with the
// tone stopped and status 0, not after the letter.
TEST_F(WindowOnX, ClosingTheWindowDuringALetterEndsAtOnce) {
    sound_a_zero();
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(send_close_request(x_.display(), std::stoul(window_)));
    ASSERT_TRUE(wait_for([&] { return !read(dir_ + "/status").empty(); }, 5s)) << "still running";
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    std::printf("closed %lld ms after the close request\n", static_cast<long long>(ms.count()));
    EXPECT_EQ(read(dir_ + "/status"), "0\n");
    // The 0's five dashes were cut short, the tone stopped.
    const std::vector<Heard> heard = tones();
    ASSERT_FALSE(heard.empty());
    EXPECT_GT(heard.back().length_ms, 0) << "the tone was left on";
    EXPECT_LT(heard.size(), 5u);
    EXPECT_EQ(read(dir_ + "/pisko.cfg"), "[Pisko ver. 1.0T]\nFq(Hz)=800\nsgnl(delay)=100\n");
}

// A speaker that cannot be opened: the window's title says so while the
// program goes on silently, and the line comes on standard error at the end.
class WindowOnXWithoutSound : public WindowOnX {
protected:
    std::string audio() const override { return "pcspkr:/nonexistent/speaker"; }
};

TEST_F(WindowOnXWithoutSound, TheTitleSaysSo) {
    auto title = [&] { return run_command({"xdotool", "getwindowname", window_}, env_).output; };
    EXPECT_EQ(title(), "Pisko\n");
    ASSERT_TRUE(xdotool({"key", "alt+a"}));
    ASSERT_TRUE(xdotool({"key", "alt+e"}));
    const std::string note = "Pisko - PC zvucnik /nonexistent/speaker se ne moze otvoriti (";
    ASSERT_TRUE(wait_for([&] { return title().starts_with(note); }, 5s)) << title();
    EXPECT_TRUE(title().ends_with("); nastavljam bez zvuka\n")) << title();
    ASSERT_TRUE(xdotool({"key", "Escape", "alt+k", "d"}));
    ASSERT_TRUE(wait_for([&] { return !read(dir_ + "/status").empty(); }, 5s)) << "still running";
    EXPECT_EQ(read(dir_ + "/status"), "0\n");
    EXPECT_TRUE(read(dir_ + "/err").starts_with("pisko: PC zvucnik /nonexistent/speaker")) << read(dir_ + "/err");
}

}  // namespace
}  // namespace pisko::e2e
