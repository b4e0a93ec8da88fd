#include <gtest/gtest.h>
#include <signal.h>

#include "e2e/pty_harness.h"

namespace pisko::e2e {
namespace {

// Row 1 as the idle menu bar draws it.
const std::string kMenuBar =
    "  Info   Parametri signala  Datoteke  Abeceda  Quiz!!!  Uvod i povijest   Kraj" + std::string(2, ' ');

bool desktop_shown(const PtySession& p, int top = 0, int left = 0) {
    for (int row = 2; row <= 24; ++row)
        for (int col = 1; col <= 80; ++col)
            if (p.code_point(left + col, top + row) != U'\u2591' || p.fg(left + col, top + row) != 1 ||
                p.bg(left + col, top + row) != 7)
                return false;
    return true;
}

bool menu_bar_shown(const PtySession& p) { return p.row_text(1) == kMenuBar; }

// The message editor, its cursor shown in the text.
void open_editor(PtySession& p) {
    p.send("\x1b"
           "d");  // Alt+D
    ASSERT_TRUE(p.wait_for_text(25, " [ ] Pisanje, snimanje i signalizacija poruka")) << p.screen_text();
    p.send("\r");
    ASSERT_TRUE(p.wait_until([&] { return p.row_text(15).find("<Enter> za kraj unosenja poruke!!") != std::string::npos &&
                                          p.cursor_visible(); }))
        << p.screen_text();
}

TEST(TerminalE2e, StartShowsTheDesktopAndTheMenuBar) {
    PtySession p;
    ASSERT_TRUE(p.wait_until([&] { return desktop_shown(p) && menu_bar_shown(p); })) << p.screen_text();
    EXPECT_TRUE(p.alt_screen());
    EXPECT_FALSE(p.cursor_visible());
    for (int col : {3, 10, 29, 39, 48, 57, 75}) {
        EXPECT_EQ(p.fg(col, 1), 4) << col;  // hot letters red
        EXPECT_EQ(p.bg(col, 1), 7) << col;
    }
    EXPECT_EQ(p.fg(4, 1), 0);
    // The pointer rests on the top-left cell (light grey on light grey), its colours inverted.
    EXPECT_EQ(p.fg(1, 1), 0);
    EXPECT_EQ(p.bg(1, 1), 0);
}

TEST(TerminalE2e, PointerOverAbecedaHighlightsIt) {
    PtySession p;
    ASSERT_TRUE(p.wait_until([&] { return menu_bar_shown(p); }));
    p.send("\x1b[<35;40;5M");
    ASSERT_TRUE(p.wait_for_text(25, " [ ] Lista Morseovog koda")) << p.screen_text();
    for (int col = 38; col <= 46; ++col) EXPECT_EQ(p.bg(col, 1), 2) << col;
    EXPECT_EQ(p.bg(37, 1), 7);
    EXPECT_EQ(p.bg(47, 1), 7);
    // The pointer moved from the corner to column 40, row 5.
    EXPECT_EQ(p.bg(1, 1), 7);
    EXPECT_EQ(p.fg(40, 5), 6);
    EXPECT_EQ(p.bg(40, 5), 0);
}

TEST(TerminalE2e, LoneEscAndCursorKeysReachTheMenuBar) {
    PtySession p;
    ASSERT_TRUE(p.wait_until([&] { return menu_bar_shown(p); }));
    p.send("\x1b");  // settled by its timeout: highlights Info
    ASSERT_TRUE(p.wait_for_text(25, " [ ] Verzija, autor"));
    p.send("\x1b[C");
    ASSERT_TRUE(p.wait_for_text(25, " [ ] Podesavanje parametara signala"));
}

TEST(TerminalE2e, FollowsTheWindowSize) {
    PtySession p;
    ASSERT_TRUE(p.wait_until([&] { return desktop_shown(p); }));
    p.resize(30, 100);  // the grid centred: 2 rows above, 10 columns left of it
    ASSERT_TRUE(p.wait_until([&] { return desktop_shown(p, 2, 10); })) << p.screen_text();
    EXPECT_EQ(p.code_point(13, 3), U'I');
    EXPECT_EQ(p.bg(10, 3), -1);  // the margin keeps the terminal's own colours
    // Mouse reports count from the grid's corner.
    p.send("\x1b[<35;50;7M");
    ASSERT_TRUE(p.wait_for_text(27, " [ ] Lista Morseovog koda")) << p.screen_text();
    p.resize(20, 70);
    ASSERT_TRUE(p.wait_for_text(1, "Pisko treba terminal od barem 80 x 25")) << p.screen_text();
    p.resize(25, 80);
    ASSERT_TRUE(p.wait_until([&] { return menu_bar_shown(p) && p.row_text(25).starts_with(" [ ] Lista"); }))
        << p.screen_text();
    EXPECT_EQ(p.code_point(1, 24), U'\u2591');
}

// In a locale that is not UTF-8 the frames and the desktop come from the
// terminal's line-drawing set, so they look as in UTF-8; the set is switched
// back when the terminal is given back.
TEST(TerminalE2e, FramesWithoutUtf8ComeFromTheLineDrawingSet) {
    PtyOptions options;
    options.lang = "hr_HR.ISO-8859-2";
    PtySession p(options);
    ASSERT_TRUE(p.wait_until([&] { return menu_bar_shown(p); })) << p.screen_text();
    EXPECT_EQ(p.code_point(40, 12), U'\u2592');  // the desktop pattern as the checkerboard
    EXPECT_EQ(p.fg(40, 12), 1);
    p.send("\x1bk");
    ASSERT_TRUE(p.wait_for_text(11, "Zaista zelite izlaz iz Pisko-a (d/n)?")) << p.screen_text();
    EXPECT_EQ(p.code_point(9, 10), U'\u250C');
    EXPECT_EQ(p.code_point(10, 10), U'\u2500');
    EXPECT_EQ(p.code_point(9, 11), U'\u2502');
    EXPECT_EQ(p.code_point(71, 12), U'\u2518');
    EXPECT_EQ(p.code_point(22, 11), U'Z');  // text between the lines stays text
    p.send("d");
    ASSERT_EQ(p.wait_exit(), 0);
    EXPECT_FALSE(p.alt_screen());
    p.others_write("q");  // what the shell writes next is a letter again
    EXPECT_NE(p.screen_text().find('q'), std::string::npos) << p.screen_text();
}

TEST(TerminalE2e, CtrlCReproachesThenEndsWithTheTerminalRestored) {
    PtySession p;
    ASSERT_TRUE(p.wait_until([&] { return menu_bar_shown(p); }));
    p.send("\x03");
    ASSERT_TRUE(p.wait_for_text(1, "Iz programa se moze izaci i na manje brutalan nacin! Za kaznu pricekaj 10 s."))
        << p.screen_text();
    EXPECT_EQ(p.bg(2, 1), 0);
    EXPECT_EQ(p.wait_exit(15s), 0);
    EXPECT_FALSE(p.alt_screen());
    EXPECT_TRUE(p.cursor_visible());
    EXPECT_NE(p.screen_text().find("Stay beautiful!"), std::string::npos) << p.screen_text();
}

TEST(TerminalE2e, KrajConfirmedEndsWithTheTerminalRestored) {
    PtySession p;
    ASSERT_TRUE(p.wait_until([&] { return menu_bar_shown(p); }));
    p.send("\x1bk");  // Alt+K
    ASSERT_TRUE(p.wait_for_text(11, "Zaista zelite izlaz iz Pisko-a (d/n)?")) << p.screen_text();
    p.send("d");
    EXPECT_EQ(p.wait_exit(), 0);
    EXPECT_FALSE(p.alt_screen());
    EXPECT_TRUE(p.cursor_visible());
}

bool given_back(const PtySession& p) { return !p.alt_screen() && p.cursor_visible() && !p.mouse_reporting(); }

// Every signal that ends a process ends Pisko as it would end any program,
// with the terminal given back first.
class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, RestoresTheTerminalAndEndsByTheSignal) {
    const int sig = GetParam();
    PtySession p;
    ASSERT_TRUE(p.wait_until([&] { return menu_bar_shown(p); }));
    ASSERT_TRUE(p.mouse_reporting());
    p.terminate(sig);
    EXPECT_EQ(p.wait_exit(), 128 + sig);
    EXPECT_TRUE(given_back(p)) << p.alt_screen() << p.cursor_visible() << p.mouse_reporting();
}

INSTANTIATE_TEST_SUITE_P(TerminalE2e, EndingSignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
                                           SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS, SIGTRAP, SIGSTKFLT,
                                           SIGRTMIN, SIGRTMAX),
                         [](const ::testing::TestParamInfo<int>& signal) { return std::to_string(signal.param); });

