/*
 * Starts and ends the processes of an end-to-end terminal test and turns xterm's log into a screen
 * the test can question. Both Child, which keeps a process in the background, and run_command,
 * which waits for one and collects its output, go through spawn. An XServer must be up first,
 * since its display goes into the environment of xterm and of the xdotool calls.
 * XtermSession::start then finds the window and its cell size, on which the pointer calls depend.
 * Results show only after wait_until has reread the log and replayed it in LogScreen.
 */
#include "e2e/xterm_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace pisko::e2e {

namespace {

// Displays of our own, clear of a desktop's :0 and of other test runs.
constexpr int kFirstDisplay = 71, kLastDisplay = 79;
constexpr auto kPollStep = 10ms;

// A file that is missing or can't be opened reads as an empty string, which the polling loops take
// as "not there yet".
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// This process's environment with the given NAME=value entries in place.
std::vector<std::string> environment_with(const std::vector<std::string>& env) {
    std::vector<std::string> out;
    auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        // Names are compared up to the '=', so TERM=xterm in env drops an inherited TERM=linux,
        // but not TERMINFO=/x.
        for (const std::string& mine : env) replaced = replaced || name_of(mine) == name_of(entry);
        if (!replaced) out.push_back(entry);
    }
    out.insert(out.end(), env.begin(), env.end());
    return out;
}

// The pointers lead into the given strings, which must outlive the result and stay unchanged. The
// closing null is what exec needs to find the end of the list.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Forks and runs argv with env; the child's standard output goes to out_fd.
pid_t spawn(std::vector<std::string> argv, const std::vector<std::string>& env, int out_fd) {
    // All strings and pointer arrays are built before the fork, so the child has only its
    // descriptors to set before it becomes the program.
    std::vector<std::string> full_env = environment_with(env);
    std::vector<char*> args = c_strings(argv), envp = c_strings(full_env);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int null = ::open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(out_fd >= 0 ? out_fd : null, 1);
    dup2(null, 2);
    execvpe(args[0], args.data(), envp.data());
    // Reached only when exec failed. _exit keeps the child from running the parent's exit handlers
    // or flushing its copied stdio buffers; 127 is the shell's status for a command not found.
    _exit(127);
}

}  // namespace

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& output_file) {
    // With no output file, or one that can't be opened, out is -1 and spawn sends the output to
    // /dev/null.
    const int out = output_file.empty() ? -1 : ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_ = spawn(argv, env, out);
    if (out >= 0) ::close(out);
}

Child::~Child() { stop(); }

// The source gives up its pid, or its destructor would end the process that now belongs to this
// object.
Child::Child(Child&& other) noexcept : pid_(other.pid_), reaped_(other.reaped_) { other.pid_ = -1; }

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        stop();
        pid_ = other.pid_;
        reaped_ = other.reaped_;
        other.pid_ = -1;
    }
    return *this;
}

bool Child::running() {
    if (pid_ <= 0 || reaped_) return false;
    int status = 0;
    // A successful waitpid frees the pid for reuse by the system, so reaped_ must be set at once:
    // it keeps stop() from signalling a stranger.
    if (waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
}

bool Child::wait_end(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The state is looked at before the clock, so a child that has already ended counts as in time
    // even with a timeout of zero.
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(kPollStep);
    }
    return true;
}

void Child::stop() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    if (!wait_end(5s)) {
        kill(pid_, SIGKILL);
        // SIGKILL can't be caught, so this wait may block; it collects the child so that no zombie
        // stays behind.
        waitpid(pid_, nullptr, 0);
        reaped_ = true;
    }
}

