// Pisko in a stock xterm, driven by real X key and pointer events.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/wav_reading.h"
#include "e2e/xterm_session.h"

namespace pisko::e2e {
namespace {

struct Locale {
    const char* name;
    bool utf8;
    const char* charmap;  // for localedef when the locale must be made; null when it is built in
};
void PrintTo(const Locale& locale, std::ostream* os) { *os << locale.name; }

// The letters heard, each as dots and dashes: a tone over two units is a dash,
// a gap over two units ends a letter (100 ms units).
std::vector<std::string> letters_heard(const Keying& k) {
    std::vector<std::string> letters;
    for (std::size_t i = 0; i < k.tones.size(); ++i) {
        if (i == 0 || k.gaps[i - 1] > 200) letters.emplace_back();
        letters.back() += k.tones[i] > 200 ? '-' : '.';
    }
    return letters;
}

// The last time a mode was set comes before the last time it was reset.
bool given_back(const std::string& log, const std::string& set, const std::string& reset) {
    const std::size_t s = log.rfind(set), r = log.rfind(reset);
    return r != std::string::npos && (s == std::string::npos || s < r);
}

std::size_t bytes_waiting(const std::string& tty) {
    const int fd = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    int n = 0;
    if (fd >= 0) {
        ioctl(fd, FIONREAD, &n);
        ::close(fd);
    }
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

class XtermE2e : public testing::TestWithParam<Locale> {
protected:
    void SetUp() override {
        char dir_template[] = "/tmp/pisko-xterm-XXXXXX";
        ASSERT_TRUE(mkdtemp(dir_template));
        dir_ = dir_template;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string file(const std::string& name) const {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string dir_;
};

// Alt+A opens the chart, a click on K and Alt+M sound those two letters, Esc
// closes it, Alt+K and d end Pisko, and the shell after it gets a sane terminal.
TEST_P(XtermE2e, ChartByAltAndPointerThenLeaving) {
    const Locale& locale = GetParam();
    std::vector<std::string> env = {"HOME=" + dir_, "LANG=" + std::string(locale.name),
                                    "LC_ALL=" + std::string(locale.name), "PISKO=" PISKO_BINARY,
                                    "PISKO_AUDIO=wav:" + dir_ + "/sound.wav"};
    if (locale.charmap) {
        const std::string where = dir_ + "/locales";
        std::filesystem::create_directory(where);
        const std::string charmap = locale.charmap;
        run_command({"localedef", "-i", "hr_HR", "-f", charmap, where + "/" + locale.name}, {"LC_ALL=C"});
        if (!std::filesystem::exists(where + "/" + locale.name))
            GTEST_SKIP() << "the locale " << locale.name << " cannot be made here (localedef and the locales package)";
        env.push_back("LOCPATH=" + where);
        // glibc keeps the LOCPATH list it splits for newlocale() for good; under
        // LeakSanitizer that is no leak of Pisko's. Without glibc's debugging
        // symbols the frame is named argz_add_sep, with them __argz_add_sep:
        // the pattern matches both.
        const std::string suppressions = dir_ + "/lsan.supp";
        std::ofstream(suppressions) << "leak:argz_add_sep\n";
        const char* lsan = std::getenv("LSAN_OPTIONS");
        env.push_back("LSAN_OPTIONS=" + std::string(lsan ? lsan + std::string(":") : "") + "suppressions=" + suppressions);
    }
    XServer x;
    if (!x.reason().empty()) GTEST_SKIP() << x.reason();

    std::ofstream(dir_ + "/run.sh") << "stty -g > before\n"
                                       "sh -c 'echo $$ > pisko.pid; exec \"$PISKO\"' 2> pisko.err\n"
                                       "echo $? > status\n"
                                       "stty -g > after\n"
                                       "IFS= read -r line\n"
                                       "printf '%s' \"$line\" > typed\n";
    XtermSession t(x, dir_, dir_ + "/run.sh", XtermOptions{env, locale.utf8});
    if (!t.start()) GTEST_SKIP() << t.why();
    const std::string wav = dir_ + "/sound.wav";
    ASSERT_TRUE(t.wait_until([&] { return t.screen().row_text(1).find("Kraj") != std::string::npos; }))
        << t.screen().text();

    ASSERT_TRUE(t.keys("alt+a"));
    ASSERT_TRUE(t.wait_until([&] {
        return t.screen().row_text(25).find("Lista Morseovog koda") != std::string::npos &&
               t.screen().row_text(14).substr(10, 7) == "K _ . _";
    })) << t.screen().text();

    // The pointer comes in from outside the window: Pisko draws it on K once it
    // has read the motion.
    const std::string plain_k = t.screen().colours(11, 14);
    ASSERT_TRUE(t.move_to_cell(11, 14));
    ASSERT_TRUE(t.wait_until([&] { return t.screen().colours(11, 14) != plain_k; })) << plain_k;
    // The press and the release arrive as one burst, as in the harness's click:
    // with the program held while xterm writes them, a busy machine cannot let
    // the held button sound K twice.
    const std::string pid = file("pisko.pid").substr(0, file("pisko.pid").find('\n'));
    const std::string tty = "/proc/" + pid + "/fd/0";
    ASSERT_EQ(kill(std::atoi(pid.c_str()), SIGSTOP), 0);
    const std::size_t before = bytes_waiting(tty);
    ASSERT_TRUE(t.click());
    const std::size_t press_and_release = 2 * std::string("\x1b[<0;11;14M").size();
    ASSERT_TRUE(t.wait_until([&] { return bytes_waiting(tty) >= before + press_and_release; }));
    ASSERT_EQ(kill(std::atoi(pid.c_str()), SIGCONT), 0);
    // K: ten units of keying and the closing wait of three.
    ASSERT_TRUE(t.wait_until([&] { return wav_ms(wav) >= 1290; })) << t.screen().text();

    ASSERT_TRUE(t.keys("alt+m"));
    // M: seven units and three.
    ASSERT_TRUE(t.wait_until([&] { return wav_ms(wav) >= 1290 + 990; })) << t.screen().text();

    ASSERT_TRUE(t.keys("Escape"));
    ASSERT_TRUE(t.wait_until([&] { return t.screen().row_text(14).find("K _ . _") == std::string::npos; }))
        << t.screen().text();
    ASSERT_TRUE(t.keys("alt+k"));
    ASSERT_TRUE(t.wait_until([&] { return t.screen().row_text(11).find("(d/n)?") != std::string::npos; }))
        << t.screen().text();
    ASSERT_TRUE(t.keys("d"));
    ASSERT_TRUE(t.wait_until([&] { return file("status").find('\n') != std::string::npos; }));
    EXPECT_EQ(file("status"), "0\n") << file("pisko.err");

    const Keying heard = keying_of(wav_samples(wav));
    EXPECT_EQ(letters_heard(heard), (std::vector<std::string>{"-.-", "--"}));
    expect_near(heard.tones, {300, 100, 300, 300, 300}, "tones");

    // The terminal given back: every mode Pisko set is reset, and the shell
    // reads a typed line in cooked mode with no pointer report mixed in.
    const std::string& log = t.log();
    EXPECT_TRUE(given_back(log, "\x1b[?1049h", "\x1b[?1049l"));
    EXPECT_TRUE(given_back(log, "\x1b[?25l", "\x1b[?25h"));
    EXPECT_TRUE(given_back(log, "\x1b[?1003h", "\x1b[?1003l"));
    EXPECT_TRUE(given_back(log, "\x1b[?1006h", "\x1b[?1006l"));
    EXPECT_TRUE(given_back(log, "\x1b[?1036h", "\x1b[?1036r"));
    ASSERT_TRUE(t.wait_until([&] { return file("after").find('\n') != std::string::npos; }));
    EXPECT_EQ(file("after"), file("before"));
    ASSERT_TRUE(t.move_pointer(100, 100));
    ASSERT_TRUE(t.move_pointer(300, 200));
    ASSERT_TRUE(t.type("ok"));
    ASSERT_TRUE(t.keys("Return"));
    ASSERT_TRUE(t.wait_end());
    EXPECT_EQ(file("typed"), "ok");
}

// The cursor's style as xterm reports it (DECRQSS) before Pisko starts and
// after it ends is the same, whatever way Pisko ended and whether it showed a
// cursor of its own: xterm's default steady block, or one the user had set.
TEST_F(XtermE2e, TheCursorStyleIsAsItWasFound) {
    XServer x;
    if (!x.reason().empty()) GTEST_SKIP() << x.reason();
    struct Step {
        std::string keys, typed;  // one of them
        int row;                  // then wait until this row holds the text, or lacks it
        std::string text;
        bool shown = true;
    };
    const Step editor[] = {
        // The status line's mark is not ASCII: it reads as '?'.
        {"alt+d", "", 25, "[ ] Pisanje"}, {"alt+p", "", 25, "[?] Pisanje"}, {"", "ab", 5, "ab"},
    };
    const Step closing_editor[] = {{"Return", "", 15, "Signaliziraj"}, {"Escape", "", 15, "Signaliziraj", false}};
    const Step exit_box[] = {{"alt+k", "", 11, "(d/n)?"}, {"d", "", 0, ""}};
    struct Case {
        const char* ending;
        std::string preset;  // a style the user set before, if any
        std::vector<Step> steps;
        bool shows_cursor;
    };
    auto join = [](std::initializer_list<std::vector<Step>> parts) {
        std::vector<Step> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const std::vector<Step> v_editor(std::begin(editor), std::end(editor));
    const std::vector<Step> v_closing(std::begin(closing_editor), std::end(closing_editor));
    const std::vector<Step> v_exit(std::begin(exit_box), std::end(exit_box));
    const Case cases[] = {
        {"the editor, then the exit box", "", join({v_editor, v_closing, v_exit}), true},
        {"the exit box alone", "", v_exit, false},
        {"Ctrl-C in the editor", "", join({v_editor, {{"ctrl+c", "", 0, ""}}}), true},
        {"the user's blinking underline, the editor, the exit box", "3", join({v_editor, v_closing, v_exit}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        for (const char* name : {"before", "after", "ready", "status", "window", "xterm.log"})
            std::filesystem::remove(dir_ + "/" + name);
        std::ofstream(dir_ + "/run.sh") << "ask() {\n"
                                           "  saved=$(stty -g)\n"
                                           "  stty raw -echo min 0 time 30\n"
                                           "  printf '\\033P$q q\\033\\\\' > /dev/tty\n"
                                           "  dd bs=64 count=1 < /dev/tty 2>/dev/null\n"
                                           "  stty \"$saved\"\n"
                                           "}\n"
                                           "[ -z \"$PRESET\" ] || printf '\\033[%s q' \"$PRESET\"\n"
                                           "ask > before\n"
                                           "\"$PISKO\" 2> pisko.err\n"
                                           "echo $? > status\n"
                                           "ask > after\n"
                                           "echo > ready\n"
                                           "IFS= read -r line\n";
        const std::vector<std::string> env = {"HOME=" + dir_, "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PISKO=" PISKO_BINARY,
                                              "PISKO_AUDIO=none", "PRESET=" + c.preset};
        XtermSession t(x, dir_, dir_ + "/run.sh", XtermOptions{env, true});
        if (!t.start()) GTEST_SKIP() << t.why();
        ASSERT_TRUE(t.wait_until([&] { return t.screen().row_text(1).find("Kraj") != std::string::npos; }))
            << t.screen().text();
        for (const Step& step : c.steps) {
            ASSERT_TRUE(step.keys.empty() ? t.type(step.typed) : t.keys(step.keys));
            if (step.row == 0) continue;
            ASSERT_TRUE(t.wait_until([&] {
                return (t.screen().row_text(step.row).find(step.text) != std::string::npos) == step.shown;
            })) << step.keys << step.typed << "\n" << t.screen().text();
        }
        ASSERT_TRUE(t.wait_until([&] { return file("after").find("\x1b\\") != std::string::npos; }, 30s))
            << file("status") << file("pisko.err");
        EXPECT_EQ(file("status"), "0\n");
        const std::string expected = "\x1bP1$r" + std::string(c.preset.empty() ? "2" : c.preset) + " q\x1b\\";
        EXPECT_EQ(file("before"), expected);
        EXPECT_EQ(file("after"), file("before"));
        // The editor did show a cursor of Pisko's own (a steady block), so the style was changed and put back.
        EXPECT_EQ(t.log().find("\x1b[2 q") != std::string::npos, c.shows_cursor);
        // Return only once the terminal is cooked again: typed while the
        // question's raw mode lasts, it would be a CR that ends no line.
        ASSERT_TRUE(t.wait_until([&] { return std::filesystem::exists(dir_ + "/ready"); }));
        ASSERT_TRUE(t.keys("Return"));
        ASSERT_TRUE(t.wait_end());
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, XtermE2e,
                         testing::Values(Locale{"C.UTF-8", true, nullptr},
                                         Locale{"hr_HR.ISO-8859-2", false, "ISO-8859-2"}),
                         [](const testing::TestParamInfo<Locale>& locale) {
                             return std::string(locale.param.utf8 ? "Utf8" : "SingleByte");
                         });

}  // namespace
}  // namespace pisko::e2e
