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
        terminal = std::make_unique<Terminal>([] { SignalBreak::raise(); }, slave, slave);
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

    SignalBreak breaks;
    int master = -1, slave = -1;
    std::unique_ptr<Terminal> terminal;
};

TEST_F(PtyTerminal, WaitEndsWhenAKeyComes) {
    EXPECT_FALSE(terminal->key_waiting());
    type("x");
    terminal->wait_for_input();
    ASSERT_TRUE(terminal->key_waiting());
    EXPECT_EQ(terminal->read_key() & 0xFF, 'x');
}

// A signal that came after the last look and before the wait still ends it.
TEST_F(PtyTerminal, WaitEndsOnASignalThatCameJustBefore) {
    for (int sig : {SIGWINCH, SIGINT, SIGCONT}) {
        EXPECT_FALSE(terminal->key_waiting());
        raise(sig);
        terminal->wait_for_input();
        EXPECT_FALSE(terminal->key_waiting()) << sig;
    }
    EXPECT_TRUE(breaks.take());
}

TEST_F(PtyTerminal, MouseReportEndsTheWaitAndIsNoKey) {
    type("\x1b[<35;10;5M");
    terminal->wait_for_input();
    EXPECT_FALSE(terminal->key_waiting());
    EXPECT_EQ(terminal->next_mouse_report(), (MouseReport{10, 5, 0}));
    type("q");
    terminal->wait_for_input();
    EXPECT_TRUE(terminal->key_waiting());
}

}  // namespace
}  // namespace pisko
