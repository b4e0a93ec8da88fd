#pragma once
// The real pisko binary on a pseudo-terminal, its screen read through libvterm.
//
//   PtySession p;                                   // 25 x 80, TERM=xterm-256color, LANG=C.UTF-8
//   ASSERT_TRUE(p.wait_until([&] { return p.row_text(1).find("Kraj") != std::string::npos; }));
//   p.send("\x1bk");                                // Alt+K
//   EXPECT_EQ(p.fg(3, 1), 4);                        // colours as PC colour numbers
//   EXPECT_EQ(p.wait_exit(), 0);
//
// Columns and rows are 1-based, as on the program's own screen.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace pisko::e2e {

using namespace std::chrono_literals;

struct PtyOptions {
    std::vector<std::string> args;      // after the program's name
    std::string audio = "none";         // PISKO_AUDIO
    std::string colorterm;              // COLORTERM; unset when empty
    bool stdin_not_a_terminal = false;  // standard input from /dev/null
    int rows = 25, cols = 80;
    std::string config;                 // pisko.cfg in the working directory; none when empty
    std::string lang = "C.UTF-8";       // LANG
    std::string term = "xterm-256color";  // TERM
    bool ignore_hangup = false;         // started with SIGHUP ignored, as by nohup
    std::vector<std::pair<std::string, std::string>> env;  // more variables, set last
    std::string start_in;               // a folder made in the working directory, started in
};

class PtySession {
public:
    explicit PtySession(PtyOptions options = {});
    ~PtySession();  // kills the program if it still runs, removes the working directory
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Raw bytes as typed: "\x1bk" is Alt+K, "\x1b[<0;40;5M" a left press at column 40, row 5.
    void send(std::string_view bytes);

    // Reads the program's output until the condition holds (true) or the time is up
    // or the program has ended without it (false).
    bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s);
    bool wait_for_text(int row, std::string_view text, std::chrono::milliseconds timeout = 5s);

    // The terminal's screen as it stands.
    char32_t code_point(int col, int row) const;  // ' ' for an empty cell
    int fg(int col, int row) const;               // PC colour 0-15; -1 for the default colour
    int bg(int col, int row) const;
    std::string row_text(int row) const;          // UTF-8, the whole width
    std::string screen_text() const;              // every row, each ended by '\n'
    bool alt_screen() const { return alt_screen_; }
    int alt_screen_leaves() const { return alt_screen_leaves_; }  // times the alternate screen was left
    bool cursor_visible() const { return cursor_visible_; }
    bool mouse_reporting() const { return mouse_reporting_; }
    const std::string& output() const { return output_; }  // every byte the program wrote
    pid_t pid() const { return pid_; }
    int cursor_col() const;  // where the terminal's cursor stands, 1-based
    int cursor_row() const;

    // Sends the program a signal (SIGTERM unless told).
    void terminate(int signal_number = 15);

    // What another program (a shell) does to the terminal meanwhile: bytes
    // written to the screen, the line discipline put back to cooked with echo.
    void others_write(std::string_view bytes);
    void make_cooked();

    // Closes the terminal, as when its window is closed.
    void hang_up();

    // Changes the window size: the program gets SIGWINCH.
    void resize(int rows, int cols);

    // Reads output until the program ends; its exit status, 128 + signal when a
    // signal ended it, -1 when it still runs after the timeout.
    int wait_exit(std::chrono::milliseconds timeout = 5s);

    const std::string& dir() const { return dir_; }  // the program's working directory

private:
    bool pump(int wait_ms);  // true when it read something
    void feed_terminal(std::string_view bytes);

    pid_t pid_ = -1;
    int master_ = -1;
    bool output_ended_ = false;
    int status_ = -1;
    bool reaped_ = false;
    int rows_, cols_;
    std::string dir_;
    VTerm* vt_ = nullptr;
    std::string unfinished_utf8_;  // a character split across reads, kept for the next one
    VTermScreen* screen_ = nullptr;
    bool alt_screen_ = false;
    int alt_screen_leaves_ = 0;
    bool cursor_visible_ = true;
    bool mouse_reporting_ = false;
    std::string output_;
};

}  // namespace pisko::e2e
