#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include "platform/posix/posix_devices.h"
#include "platform/terminal/terminal.h"

namespace pisko {
namespace {

// The real terminal on a pseudo-terminal; a wait that never ends is ended by
// the alarm, which fails the whole test program.
struct PtyTerminal : ::testing::Test {
    void SetUp() override {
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

    SignalBreak breaks;
    int master = -1, slave = -1;
    std::unique_ptr<Terminal> terminal;
};

using Kind = InputEvent::Kind;

TEST_F(PtyTerminal, WaitEndsWhenAKeyComes) {
    EXPECT_TRUE(take().empty());
    type("x");
    terminal->wait(std::nullopt);
    const auto events = take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::key);
    EXPECT_EQ(events[0].key & 0xFF, 'x');
}

// A signal that came after the last look and before the wait still ends it.
TEST_F(PtyTerminal, WaitEndsOnASignalThatCameJustBefore) {
    for (int sig : {SIGWINCH, SIGINT, SIGCONT}) {
        EXPECT_TRUE(take().empty()) << sig;
        raise(sig);
        terminal->wait(std::nullopt);
        EXPECT_EQ(kinds(), std::vector<Kind>{Kind::wake}) << sig;
    }
    EXPECT_TRUE(breaks.take());
}

TEST_F(PtyTerminal, MouseReportEndsTheWaitAndIsNoKey) {
    type("\x1b[<35;10;5M");
    terminal->wait(std::nullopt);
    const auto events = take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::pointer);
    EXPECT_EQ(events[0].pointer, (MouseReport{10, 5, 0}));
    type("q");
    terminal->wait(std::nullopt);
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::key});
}

// A Ctrl-C in raw mode sends no signal: it is a break event of its own, and
// the keys around it are given on as they came.
TEST_F(PtyTerminal, CtrlCIsABreakAmongTheKeys) {
    type("a\x03" "b");
    terminal->wait(std::nullopt);
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::key, Kind::brk, Kind::key}));
}

// A lone Esc is settled by the look that finds it, after the Esc delay.
TEST_F(PtyTerminal, ALoneEscIsAKeyAtTheLookThatFindsIt) {
    type("\x1b");
    terminal->wait(std::nullopt);
    const auto events = take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, 0x011B);
}

}  // namespace
}  // namespace pisko