// A write over the file-size limit is an error the program reports, not its end.
TEST(TerminalE2e, SigxfszIsIgnored) {
    PtySession p;
    ASSERT_TRUE(p.wait_until([&] { return menu_bar_shown(p); }));
    p.terminate(SIGXFSZ);
    p.send("\x1b"
           "a");  // still answers: Alt+A opens the chart
    ASSERT_TRUE(p.wait_for_text(25, " [\u25A0] Lista Morseovog koda")) << p.screen_text();
}

// With hangups ignored (nohup), a closed terminal still ends the program.
TEST(TerminalE2e, ClosedTerminalEndsTheProgramEvenWithHangupsIgnored) {
    PtyOptions options;
    options.ignore_hangup = true;
    PtySession p(options);
    ASSERT_TRUE(p.wait_until([&] { return menu_bar_shown(p); }));
    p.hang_up();
    EXPECT_EQ(p.wait_exit(), 128 + SIGHUP);
}

TEST(TerminalE2e, DumbTerminalIsRefusedInOneLine) {
    PtyOptions options;
    options.term = "dumb";
    PtySession p(options);
    EXPECT_EQ(p.wait_exit(2s), 1);
    EXPECT_EQ(p.output().find('\x1b'), std::string::npos) << p.output();
    EXPECT_EQ(p.output(), "pisko: terminal dumb ne moze pomicati kursor; izbornik treba terminal koji to moze, npr. xterm\r\n");
}

