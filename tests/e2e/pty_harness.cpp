/*
 * Runs the program under test on a pseudo-terminal and plays the terminal at its other end with
 * libvterm, so that a test can type keys and read the screen. The constructor prepares a private
 * directory, the terminal model and the child process. What the program writes reaches the model
 * when pump reads the master side and hands it to feed_terminal; the waiting methods call pump, so
 * the cells a test reads are as fresh as its last wait. Columns and rows count from 1 here and
 * from 0 in libvterm.
 */
#include "e2e/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace pisko::e2e {

namespace {

// Deadlines use the steady clock, so setting the system time neither shortens nor stretches a
// wait.
std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void append_utf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+2591, for example, becomes E2 96 91: its top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A terminal colour as the PC colour the program asked for.
int pc_colour(const VTermColor& c) {
    // ANSI numbers have red in bit 0 and blue in bit 2, PC numbers the other way round. Bright
    // red, index 9, gives kFromAnsi[1] + 8 = 12.
    constexpr int kFromAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    constexpr int kVga[16][3] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
    };
    // A default colour was not chosen by the program, so it gives -1 and cannot pass for black,
    // which is 0.
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) {
        int i = c.indexed.idx;
        return i < 16 ? kFromAnsi[i & 7] + (i & 8) : -1;
    }
    // Only an exact match counts, and the position in the table is the PC number: AA 00 00 gives
    // 4.
    for (int i = 0; i < 16; ++i)
        if (c.rgb.red == kVga[i][0] && c.rgb.green == kVga[i][1] && c.rgb.blue == kVga[i][2]) return i;
    return -1;
}

}  // namespace

PtySession::PtySession(PtyOptions options) : rows_(options.rows), cols_(options.cols) {
    char dir_template[] = "/tmp/pisko-e2e-XXXXXX";
    if (!mkdtemp(dir_template)) throw std::runtime_error("mkdtemp failed");
    dir_ = dir_template;
    if (!options.config.empty()) std::ofstream(dir_ + "/pisko.cfg") << options.config;
    // The settings file stays in dir_ even when the program starts in a subdirectory of it.
    const std::string start = options.start_in.empty() ? dir_ : dir_ + "/" + options.start_in;
    if (!options.start_in.empty()) std::filesystem::create_directory(start);

    vt_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vt_, 1);
    // The terminal's answers to the program's queries go back to it.
    vterm_output_set_callback(
        vt_,
        [](const char* s, size_t len, void* user) {
            auto* self = static_cast<PtySession*>(user);
            if (self->master_ >= 0) [[maybe_unused]] auto n = ::write(self->master_, s, len);
        },
        this);
    screen_ = vterm_obtain_screen(vt_);
    // libvterm keeps the pointer, not a copy, so the table must outlive the session. All sessions
    // share it, and `user` tells them apart.
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks cb{};
        cb.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
            auto* self = static_cast<PtySession*>(user);
            if (prop == VTERM_PROP_ALTSCREEN) {
                // Counts only a real change from the alternate screen to the main one; a repeated
                // reset adds nothing.
                if (self->alt_screen_ && !value->boolean) ++self->alt_screen_leaves_;
                self->alt_screen_ = value->boolean;
            }
            if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean;
            if (prop == VTERM_PROP_MOUSE) self->mouse_reporting_ = value->number != VTERM_PROP_MOUSE_NONE;
            return 1;
        };
        return cb;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);

    std::vector<std::string> argv_strings{PISKO_BINARY};
    argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    // argv points into argv_strings, which must not change from here until execv.
    for (std::string& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows_);
    ws.ws_col = static_cast<unsigned short>(cols_);
    // The size is given with the fork, so the program finds the model's size from its first look.
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) {
        // A constructor that throws gets no destructor call, so the model and the directory are
        // released here.
        vterm_free(vt_);
        std::filesystem::remove_all(dir_);
        throw std::runtime_error("forkpty failed");
    }
    if (pid_ == 0) {
        // The child leaves by _exit on failure, so it never runs the test process's exit handlers
        // or flushes its copied buffers.
        if (chdir(start.c_str()) != 0) _exit(127);
        setenv("TERM", options.term.c_str(), 1);
        // An ignored signal stays ignored across execv, which a handler would not.
        if (options.ignore_hangup) signal(SIGHUP, SIG_IGN);
        // Signals that dump core end the program in tests without leaving one.
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        setenv("LANG", options.lang.c_str(), 1);
        // Both would take precedence over LANG if the tester's environment had them.
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        setenv("PISKO_AUDIO", options.audio.c_str(), 1);
        if (options.colorterm.empty()) unsetenv("COLORTERM");
        else setenv("COLORTERM", options.colorterm.c_str(), 1);
        if (options.stdin_not_a_terminal) {
            int null_fd = open("/dev/null", O_RDONLY);
            dup2(null_fd, 0);
        }
        // Set last, so a test's own variables win over those above.
        for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
}

