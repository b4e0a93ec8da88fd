#include "platform/terminal/terminal.h"

#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <iterator>

#include "platform/posix/posix_devices.h"

namespace pisko {

namespace {

// Alternate screen, no autowrap (the bottom-right cell never scrolls), hidden
// cursor, any-event mouse tracking with SGR reports.
constexpr char kTakeOver[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1003h\x1b[?1006h";
// The same undone in reverse order, the cursor back in the terminal's own shape.
constexpr char kGiveBack[] = "\x1b[?1006l\x1b[?1003l\x1b[0m\x1b(B\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

// The pause of a key_waiting that has nothing to report: input ends it at once,
// so it only bounds how often an idle program wakes up.
constexpr int kIdleWaitMs = 100;
constexpr std::int64_t kLoopGapMs = 2;
// Longer than any pause between two looks of a state that polls.
constexpr std::int64_t kBusyMs = 50;
constexpr std::size_t kMaxKeys = 1024;
constexpr std::size_t kTypeAheadKeys = 15;
constexpr std::size_t kMaxMouseReports = 64;

constexpr char kShowCursor[] = "\x1b[?25h";

// What a signal handler needs to give the terminal back: only a global reaches it.
struct SavedTerminal {
    termios original{};
    bool restore_modes = false;  // raw mode to undo, not only a hidden cursor
    int in_fd = -1, out_fd = -1;
    volatile sig_atomic_t active = 0;
};
SavedTerminal g_saved;
volatile sig_atomic_t g_resized = 0;
// Set when the program runs on after a stop: the terminal is to be taken back.
volatile sig_atomic_t g_continued = 0;

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kSignalCount = std::size(kEndingSignals);
struct sigaction g_previous[kSignalCount];
bool g_installed[kSignalCount];
struct sigaction g_previous_winch;
struct sigaction g_previous_tstp, g_previous_cont;
bool g_stop_handlers = false;
std::terminate_handler g_previous_terminate = nullptr;

void write_raw(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Async-signal-safe: write() and tcsetattr() only.
void give_back() {
    if (!g_saved.active) return;
    g_saved.active = 0;
    int saved_errno = errno;
    if (g_saved.restore_modes) {
        write_raw(g_saved.out_fd, kGiveBack, sizeof kGiveBack - 1);
        // Discards unread input too, so no mouse report lands in the shell.
        tcsetattr(g_saved.in_fd, TCSAFLUSH, &g_saved.original);
    } else {
        write_raw(g_saved.out_fd, kShowCursor, sizeof kShowCursor - 1);
    }
    errno = saved_errno;
}

void on_ending_signal(int sig) {
    give_back();
    for (std::size_t i = 0; i < kSignalCount; ++i)
        if (kEndingSignals[i] == sig) sigaction(sig, &g_previous[i], nullptr);
    // Taken, with the disposition the program started with, once this handler returns.
    raise(sig);
}

void on_winch(int) { g_resized = 1; }

void on_continue(int) { g_continued = 1; }

void on_stop_request(int) {
    int saved_errno = errno;
    give_back();
    // Stops with the default action, so the shell sees a stopped job; in an
    // orphaned process group that stop is discarded and the program runs on.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    struct sigaction mine {};
    sigaction(SIGTSTP, &dfl, &mine);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);
    // Running again, stopped or not: the terminal is to be taken back.
    sigaction(SIGTSTP, &mine, nullptr);
    g_continued = 1;
    errno = saved_errno;
}

[[noreturn]] void on_terminate() {
    give_back();
    if (g_previous_terminate) g_previous_terminate();
    std::abort();
}

void install_handlers() {
    struct sigaction sa {};
    sa.sa_handler = on_ending_signal;
    sigemptyset(&sa.sa_mask);
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        g_installed[i] = false;
        if (sigaction(kEndingSignals[i], nullptr, &g_previous[i]) != 0) continue;
        if (g_previous[i].sa_handler == SIG_IGN) continue;  // as under nohup: stay out of the way
        g_installed[i] = sigaction(kEndingSignals[i], &sa, nullptr) == 0;
    }
    struct sigaction winch {};
    winch.sa_handler = on_winch;
    sigemptyset(&winch.sa_mask);
    sigaction(SIGWINCH, &winch, &g_previous_winch);
    g_previous_terminate = std::set_terminate(on_terminate);
}

// Only the full screen needs giving back around a stop.
void install_stop_handlers() {
    g_continued = 0;
    g_stop_handlers = sigaction(SIGTSTP, nullptr, &g_previous_tstp) == 0 && g_previous_tstp.sa_handler != SIG_IGN;
    if (!g_stop_handlers) return;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_continue;
    sigaction(SIGCONT, &sa, &g_previous_cont);
    sa.sa_handler = on_stop_request;
    sigaction(SIGTSTP, &sa, nullptr);
}

void remove_stop_handlers() {
    if (!g_stop_handlers) return;
    sigaction(SIGTSTP, &g_previous_tstp, nullptr);
    sigaction(SIGCONT, &g_previous_cont, nullptr);
    g_stop_handlers = false;
}

void remove_handlers() {
    for (std::size_t i = 0; i < kSignalCount; ++i)
        if (g_installed[i]) sigaction(kEndingSignals[i], &g_previous[i], nullptr);
    sigaction(SIGWINCH, &g_previous_winch, nullptr);
    std::set_terminate(g_previous_terminate);
}

bool locale_is_utf8() {
    if (locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
        bool utf8 = std::string_view(nl_langinfo_l(CODESET, loc)) == "UTF-8";
        freelocale(loc);
        return utf8;
    }
    // A locale that is not installed: go by its name.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string v(value);
        std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
        return v.find("utf-8") != std::string::npos || v.find("utf8") != std::string::npos;
    }
    return false;
}

// Every terminal that takes cursor addressing has the line-drawing set; a
// terminal that says it is dumb gets ASCII.
bool line_drawing() {
    const char* t = std::getenv("TERM");
    return !(t && std::string_view(t) == "dumb");
}

bool truecolor() {
    const char* c = std::getenv("COLORTERM");
    return c && (std::string_view(c) == "truecolor" || std::string_view(c) == "24bit");
}

std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Terminal::~Terminal() {
    if (open_) close({});
    show_cursor();
}

void Terminal::hide_cursor() {
    if (open_ || cursor_hidden_ || !isatty(out_fd_)) return;
    g_saved.restore_modes = false;
    g_saved.out_fd = out_fd_;
    install_handlers();
    g_saved.active = 1;
    write_all("\x1b[?25l");
    cursor_hidden_ = true;
}

void Terminal::show_cursor() {
    if (!cursor_hidden_) return;
    give_back();
    remove_handlers();
    cursor_hidden_ = false;
}

bool Terminal::open() {
    if (open_) return true;
    if (cursor_hidden_) show_cursor();
    if (!isatty(in_fd_) || !isatty(out_fd_)) return false;
    termios original{};
    if (tcgetattr(in_fd_, &original) != 0) return false;

    g_saved.original = original;
    g_saved.restore_modes = true;
    g_saved.in_fd = in_fd_;
    g_saved.out_fd = out_fd_;
    install_handlers();
    install_stop_handlers();
    g_saved.active = 1;

    termios& raw = raw_ = original;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // No ISIG: Ctrl-C arrives as a byte and is the program's own break.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_fd_, TCSANOW, &raw);  // keys typed ahead stay
    write_all(kTakeOver);

    renderer_ = ScreenRenderer(RenderOptions{locale_is_utf8(), truecolor(), line_drawing()});
    g_resized = 1;
    open_ = true;
    return true;
}

void Terminal::close(std::string_view farewell) {
    if (open_) {
        remove_stop_handlers();
        give_back();
        remove_handlers();
        open_ = false;
    }
    write_all(farewell);
}

void Terminal::take_back_after_stop() {
    if (!open_ || !g_continued) return;
    g_continued = 0;
    g_saved.active = 1;
    tcsetattr(in_fd_, TCSANOW, &raw_);
    write_all(kTakeOver);
    // The shell has written over the grid meanwhile, and the window may have
    // changed: the next frame is drawn whole at the size it has now.
    g_resized = 1;
}

void Terminal::follow_size() {
    if (!g_resized) return;
    g_resized = 0;
    winsize ws{};
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        rows_ = ws.ws_row;
        cols_ = ws.ws_col;
    } else {
        rows_ = kScreenRows;
        cols_ = kScreenCols;
    }
    renderer_.resize(rows_, cols_);
}

void Terminal::present(const ScreenView& view) {
    if (!open_) return;
    take_back_after_stop();
    follow_size();
    frame_.clear();
    renderer_.render(view, frame_);
    if (!frame_.empty()) drawn_ = true;
    write_all(frame_);
}

void Terminal::bell() { write_all("\a"); }

void Terminal::write_all(std::string_view bytes) { write_raw(out_fd_, bytes.data(), bytes.size()); }

void Terminal::read_input(int wait_ms) {
    if (lost_) {
        // No terminal to wait on any more: still wait, never spin.
        poll(nullptr, 0, wait_ms);
        return;
    }
    pollfd p{in_fd_, POLLIN, 0};
    int ready = poll(&p, 1, 0);
    // Input that was already waiting when the program comes back from a while
    // of not looking (a sound) came meanwhile, as does the rest of a backlog too
    // big for one read.
    const bool came_meanwhile = ready > 0 && (now_ms() - last_look_ms_ > kBusyMs || backlog_);
    backlog_ = false;
    if (ready == 0 && wait_ms > 0) ready = poll(&p, 1, wait_ms);
    if (ready > 0) {
        ssize_t n = -1;
        if (p.revents & POLLIN) {
            char buf[4096];
            n = ::read(in_fd_, buf, sizeof buf);
            if (n > 0) decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)), now_ms());
            backlog_ = came_meanwhile && n == static_cast<ssize_t>(sizeof buf);
        }
        bool failed = n < 0 && errno != EINTR && errno != EAGAIN;
        if (n <= 0 && (failed || (p.revents & (POLLHUP | POLLERR | POLLNVAL)))) {
            // The terminal is gone: end as on a hangup, unless hangups are ignored.
            lost_ = true;
            raise(SIGHUP);
        }
    }
    decoder_.settle(now_ms());
    take_decoded();
    if (came_meanwhile) {
        // Clicks made meanwhile were never seen by a polled mouse: only where it
        // is now, and what it holds, stands.
        if (mice_.size() > 1) mice_.erase(mice_.begin(), mice_.end() - 1);
        // Keys typed meanwhile fill a keyboard buffer of a PC's size and no more,
        // so a key held down through sounds does not go on sounding for minutes.
        if (keys_.size() > kTypeAheadKeys) keys_.resize(kTypeAheadKeys);
    }
    last_look_ms_ = now_ms();
}