// A terminal that opens too small is asked once to grow; where it does not
// (libvterm ignores the request) the notice stays until the window is resized.
TEST(TerminalE2e, TooSmallWindowIsAskedToGrow) {
    PtyOptions options;
    options.rows = 24;
    PtySession p(options);
    ASSERT_TRUE(p.wait_for_text(1, "Pisko treba terminal od barem 80 x 25; ovaj je 80 x 24.")) << p.screen_text();
    EXPECT_NE(p.output().find("\x1b[8;25;80t"), std::string::npos);
    p.resize(25, 80);
    ASSERT_TRUE(p.wait_until([&] { return menu_bar_shown(p); })) << p.screen_text();
    p.resize(24, 80);
    ASSERT_TRUE(p.wait_for_text(1, "Pisko treba terminal")) << p.screen_text();
    std::size_t first = p.output().find("\x1b[8;25;80t");
    EXPECT_EQ(p.output().find("\x1b[8;25;80t", first + 1), std::string::npos) << "asked once only";
}

// The notice says how to leave, and its keys end the program at once, the
// terminal given back, as an orderly end leaves it.
TEST(TerminalE2e, TheKeysTheTooSmallNoticeNamesLeaveAtOnce) {
    for (const char* key : {"q", "Q", "\x1b"}) {
        SCOPED_TRACE(key);
        PtyOptions options;
        options.rows = 24;
        PtySession p(options);
        ASSERT_TRUE(p.wait_for_text(1, "Pisko treba terminal od barem 80 x 25")) << p.screen_text();
        ASSERT_NE(p.screen_text().find("Izlaz: q ili Esc."), std::string::npos) << p.screen_text();
        p.send(key);
        EXPECT_EQ(p.wait_exit(), 0);
        EXPECT_FALSE(p.alt_screen());
        EXPECT_TRUE(p.cursor_visible());
    }
}

// A run that never showed the cursor leaves its shape alone; one that set it
// puts back the style the terminal answered at the start (libvterm's own is a
// blinking block, 1), not a reset to the default.
TEST(TerminalE2e, CursorShapeIsPutBackOnlyWhenItWasSet) {
    PtySession p;
    ASSERT_TRUE(p.wait_until([&] { return menu_bar_shown(p); }));
    p.send("\x1bk");
    ASSERT_TRUE(p.wait_for_text(11, "Zaista zelite izlaz iz Pisko-a (d/n)?")) << p.screen_text();
    p.send("d");
    EXPECT_EQ(p.wait_exit(), 0);
    for (const char* style : {"\x1b[0 q", "\x1b[1 q"}) EXPECT_EQ(p.output().find(style), std::string::npos) << style;

    PtySession q;
    ASSERT_TRUE(q.wait_until([&] { return menu_bar_shown(q); }));
    open_editor(q);
    q.terminate(SIGTERM);
    EXPECT_EQ(q.wait_exit(), 128 + SIGTERM);
    const std::size_t put_back = q.output().rfind("\x1b[1 q");
    ASSERT_NE(put_back, std::string::npos);
    EXPECT_LT(put_back, q.output().rfind("\x1b[?1049l"));
    EXPECT_GT(put_back, q.output().rfind("\x1b[2 q"));
    EXPECT_EQ(q.output().find("\x1b[0 q"), std::string::npos);
}

bool taken_back(const PtySession& p) {
    return p.alt_screen() && !p.cursor_visible() && desktop_shown(p) && menu_bar_shown(p);
}

void ends_by_kraj(PtySession& p) {
    p.send("\x1bk");  // Alt+K
    ASSERT_TRUE(p.wait_for_text(11, "Zaista zelite izlaz iz Pisko-a (d/n)?")) << p.screen_text();
    p.send("d");
    EXPECT_EQ(p.wait_exit(), 0);
}

// The harness's program leads a process group of its own with no shell
// around it, so the stop that SIGTSTP asks for is discarded there and it runs
// on at once: the terminal given back, then taken back and drawn whole.
TEST(TerminalE2e, SigtstpGivesTheTerminalBackAndTakesItAgain) {
    PtySession p;
    ASSERT_TRUE(p.wait_until([&] { return menu_bar_shown(p); }));
    p.terminate(SIGTSTP);
    ASSERT_TRUE(p.wait_until([&] { return p.alt_screen_leaves() == 1 && taken_back(p); })) << p.screen_text();
    ends_by_kraj(p);
}

