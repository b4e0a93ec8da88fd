#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "platform/text_mode/psf_font.h"
#include "window/png_reading.h"

namespace pisko {
namespace {

// The real program in a window of the offscreen driver, in a scratch directory.
class WindowProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/pisko-window-XXXXXX";
        ASSERT_TRUE(mkdtemp(dir));
        dir_ = dir;
    }
    void TearDown() override { std::ignore = std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // Runs pisko with these arguments; its exit status, standard error in err_.
    int run(const std::string& args) {
        const std::string cmd = "cd '" + dir_ + "' && SDL_VIDEODRIVER=offscreen PISKO_AUDIO='wav:" + dir_ +
                                "/sound.wav' timeout 60 " PISKO_BINARY " " + args + " 2>'" + dir_ + "/err'";
        const int status = std::system(cmd.c_str());
        err_ = read_all(dir_ + "/err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string dir_, err_;
};

// The Morse letter in a WAV of one character: tones longer than twice the
// shortest are dashes.
std::string morse_in(const std::string& wav) {
    std::vector<int> peaks;  // per millisecond at 48 kHz
    for (std::size_t i = 44; i + 96 <= wav.size(); i += 96) {
        int peak = 0;
        for (std::size_t j = i; j < i + 96; j += 2) {
            const auto s = static_cast<std::int16_t>(static_cast<unsigned char>(wav[j]) |
                                                     static_cast<unsigned char>(wav[j + 1]) << 8);
            peak = std::max(peak, std::abs(int{s}));
        }
        peaks.push_back(peak);
    }
    const int loudest = peaks.empty() ? 0 : *std::max_element(peaks.begin(), peaks.end());
    std::vector<int> tones;
    int run = 0;
    for (int p : peaks) {
        if (loudest > 0 && p * 2 > loudest) ++run;
        else if (run) tones.push_back(run), run = 0;
    }
    if (run) tones.push_back(run);
    if (tones.empty()) return {};
    const int shortest = *std::min_element(tones.begin(), tones.end());
    std::string morse;
    for (int t : tones) morse += t > 2 * shortest ? '-' : '.';
    return morse;
}

TEST_F(WindowProgram, AClickedChartLetterIsWhatSounds) {
    // The chart, a click on its Q (column 35, row 8), Esc, then Kraj and "d".
    ASSERT_EQ(run("--window --keys 'alt+a click:275,120 esc alt+k d'"), 0) << err_;
    EXPECT_EQ(err_, "");
    EXPECT_EQ(morse_in(read_all(dir_ + "/sound.wav")), "--.-");
}

TEST_F(WindowProgram, TheScreenshotShowsTheChartAsTheFontDrawsIt) {
    ASSERT_EQ(run("--window --keys alt+a --screenshot chart.png"), 0) << err_;
    int w = 0, h = 0;
    const std::vector<std::uint32_t> pixels = read_png(dir_ + "/chart.png", w, h);
    ASSERT_EQ((std::array{w, h}), (std::array{640, 400}));
    ASSERT_EQ(pixels.size(), 640u * 400u);
    // The chart's marker before A (column 9, row 4): the arrow, in its two colours.
    const Glyph arrow = *geometric_glyph(U'►');
    const std::uint32_t on = pixels[(3 * 16 + 7) * 640 + 8 * 8], off = pixels[3 * 16 * 640 + 8 * 8];
    EXPECT_NE(on, off);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(pixels[static_cast<std::size_t>((3 * 16 + y) * 640 + 8 * 8 + x)],
                      (arrow[static_cast<std::size_t>(y)] & (0x80 >> x)) ? on : off)
                << x << "," << y;
}

TEST_F(WindowProgram, OptionsAreToldInOneLine) {
    EXPECT_EQ(run("--keys esc"), 1);
    EXPECT_EQ(err_, "pisko: --keys, --screenshot i --scale vrijede samo uz --window\n");
    EXPECT_EQ(run("--window --scale 0"), 1);
    EXPECT_EQ(err_, "pisko: --scale treba cijeli broj od 1 do 8\n");
    EXPECT_EQ(run("--window --keys 'alt+a klik'"), 1);
    EXPECT_EQ(err_, "pisko: --keys: cannot read the step \"klik\"\n");
    EXPECT_EQ(run("--window --screenshot"), 1);
    EXPECT_EQ(err_, "pisko: --screenshot treba vrijednost\n");
}

// With no display (the ordinary SSH session) and no driver named, both ways of
// asking for the window end at once with one line and status 1; a hang would
// be ended by timeout, status 124. A scripted run needs no display.
TEST_F(WindowProgram, NoDisplayEndsAtOnceInOneLine) {
    const std::string no_display = "cd '" + dir_ + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 ";
    for (const std::string program : {PISKO_BINARY " --window", PISKO_WINDOW_BINARY}) {
        const int status = std::system((no_display + program + " 2>'" + dir_ + "/err'").c_str());
        EXPECT_EQ(WEXITSTATUS(status), 1) << program;
        const std::string err = read_all(dir_ + "/err");
        EXPECT_EQ(err, "pisko: prozor se ne moze otvoriti: nema zaslona (nije postavljen ni DISPLAY ni WAYLAND_DISPLAY)\n")
            << program;
    }
    const int scripted = std::system((no_display + PISKO_WINDOW_BINARY " --keys alt+a --screenshot chart.png 2>'" + dir_ +
                                      "/err'").c_str());
    EXPECT_EQ(WEXITSTATUS(scripted), 0) << read_all(dir_ + "/err");
    EXPECT_FALSE(read_all(dir_ + "/chart.png").empty());
}

// pisko --window runs pisko-window from beside it; where that is not
// installed it names the package in one line.
TEST_F(WindowProgram, WindowWithoutTheWindowProgramNamesThePackage) {
    const std::string copy = dir_ + "/pisko";
    ASSERT_EQ(std::system(("cp " PISKO_BINARY " '" + copy + "'").c_str()), 0);
    const int status = std::system(("cd '" + dir_ + "' && '" + copy + "' --window 2>'" + dir_ + "/err'").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(read_all(dir_ + "/err"),
              "pisko: prozor daje program pisko-window, a on nije instaliran (paket pisko-window)\n");
}

TEST_F(WindowProgram, TheCommandLineOnlySoundsAndOpensNoWindow) {
    // With no display to open, the command line still sounds its text.
    const std::string cmd = "cd '" + dir_ + "' && env -u DISPLAY SDL_VIDEODRIVER=x11 PISKO_AUDIO='wav:" + dir_ +
                            "/sound.wav' " PISKO_BINARY " --window e </dev/null >/dev/null 2>'" + dir_ + "/err'";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0) << read_all(dir_ + "/err");
    EXPECT_EQ(morse_in(read_all(dir_ + "/sound.wav")), ".");
}

}  // namespace
}  // namespace pisko
