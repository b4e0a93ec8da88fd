#pragma once
// A stock xterm on a private Xvfb display, driven by real X key and pointer
// events (xdotool, through the XTEST extension), its screen read back from
// xterm's own log of what the program wrote.
//
//   XServer x;                       // empty reason() when it runs
//   XtermSession t(x, script, env);  // runs `sh script` in an 80 x 25 xterm
//   t.keys("alt+a");  t.move_to_cell(12, 14);  t.click();
//   t.wait_until([&] { return t.screen().row_text(1).find("Kraj") != std::string::npos; });
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct VTerm;

namespace pisko::e2e {

using namespace std::chrono_literals;

// A program started in the background, ended (SIGTERM, then SIGKILL) when dropped.
class Child {
public:
    Child() = default;
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& output_file);
    ~Child();
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running();                                  // false once it has ended (and it is reaped)
    bool wait_end(std::chrono::milliseconds timeout);  // true when it ended in time

private:
    void stop();
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// Runs a command to its end; its standard output, nullopt-like empty on failure.
struct RunResult {
    int status = -1;
    std::string output;
};
RunResult run_command(const std::vector<std::string>& argv, const std::vector<std::string>& env);

bool on_path(const std::string& program);

// Xvfb on the first free display of a small range.
class XServer {
public:
    XServer();
    const std::string& reason() const { return reason_; }  // why there is none; empty when it runs
    const std::string& display() const { return display_; }

private:
    Child server_;
    std::string display_, reason_;
};

// The screen a terminal shows after the bytes it was given, as libvterm reads them.
class LogScreen {
public:
    LogScreen(int rows, int cols, bool utf8);
    ~LogScreen();
    LogScreen(const LogScreen&) = delete;
    LogScreen& operator=(const LogScreen&) = delete;
    void show(const std::string& bytes);  // the whole stream from the start
    char32_t code_point(int col, int row) const;  // 1-based; ' ' for an empty cell
    std::string row_text(int row) const;          // ASCII, '?' for any other character
    std::string colours(int col, int row) const;  // fg and bg, to tell cells apart
    std::string text() const;

private:
    int rows_, cols_;
    bool utf8_;
    VTerm* vt_ = nullptr;
};

struct XtermOptions {
    std::vector<std::string> env;  // NAME=value for xterm and what it runs
    bool utf8 = true;              // how the locale in env encodes characters
};

// An 80 x 25 xterm running `sh script` in dir, with the display's default resources.
class XtermSession {
public:
    XtermSession(const XServer& x, const std::string& dir, const std::string& script, XtermOptions options);

    // Waits for the window and the first output; false (with why()) when xterm never came up.
    bool start(std::chrono::milliseconds timeout = 20s);
    const std::string& why() const { return why_; }

    // X events as a user makes them, to the xterm window.
    bool keys(const std::string& keysyms);  // xdotool's names: "alt+a", "Escape", "d"
    bool type(const std::string& text);
    bool move_pointer(int x, int y);        // window pixels
    bool move_to_cell(int col, int row);    // the middle of a cell, 1-based
    bool click();                           // the left button, where the pointer is

    // Reads xterm's log until the condition holds or the time is up.
    bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s);
    const LogScreen& screen() const { return screen_; }
    const std::string& log() const { return log_; }
    bool wait_end(std::chrono::milliseconds timeout = 20s) { return xterm_.wait_end(timeout); }

private:
    bool xdotool(std::vector<std::string> args);
    void read_log();

    std::vector<std::string> env_;
    std::string dir_, script_, log_path_, log_, window_, why_;
    int cell_w_ = 0, cell_h_ = 0;
    Child xterm_;
    LogScreen screen_;
};

}  // namespace pisko::e2e
