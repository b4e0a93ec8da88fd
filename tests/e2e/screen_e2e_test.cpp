// Pisko in a window of GNU screen, screen itself in a tmux pane that the test
// types into and reads: screen's own handling of the keys and of the end is
// what is under test.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/xterm_session.h"

namespace pisko::e2e {
namespace {

// A tmux server of the test's own, its one pane running `sh -c command`.
class TmuxPane {
public:
    TmuxPane(const std::string& dir, const std::string& command)
        : socket_("pisko-screen-" + std::to_string(getpid())) {
        // The server stays behind: it gets no pipe to hold open.
        Child started({"tmux", "-L", socket_, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "26", "-s", "t",
                       "-c", dir, "sh -c '" + command + "'"},
                      {}, dir + "/tmux.out");
        started.wait_end(10s);
    }
    ~TmuxPane() { run({"kill-server"}); }
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    void keys(const std::string& key) { run({"send-keys", "-t", "t", key}); }
    std::vector<std::string> rows() {
        const std::string text = run({"capture-pane", "-t", "t", "-p"});
        std::vector<std::string> lines(1);
        for (char c : text) {
            if (c == '\n') lines.emplace_back();
            else lines.back() += c;
        }
        return lines;
    }
    std::string row(std::size_t n) {
        const auto all = rows();
        return n >= 1 && n <= all.size() ? all[n - 1] : std::string();
    }
    bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

private:
    std::string run(std::vector<std::string> args) {
        args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
        return run_command(args, {}).output;
    }
    std::string socket_;
};

class ScreenE2e : public testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"screen", "tmux"})
            if (!on_path(tool)) GTEST_SKIP() << tool << " is not installed";
        char dir_template[] = "/tmp/pisko-screen-XXXXXX";
        ASSERT_TRUE(mkdtemp(dir_template));
        dir_ = dir_template;
        std::ofstream(dir_ + "/screenrc") << "startup_message off\n";
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    // Pisko in screen; the shell after it says how it ended.
    std::string command() const {
        return "HOME=" + dir_ + " LANG=C.UTF-8 PISKO_AUDIO=none screen -c " + dir_ + "/screenrc sh -c \"" PISKO_BINARY
               "; echo ended=\\$?; sleep 60\"";
    }
    std::string dir_;
};

bool holds(TmuxPane& t, std::size_t row, const std::string& text) {
    return t.row(row).find(text) != std::string::npos;
}

// While Pisko tracks the pointer, screen holds back an Esc that ends what it
// read until the next key comes; Pisko has it let through, so a lone Esc
// closes the chart and a dropdown as it does on any terminal.
TEST_F(ScreenE2e, ALoneEscClosesTheChartAndADropdown) {
    TmuxPane t(dir_, command());
    ASSERT_TRUE(t.wait_until([&] { return holds(t, 1, "Kraj"); })) << t.row(1);
    const std::vector<std::string> idle = t.rows();
    struct Case {
        const char* what;
        std::string opens;
        std::size_t row;
        std::string text;
    };
    const Case cases[] = {
        {"chart", "M-a", 25, "Lista Morseovog koda"},
        {"dropdown", "M-p", 3, "Frekvencija"},
    };
    for (const Case& c : cases) {
        t.keys(c.opens);
        ASSERT_TRUE(t.wait_until([&] { return holds(t, c.row, c.text); })) << c.what;
        t.keys("Escape");
        EXPECT_TRUE(t.wait_until([&] { return t.rows() == idle; }, 5s)) << c.what << ": the Esc was held back";
    }
    // Alt+K and "d" end Pisko: the screen it leaves is cleared, the shell goes on at its top.
    t.keys("M-k");
    ASSERT_TRUE(t.wait_until([&] { return holds(t, 11, "(d/n)?"); }));
    t.keys("d");
    ASSERT_TRUE(t.wait_until([&] { return holds(t, 1, "ended=0"); })) << t.row(1);
    const std::vector<std::string> after = t.rows();
    for (std::size_t i = 1; i < after.size(); ++i)
        EXPECT_EQ(after[i].find_first_not_of(' '), std::string::npos) << "row " << i + 1 << ": " << after[i];
}

}  // namespace
}  // namespace pisko::e2e
