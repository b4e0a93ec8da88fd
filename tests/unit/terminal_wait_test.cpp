#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/posix_signals/interrupt_signal.h"
#include "platform/terminal/terminal.h"

namespace pisko {
namespace {

// The real terminal on a pseudo-terminal; a wait that never ends is ended by
// the alarm, which fails the whole test program.
struct PtyTerminal : ::testing::Test {
    void SetUp() override {
        InterruptSignal::install();
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        terminal = std::make_unique<Terminal>(slave, slave);
        ASSERT_TRUE(terminal->open());
        alarm(20);
    }
    void TearDown() override {
        alarm(0);
        terminal.reset();
        ::close(slave);
        ::close(master);
    }
    void type(std::string_view bytes) { ASSERT_EQ(::write(master, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    std::vector<InputEvent> take() {
        std::vector<InputEvent> events;
        terminal->take(events);
        return events;
    }
    // The kinds of what a look takes.
    std::vector<InputEvent::Kind> kinds() {
        std::vector<InputEvent::Kind> k;
        for (const InputEvent& e : take()) k.push_back(e.kind);
        return k;
    }

    int master = -1, slave = -1;
    std::unique_ptr<Terminal> terminal;
};

using Kind = InputEvent::Kind;

TEST_F(PtyTerminal, WaitEndsWhenAKeyComes) {
    EXPECT_TRUE(take().empty());
    type("x");
    terminal->wait();
    const auto events = take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::key);
    EXPECT_EQ(events[0].key & 0xFF, 'x');
}

// A signal that came after the last look and before the wait still ends it;
// SIGINT is the break.
TEST_F(PtyTerminal, WaitEndsOnASignalThatCameJustBefore) {
    const struct {
        int sig;
        std::vector<Kind> taken;
    } cases[] = {{SIGWINCH, {Kind::wake}}, {SIGINT, {Kind::wake, Kind::brk}}, {SIGCONT, {Kind::wake}}};
    for (const auto& c : cases) {
        EXPECT_TRUE(take().empty()) << c.sig;
        raise(c.sig);
        terminal->wait();
        EXPECT_EQ(kinds(), c.taken) << c.sig;
    }
}

TEST_F(PtyTerminal, MouseReportEndsTheWaitAndIsNoKey) {
    type("\x1b[<35;10;5M");
    terminal->wait();
    const auto events = take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::pointer);
    EXPECT_EQ(events[0].pointer, (MouseReport{10, 5, 0}));
    type("q");
    terminal->wait();
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::key});
}

// A Ctrl-C in raw mode sends no signal: it is a break event of its own, and
// the keys around it are given on as they came.
TEST_F(PtyTerminal, CtrlCIsABreakAmongTheKeys) {
    type("a\x03" "b");
    terminal->wait();
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::key, Kind::brk, Kind::key}));
}

// A lone Esc is settled by the look that finds it, after the Esc delay.
TEST_F(PtyTerminal, ALoneEscIsAKeyAtTheLookThatFindsIt) {
    type("\x1b");
    terminal->wait();
    const auto events = take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, 0x011B);
}

// What the program wrote to the terminal, up to the given end.
std::string written(int master, std::string_view until) {
    std::string out;
    pollfd p{master, POLLIN, 0};
    while (out.find(until) == std::string::npos && poll(&p, 1, 2000) > 0) {
        char buf[4096];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// The terminal is asked for its cursor's style at the start; its answer, with
// keys typed before and after it, comes in before the program reads any key.
// The end clears the screen, then puts back the style the terminal answered,
// or resets it when no answer came.
TEST(TerminalCursorStyle, TheAnswerIsPutBackAndTheKeysAroundItKept) {
    struct Case {
        const char* what;
        std::string typed_ahead;
        std::string put_back;
    };
    const Case cases[] = {
        {"steady block", "a\x1bP1$r2 q\x1b\\b", "\x1b[2 q"},
        {"blinking bar", "a\x1bP1$r5 q\x1b\\b", "\x1b[5 q"},
        {"no answer", "ab", "\x1b[0 q"},
    };
    for (const Case& c : cases) {
        int master = -1, slave = -1;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        ASSERT_EQ(::write(master, c.typed_ahead.data(), c.typed_ahead.size()), ssize_t(c.typed_ahead.size()));
        {
            Terminal terminal(slave, slave);
            ASSERT_TRUE(terminal.open());
            EXPECT_NE(written(master, "\x1bP$q q\x1b\\").find("\x1bP$q q\x1b\\"), std::string::npos) << c.what;
            std::vector<InputEvent> events;
            terminal.take(events);
            std::string keys;
            for (const InputEvent& e : events) {
                EXPECT_EQ(e.kind, InputEvent::Kind::key) << c.what;
                keys += static_cast<char>(e.key & 0xFF);
            }
            EXPECT_EQ(keys, "ab") << c.what;
            CellGrid grid{};
            terminal.present(ScreenView{grid, 5, 5, 1});
            written(master, "\x1b[2 q");  // the program's own block cursor
            terminal.close({}, false);
        }
        const std::string end = written(master, "\x1b[?1049l");
        const std::size_t clear = end.find("\x1b[2J"), style = end.find(c.put_back), leave = end.find("\x1b[?1049l");
        EXPECT_NE(clear, std::string::npos) << c.what;
        EXPECT_NE(style, std::string::npos) << c.what;
        EXPECT_LT(clear, leave) << c.what;
        EXPECT_LT(style, leave) << c.what;
        EXPECT_EQ(end.find("\x1b[0 q") == std::string::npos, c.put_back != "\x1b[0 q") << c.what;
        ::close(slave);
        ::close(master);
    }
}

}  // namespace
}  // namespace pisko