// After a stop the cursor is shown again where the editor has it.
TEST(TerminalE2e, EditorCursorIsShownAgainAfterAStop) {
    PtySession p;
    ASSERT_TRUE(p.wait_until([&] { return menu_bar_shown(p); }));
    open_editor(p);
    const int col = p.cursor_col(), row = p.cursor_row();
    p.terminate(SIGTSTP);
    EXPECT_TRUE(p.wait_until([&] {
        return p.alt_screen_leaves() == 1 && p.alt_screen() && p.cursor_visible() && p.cursor_col() == col &&
               p.cursor_row() == row;
    })) << p.screen_text();
    p.terminate(SIGTERM);
    EXPECT_EQ(p.wait_exit(), 128 + SIGTERM);
}

// Stopped without a word, and meanwhile a shell wrote over the grid and put
// the terminal back to cooked mode with echo.
TEST(TerminalE2e, AfterAStopTheTerminalIsTakenBackAndDrawnWhole) {
    PtySession p;
    ASSERT_TRUE(p.wait_until([&] { return menu_bar_shown(p); }));
    p.terminate(SIGSTOP);
    p.make_cooked();
    p.others_write("\x1b[2J\x1b[H$ ");
    p.terminate(SIGCONT);
    ASSERT_TRUE(p.wait_until([&] { return taken_back(p); })) << p.screen_text();
    ends_by_kraj(p);
}

TEST(TerminalE2e, CommandLineHidesTheCursorWhileTheTextSounds) {
    PtyOptions quick;
    quick.args = {"e", "1"};  // one dot of 1 ms
    PtySession done(quick);
    EXPECT_EQ(done.wait_exit(), 0);
    EXPECT_TRUE(done.cursor_visible());
    EXPECT_FALSE(done.alt_screen());

    PtyOptions slow;
    slow.args = {"eeeeeeeeeeeeeeeeeeee"};
    PtySession ended(slow);
    ASSERT_TRUE(ended.wait_until([&] { return !ended.cursor_visible(); }));
    ended.terminate();
    EXPECT_EQ(ended.wait_exit(), 128 + SIGTERM);
    EXPECT_TRUE(ended.cursor_visible());
}

// A stop while a command-line text sounds gives the shell its cursor; running
// on, the cursor is hidden again.
TEST(TerminalE2e, CommandLineStopShowsTheCursorUntilItRunsOn) {
    PtyOptions options;
    options.args = {"eeeeeeeeeeeeeeeeeeee"};
    PtySession p(options);
    ASSERT_TRUE(p.wait_until([&] { return !p.cursor_visible(); }));
    const std::size_t before = p.output().size();
    p.terminate(SIGTSTP);
    ASSERT_TRUE(p.wait_until([&] { return p.output().find("\x1b[?25h\x1b[?25l", before) != std::string::npos; }))
        << p.output().substr(before);
    EXPECT_FALSE(p.cursor_visible());
    p.terminate();
    EXPECT_EQ(p.wait_exit(), 128 + SIGTERM);
    EXPECT_TRUE(p.cursor_visible());
}

// Ctrl-C while a command-line text sounds: the reproach at once, and after the
// wait the shell's prompt finds a line of its own.
TEST(TerminalE2e, CommandLineCtrlCEndsWithTheCursorOnAFreshLine) {
    PtyOptions options;
    options.args = {"e", "-1"};  // a unit of 65535 ms
    PtySession p(options);
    ASSERT_TRUE(p.wait_until([&] { return !p.cursor_visible(); }));
    p.send("\x03");
    ASSERT_TRUE(p.wait_until([&] { return p.screen_text().find("Za kaznu pricekaj 10 s.") != std::string::npos; }))
        << p.screen_text();
    EXPECT_EQ(p.wait_exit(15s), 0);
    int row = 1;
    while (row <= 25 && !p.row_text(row).starts_with("Stay beautiful!")) ++row;
    ASSERT_LE(row, 25) << p.screen_text();
    EXPECT_EQ(p.cursor_row(), row + 1);
    EXPECT_EQ(p.cursor_col(), 1);
    EXPECT_TRUE(p.cursor_visible());
}

TEST(TerminalE2e, InteractiveModeWithoutATerminalEndsAtOnce) {
    PtyOptions options;
    options.stdin_not_a_terminal = true;
    PtySession p(options);
    EXPECT_EQ(p.wait_exit(2s), 1);
    EXPECT_FALSE(p.alt_screen());
    EXPECT_NE(p.screen_text().find("izbornik treba terminal"), std::string::npos) << p.screen_text();
}

}  // namespace
}  // namespace pisko::e2e