RunResult run_command(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = spawn(argv, env, fds[1]);
    ::close(fds[1]);
    RunResult r;
    char buf[4096];
    // The read ends only when every writing end is closed, which is why the parent closed its own
    // above. Reading comes before waitpid because a child with more output than the pipe holds
    // would otherwise block and never exit.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) r.output.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    // A failed fork or a death by signal leaves status at -1, so it can't be mistaken for an exit
    // code.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    // An unset PATH is searched as an empty one and finds nothing.
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

XServer::XServer() {
    if (!on_path("Xvfb")) {
        reason_ = "Xvfb is not installed (Debian: xvfb)";
        return;
    }
    for (int n = kFirstDisplay; n <= kLastDisplay; ++n) {
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (exists(lock)) continue;  // another server's, or a stale one: not ours to remove
        // A server that doesn't come up is ended by its destructor at the close of this round,
        // before the next display is tried.
        Child server({"Xvfb", ":" + std::to_string(n), "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, {}, "");
        // Up once its lock names it and its socket is there; a server that lost
        // the race for this display ends at once.
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        bool up = false;
        while (!up && server.running() && std::chrono::steady_clock::now() < deadline) {
            // A lock alone could belong to another server that took the display meanwhile, so the
            // pid in it must be this child's. A lock not yet written reads as 0, which matches no
            // running child.
            up = exists(socket) && std::atoi(read_file(lock).c_str()) == server.pid();
            if (!up) std::this_thread::sleep_for(kPollStep);
        }
        if (up) {
            // The move hands the process to the member; server is left without a pid, so its
            // destructor at the return does nothing.
            server_ = std::move(server);
            display_ = ":" + std::to_string(n);
            return;
        }
    }
    reason_ = "no X server could be started on displays :" + std::to_string(kFirstDisplay) + " to :" +
              std::to_string(kLastDisplay);
}

LogScreen::LogScreen(int rows, int cols, bool utf8) : rows_(rows), cols_(cols), utf8_(utf8) { show(""); }

LogScreen::~LogScreen() {
    if (vt_) vterm_free(vt_);
}

// Each call starts a new terminal, so nothing of the earlier screen, modes or half-read sequences
// carries over. The constructor calls it with no bytes, so the queries have a terminal from the
// start.
void LogScreen::show(const std::string& bytes) {
    if (vt_) vterm_free(vt_);
    vt_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vt_, utf8_ ? 1 : 0);
    VTermScreen* screen = vterm_obtain_screen(vt_);
    // Without this, libvterm ignores a program's switch to the alternate screen and would mix its
    // output with the normal one.
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt_, bytes.data(), bytes.size());
}

char32_t LogScreen::code_point(int col, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(vterm_obtain_screen(vt_), VTermPos{row - 1, col - 1}, &cell);
    // Only the first code point of a cell is given; combining marks that follow it are left out.
    return cell.chars[0] ? cell.chars[0] : U' ';
}

std::string LogScreen::colours(int col, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(vterm_obtain_screen(vt_), VTermPos{row - 1, col - 1}, &cell);
    // A palette colour is named by its index and a direct one by its parts: index 7 on black RGB
    // in reverse gives "7/0,0,0/reverse". Reverse is reported, not applied by swapping the two.
    auto name = [](const VTermColor& c) {
        if (VTERM_COLOR_IS_INDEXED(&c)) return std::to_string(c.indexed.idx);
        return std::to_string(c.rgb.red) + "," + std::to_string(c.rgb.green) + "," + std::to_string(c.rgb.blue);
    };
    return name(cell.fg) + "/" + name(cell.bg) + (cell.attrs.reverse ? "/reverse" : "");
}

std::string LogScreen::row_text(int row) const {
    // The texts looked for are ASCII; any other character stands as '?'.
    std::string text;
    // Each cell adds exactly one character, so a text found at position p of the result begins in
    // column p + 1.
    for (int col = 1; col <= cols_; ++col) {
        const char32_t c = code_point(col, row);
        text += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return text;
}

std::string LogScreen::text() const {
    std::string text;
    for (int row = 1; row <= rows_; ++row) text += row_text(row) + "\n";
    return text;
}

XtermSession::XtermSession(const XServer& x, const std::string& dir, const std::string& script, XtermOptions options)
    : env_(std::move(options.env)), dir_(dir), script_(script), log_path_(dir + "/xterm.log"),
      screen_(25, 80, options.utf8) {
    // environment_with puts this in place of any inherited DISPLAY. Only the name is kept, so the
    // XServer must outlive the session.
    env_.push_back("DISPLAY=" + x.display());
}

bool XtermSession::start(std::chrono::milliseconds timeout) {
    for (const char* tool : {"xterm", "xdotool"}) {
        if (!on_path(tool)) {
            why_ = std::string(tool) + " is not installed";
            return false;
        }
    }
    // The shell inside xterm writes its WINDOWID here, then becomes the script through exec, so
    // that xterm's child is the script itself.
    const std::string window_file = dir_ + "/window";
    // -l: xterm logs what the program writes, which is how the test sees the screen.
    xterm_ = Child({"xterm", "-geometry", "80x25", "-b", "2", "-l", "-lf", log_path_, "-e", "sh", "-c",
                    "echo \"$WINDOWID\" > '" + window_file + "'; cd '" + dir_ + "' && exec sh '" + script_ + "'"},
                   env_, dir_ + "/xterm.out");
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (window_.empty()) {
        const std::string id = read_file(window_file);
        // The id counts only once its newline is there, since the file may be read while it is
        // still being written.
        if (!id.empty() && id.back() == '\n') window_ = id.substr(0, id.size() - 1);
        if (!window_.empty()) break;
        if (!xterm_.running() || std::chrono::steady_clock::now() > deadline) {
            why_ = "xterm did not start: " + read_file(dir_ + "/xterm.out");
            return false;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    // The cell size follows from the window: 80 x 25 cells inside a border of 2.
    const RunResult geometry = run_command({"xdotool", "getwindowgeometry", window_}, env_);
    const std::size_t at = geometry.output.find("Geometry: ");
    int w = 0, h = 0;
    if (at != std::string::npos) std::sscanf(geometry.output.c_str() + at, "Geometry: %dx%d", &w, &h);
    // The border takes 2 pixels on each side, 4 in all: a window of 484x329 gives cells of 480 /
    // 80 = 6 by 325 / 25 = 13. With no geometry found, w and h stay 0 and both divisions give 0,
    // which the check below refuses.
    cell_w_ = (w - 4) / 80;
    cell_h_ = (h - 4) / 25;
    if (cell_w_ <= 0 || cell_h_ <= 0) {
        why_ = "no window geometry: " + geometry.output;
        return false;
    }
    // No window manager gives the window the keyboard: the test does.
    if (!xdotool({"windowfocus", "--sync", window_})) {
        why_ = "the xterm window could not be focused";
        return false;
    }
    return true;
}

bool XtermSession::xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return run_command(args, env_).status == 0;
}

bool XtermSession::keys(const std::string& keysyms) { return xdotool({"key", keysyms}); }

bool XtermSession::type(const std::string& text) { return xdotool({"type", text}); }

bool XtermSession::move_pointer(int x, int y) {
    return xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
}

bool XtermSession::move_to_cell(int col, int row) {
    // With cells of 6x13, column 12 and row 14 give x = 2 + 66 + 3 = 71 and y = 2 + 169 + 6 = 177.
    // start() must have set the cell size.
    return move_pointer(2 + (col - 1) * cell_w_ + cell_w_ / 2, 2 + (row - 1) * cell_h_ + cell_h_ / 2);
}

bool XtermSession::click() { return xdotool({"click", "1"}); }

void XtermSession::read_log() {
    std::string now = read_file(log_path_);
    // The log only grows while xterm runs, so an equal size means nothing new and saves replaying
    // the whole stream.
    if (now.size() == log_.size()) return;
    log_ = std::move(now);
    screen_.show(log_);
}

bool XtermSession::wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The log is read before each test of the condition, so the condition sees the current
        // screen() and log(), and is tried at least once whatever the timeout.
        read_log();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(kPollStep);
    }
}

}  // namespace pisko::e2e