void Terminal::take_decoded() {
    const int top = std::max(0, (rows_ - kScreenRows) / 2), left = std::max(0, (cols_ - kScreenCols) / 2);
    while (auto in = decoder_.next()) {
        switch (in->kind) {
        case TerminalInput::Kind::key:
            if (keys_.size() < kMaxKeys) keys_.push_back(in->key);
            break;
        case TerminalInput::Kind::brk:
            SignalBreak::raise();
            break;
        case TerminalInput::Kind::mouse: {
            MouseReport m = in->mouse;
            m.col = std::clamp(m.col - left, 1, kScreenCols);
            m.row = std::clamp(m.row - top, 1, kScreenRows);
            // Reports that change no button differ only in where the pointer
            // went: the latest one says all.
            if (!mice_.empty() && mice_.back().buttons == m.buttons) {
                mice_.back() = m;
            } else {
                if (mice_.size() == kMaxMouseReports) mice_.pop_front();
                mice_.push_back(m);
            }
            break;
        }
        }
    }
}

bool Terminal::key_waiting() {
    if (!open_) return false;
    take_back_after_stop();
    // Mouse reports still queued for a state that is polling the mouse are
    // handed out without delay; a state that reads only keys still waits.
    bool polling = mouse_taken_ && !mice_.empty();
    mouse_taken_ = false;
    // Only a caller asking again at once with nothing new on the screen is
    // polling in a loop and gets the pause; one that checks between sounded
    // characters is answered at once, so the pause never lengthens a gap of the
    // Morse code, even when a unit of 0 ms makes the characters take no time.
    bool asked_again = now_ms() - last_answer_ms_ < kLoopGapMs && !drawn_;
    drawn_ = false;
    int wait = 0;
    if (keys_.empty() && !polling && asked_again) {
        wait = kIdleWaitMs;
        if (auto deadline = decoder_.deadline())
            wait = static_cast<int>(std::clamp<std::int64_t>(*deadline - now_ms(), 0, kIdleWaitMs));
    }
    read_input(wait);
    // An Esc that came while nobody read may be the Esc key or the start of a
    // sequence: it is settled now, so a caller that checks only once (between
    // sounded characters) sees the key at once, not one character later.
    const std::int64_t give_up = now_ms() + KeyDecoder::kEscTimeoutMs;
    while (keys_.empty() && decoder_.deadline() && now_ms() <= give_up)
        read_input(static_cast<int>(std::clamp<std::int64_t>(*decoder_.deadline() - now_ms(), 0, give_up - now_ms())));
    // A state that reads keys without looking at the mouse (an entry field, a
    // box waiting for a key, a sounding message) lets clicks go by, as a mouse
    // driver that nobody asks does: only where the mouse is now, and what it
    // holds, is left for the next state that polls it.
    if (!mouse_asked_ && mice_.size() > 1) mice_.erase(mice_.begin(), mice_.end() - 1);
    mouse_asked_ = false;
    last_answer_ms_ = now_ms();
    return !keys_.empty();
}

std::uint16_t Terminal::read_key() {
    if (keys_.empty()) return 0;
    std::uint16_t key = keys_.front();
    keys_.pop_front();
    return key;
}

std::optional<MouseReport> Terminal::next_mouse_report() {
    // A mouse driver knows the buttons without being asked for keys: a state
    // that repeats a sound while a button is held must still see the release.
    mouse_asked_ = true;
    if (mice_.empty() && open_) read_input(0);
    if (mice_.empty()) return std::nullopt;
    MouseReport m = mice_.front();
    mice_.pop_front();
    mouse_taken_ = true;
    return m;
}

}  // namespace pisko