PtySession::~PtySession() {
    // A reaped process id may already belong to another process, so it must not be killed. SIGKILL
    // cannot be ignored, so the wait ends.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    vterm_free(vt_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void PtySession::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // A write may take only part of the bytes; the loop sends the rest. On an error the
        // remainder is dropped silently, and the test notices through its next wait.
        ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Length of a UTF-8 sequence cut off at the end of `bytes`: libvterm would
// turn each half of a split character into U+FFFD and shift the row.
static size_t unfinished_tail(std::string_view bytes) {
    size_t back = 0;
    while (back < bytes.size() && back < 4) {
        unsigned char c = static_cast<unsigned char>(bytes[bytes.size() - 1 - back]);
        ++back;
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        // For a tail of E2 96 the lead byte is found at back = 2 and needs 3, so 2 bytes are held
        // back. With 91 after them back is 3 and nothing is held.
        size_t needed = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return needed > back ? back : 0;
    }
    return 0;
}

void PtySession::feed_terminal(std::string_view bytes) {
    // output_ keeps the raw bytes as read, while the model gets whole characters only.
    output_.append(bytes);
    unfinished_utf8_.append(bytes);
    size_t keep = unfinished_tail(unfinished_utf8_);
    vterm_input_write(vt_, unfinished_utf8_.data(), unfinished_utf8_.size() - keep);
    unfinished_utf8_.erase(0, unfinished_utf8_.size() - keep);
}

bool PtySession::pump(int wait_ms) {
    if (output_ended_) return false;
    pollfd p{master_, POLLIN, 0};
    // A timeout or an interrupted poll returns false without marking the output as ended.
    if (poll(&p, 1, wait_ms) <= 0) return false;
    char buf[65536];
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
        feed_terminal(std::string_view(buf, static_cast<size_t>(n)));
        return true;
    }
    if (n == 0 || errno != EINTR) output_ended_ = true;  // EIO: the program has closed the terminal
    return false;
}

bool PtySession::wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const std::int64_t deadline = now_ms() + timeout.count();
    for (;;) {
        // Tested before the time is, so a condition that already holds succeeds even with no time
        // left, and the last pump's output is still looked at.
        if (condition()) return true;
        std::int64_t left = deadline - now_ms();
        if (left <= 0 || output_ended_) return false;
        // Slices of at most 50 ms let a condition on something other than the screen, such as a
        // growing sound file, be tested again though no output comes.
        pump(static_cast<int>(std::min<std::int64_t>(left, 50)));
    }
}

bool PtySession::wait_for_text(int row, std::string_view text, std::chrono::milliseconds timeout) {
    return wait_until([&] { return row_text(row).find(text) != std::string::npos; }, timeout);
}

char32_t PtySession::code_point(int col, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    // A cell never written holds 0 and reads as a space. Combining marks after the first code
    // point are left out.
    return cell.chars[0] ? cell.chars[0] : U' ';
}

int PtySession::fg(int col, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return pc_colour(cell.fg);
}

int PtySession::bg(int col, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return pc_colour(cell.bg);
}

int PtySession::cursor_col() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

int PtySession::cursor_row() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

// The result is UTF-8, so a byte offset in it is not a column once the row holds a character
// beyond ASCII.
std::string PtySession::row_text(int row) const {
    std::string text;
    for (int col = 1; col <= cols_; ++col) append_utf8(code_point(col, row), text);
    return text;
}

std::string PtySession::screen_text() const {
    std::string text;
    for (int row = 1; row <= rows_; ++row) text += row_text(row) + "\n";
    return text;
}

void PtySession::terminate(int signal_number) { kill(pid_, signal_number); }

// Draws as another process on the same terminal would: the bytes go straight to the model, and
// neither the program nor output_ sees them.
void PtySession::others_write(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

void PtySession::make_cooked() {
    // Settings made on the master side are the terminal's own.
    termios t{};
    if (tcgetattr(master_, &t) != 0) return;
    t.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    t.c_iflag |= ICRNL;
    t.c_oflag |= OPOST;
    tcsetattr(master_, TCSANOW, &t);
}

void PtySession::hang_up() {
    ::close(master_);
    // Keeps the destructor from closing the descriptor twice and the model's answers from being
    // written to it; the flag below stops pump.
    master_ = -1;
    output_ended_ = true;
}

void PtySession::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    // The model is resized before the ioctl, which signals the program, so its redraw lands on a
    // screen of the new size.
    vterm_set_size(vt_, rows, cols);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
}

int PtySession::wait_exit(std::chrono::milliseconds timeout) {
    const std::int64_t deadline = now_ms() + timeout.count();
    // Once reaped, a further call skips the loop and returns the stored status.
    while (!reaped_) {
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            // Death by a signal is reported as a shell does: SIGKILL, 9, gives 137. A timeout
            // gives -1 instead.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        std::int64_t left = deadline - now_ms();
        if (left <= 0) return -1;
        // Keeps reading, so the program never blocks on a full terminal; once
        // the output has ended this only paces the checks.
        if (output_ended_) poll(nullptr, 0, 1);
        else pump(static_cast<int>(std::min<std::int64_t>(left, 50)));
    }
    // What was still on its way when the program ended.
    while (pump(10)) {
    }
    return status_;
}

}  // namespace pisko::e2e
