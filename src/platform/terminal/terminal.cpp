#include "platform/terminal/terminal.h"

#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>

#include "base/keys.h"
#include "platform/posix_signals/interrupt_signal.h"
#include "platform/posix_signals/stop_signal.h"
#include "platform/posix_signals/wake_pipe.h"

namespace pisko {

namespace {

// Alternate screen, no autowrap (the bottom-right cell never scrolls), hidden
// cursor, any-event mouse tracking with SGR reports, and Alt sent as an ESC
// prefix by xterm (its own setting is saved once, when the program opens the
// terminal, by kSaveMeta).
constexpr char kSaveMeta[] = "\x1b[?1036s";
constexpr char kTakeOver[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1003h\x1b[?1006h\x1b[?1036h";
// The same undone in reverse order. The screen is cleared to black first,
// the cursor at its top left: where the alternate screen is off (GNU screen's
// default) the program's screen would otherwise stay behind, and the shell
// would go on where the program's cursor was. The cursor's style is put back only
// when the program changed it: as the terminal answered at the start, else
// reset to the terminal's default.
constexpr char kGiveBackModes[] = "\x1b[?1036r\x1b[?1006l\x1b[?1003l\x1b[0;40m\x1b[2J\x1b[H\x1b[0m\x1b(B";
constexpr char kResetShape[] = "\x1b[0 q";
constexpr char kGiveBackScreen[] = "\x1b[?25h\x1b[?7h\x1b[?1049l";
// The cursor's style as the terminal has it now (DECRQSS for DECSCUSR).
constexpr char kAskCursorStyle[] = "\x1bP$q q\x1b\\";
// GNU screen (4.8 on) holds back an Esc that ends what it read from the
// terminal while a window tracks the pointer: it waits, without a timeout,
// for the rest of a pointer report, and the Esc comes only with the next key.
// Asking the terminal outside screen for its status (a device control string
// screen passes on as it stands) makes screen read again, and the Esc comes
// in with the answer, which the key decoder drops.
constexpr char kNudgeScreen[] = "\x1bP\x1b[5n\x1b\\";
constexpr std::int64_t kShortestNudgeMs = 50;

// What one look reads at most: a paste bigger than this is read by the next.
constexpr int kMostReadsALook = 16;
constexpr long kLongestEscDelayMs = 10000;
// How long after asking the terminal's answer is still told from typed keys.
constexpr std::int64_t kLateReplyMs = 2000;

// A note goes into the title (OSC 0): the terminal's own title is pushed
// onto its title stack first, and at the end cleared and popped, so a
// terminal without the stack is left with an empty title, not the note.
constexpr char kSaveTitle[] = "\x1b[22;0t";
constexpr char kGiveBackTitle[] = "\x1b]0;\x07\x1b[23;0t";

constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kHideCursor[] = "\x1b[?25l";

// What a signal handler needs to give the terminal back: only a global reaches it.
struct SavedTerminal {
    termios original{};
    bool restore_modes = false;  // raw mode to undo, not only a hidden cursor
    int in_fd = -1, out_fd = -1;
    volatile sig_atomic_t active = 0;
    volatile sig_atomic_t shape_changed = 0;  // the cursor's shape was set
    volatile sig_atomic_t title_set = 0;      // a note is in the title
    // The terminal's own cursor style, as it answered: CSI N SP q, or none.
    char own_shape[16] = {};
    volatile sig_atomic_t own_shape_length = 0;
};
SavedTerminal g_saved;
volatile sig_atomic_t g_resized = 0;
// Set when the program runs on after a stop: the terminal is to be taken back.
volatile sig_atomic_t g_continued = 0;

// By signal number: what was there before, and whether the handler is in.
struct sigaction g_previous[NSIG];
bool g_installed[NSIG];
struct sigaction g_previous_winch;
struct sigaction g_previous_tstp, g_previous_cont;
bool g_stop_handlers = false;
std::terminate_handler g_previous_terminate = nullptr;

// Every signal whose default action ends the process, but SIGINT, which is the
// program's break, and SIGKILL, which cannot be caught.
bool ends_the_process(int sig) {
    switch (sig) {
    case SIGHUP: case SIGQUIT: case SIGILL: case SIGTRAP: case SIGABRT: case SIGBUS: case SIGFPE:
    case SIGUSR1: case SIGSEGV: case SIGUSR2: case SIGPIPE: case SIGALRM: case SIGTERM: case SIGSTKFLT:
    case SIGXCPU: case SIGXFSZ: case SIGVTALRM: case SIGPROF: case SIGIO: case SIGPWR: case SIGSYS:
        return true;
    default:
        return sig >= SIGRTMIN && sig <= SIGRTMAX;
    }
}

// The terminal is gone (end of file or an error on it): the program ends as
// on a hangup, even where hangups are ignored, and writes nothing more to it.
[[noreturn]] void end_without_terminal() {
    g_saved.active = 0;
    // Where hangups were ignored the default is put back; else the handlers in
    // place (a sounding speaker's among them) each do their part on the way.
    if (!g_installed[SIGHUP]) signal(SIGHUP, SIG_DFL);
    raise(SIGHUP);
    _exit(128 + SIGHUP);
}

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
        write_raw(g_saved.out_fd, kGiveBackModes, sizeof kGiveBackModes - 1);
        if (g_saved.title_set) write_raw(g_saved.out_fd, kGiveBackTitle, sizeof kGiveBackTitle - 1);
        g_saved.title_set = 0;
        if (g_saved.shape_changed && g_saved.own_shape_length > 0)
            write_raw(g_saved.out_fd, g_saved.own_shape, static_cast<std::size_t>(g_saved.own_shape_length));
        else if (g_saved.shape_changed)
            write_raw(g_saved.out_fd, kResetShape, sizeof kResetShape - 1);
        write_raw(g_saved.out_fd, kGiveBackScreen, sizeof kGiveBackScreen - 1);
        // Discards unread input too, so no mouse report lands in the shell.
        tcsetattr(g_saved.in_fd, TCSAFLUSH, &g_saved.original);
    } else {
        write_raw(g_saved.out_fd, kShowCursor, sizeof kShowCursor - 1);
    }
    errno = saved_errno;
}

void on_ending_signal(int sig) {
    give_back();
    sigaction(sig, &g_previous[sig], nullptr);
    // Taken, with the disposition the program started with, once this handler returns.
    raise(sig);
}

void on_winch(int) {
    g_resized = 1;
    WakePipe::notify();
}

void on_continue(int) {
    g_continued = 1;
    WakePipe::notify();
}

void on_stop_request(int) {
    int saved_errno = errno;
    give_back();
    // The shell sees a stopped job; in an orphaned process group that stop is
    // discarded and the program runs on. Running again, stopped or not: the
    // terminal is to be taken back, the full screen by the program at its next
    // look, a hidden cursor at once.
    stop_as(g_previous_tstp);
    // Marked as taken before the cursor is hidden, so an ending signal at any
    // point after this shows it again.
    if (!g_saved.restore_modes && !g_saved.active) {
        g_saved.active = 1;
        write_raw(g_saved.out_fd, kHideCursor, sizeof kHideCursor - 1);
    }
    g_continued = 1;
    WakePipe::notify();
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
    // A second signal waits until the first has given the terminal back.
    sigfillset(&sa.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) {
        g_installed[sig] = false;
        if (!ends_the_process(sig)) continue;
        if (sigaction(sig, nullptr, &g_previous[sig]) != 0) continue;
        if (g_previous[sig].sa_handler == SIG_IGN) continue;  // as under nohup: stay out of the way
        g_installed[sig] = sigaction(sig, &sa, nullptr) == 0;
    }
    struct sigaction winch {};
    winch.sa_handler = on_winch;
    sigemptyset(&winch.sa_mask);
    sigaction(SIGWINCH, &winch, &g_previous_winch);
    g_previous_terminate = std::set_terminate(on_terminate);
}

void install_stop_handlers() {
    g_continued = 0;
    g_stop_handlers = sigaction(SIGTSTP, nullptr, &g_previous_tstp) == 0 && g_previous_tstp.sa_handler != SIG_IGN;
    if (!g_stop_handlers) return;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_continue;
    sigaction(SIGCONT, &sa, &g_previous_cont);
    sa.sa_handler = on_stop_request;
    // An ending signal waits for the stop handler to finish: caught halfway,
    // its own give-back would find the terminal in neither state.
    sigfillset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
}

void remove_stop_handlers() {
    if (!g_stop_handlers) return;
    sigaction(SIGTSTP, &g_previous_tstp, nullptr);
    sigaction(SIGCONT, &g_previous_cont, nullptr);
    g_stop_handlers = false;
}

void remove_handlers() {
    for (int sig = 1; sig < NSIG; ++sig)
        if (g_installed[sig]) sigaction(sig, &g_previous[sig], nullptr);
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

// A window of GNU screen: screen names its session in STY for the programs
// it runs, and its windows' TERM begins with "screen".
bool inside_gnu_screen() {
    const char* sty = std::getenv("STY");
    const char* term = std::getenv("TERM");
    return sty && *sty && term && std::string_view(term).starts_with("screen");
}

bool truecolor() {
    const char* c = std::getenv("COLORTERM");
    return c && (std::string_view(c) == "truecolor" || std::string_view(c) == "24bit");
}

// q, Q and Esc, the keys a user tries on a screen that says it cannot be shown.
bool leaves_the_notice(std::uint16_t key) {
    const auto ch = static_cast<std::uint8_t>(key & 0xFF);
    return key == key::esc || ch == 'q' || ch == 'Q';
}

std::int64_t steady_now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::optional<int> esc_delay_ms(const char* value) {
    if (!value || !*value) return std::nullopt;
    long ms = 0;
    for (const char* p = value; *p; ++p) {
        if (*p < '0' || *p > '9') return std::nullopt;
        ms = std::min<long>(ms * 10 + (*p - '0'), kLongestEscDelayMs);
    }
    return static_cast<int>(ms);
}

Terminal::~Terminal() {
    if (open_) close({}, false);
    show_cursor();
}

void Terminal::hide_cursor() {
    if (open_ || cursor_hidden_ || !isatty(out_fd_)) return;
    g_saved.restore_modes = false;
    g_saved.out_fd = out_fd_;
    install_handlers();
    // Ctrl-Z gives the shell its cursor back; it is hidden again on fg.
    install_stop_handlers();
    g_saved.active = 1;
    write_all(kHideCursor);
    cursor_hidden_ = true;
}

void Terminal::show_cursor() {
    if (!cursor_hidden_) return;
    remove_stop_handlers();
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
    WakePipe::open();

    g_saved.original = original;
    g_saved.restore_modes = true;
    g_saved.shape_changed = 0;
    g_saved.title_set = 0;
    g_saved.own_shape_length = 0;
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
    write_all(kSaveMeta);
    write_all(kTakeOver);

    const bool utf8 = locale_is_utf8();
    renderer_ = ScreenRenderer(RenderOptions{utf8, truecolor(), line_drawing()});
    // The Esc wait as the user set it for curses programs, when set.
    DecoderOptions keys;
    keys.esc_delay_ms = esc_delay_ms(std::getenv("ESCDELAY")).value_or(kDefaultEscDelayMs);
    keys.utf8 = utf8;
    decoder_ = KeyDecoder(keys);
    g_resized = 1;
    size_asked_ = false;
    open_ = true;
    inside_screen_ = inside_gnu_screen();
    nudged_ms_ = 0;
    // GNU screen answers no such question and shows its text on the terminal
    // outside it: there the style is reset at the end, as without an answer.
    if (!inside_screen_) ask_cursor_style();
    return true;
}

void Terminal::nudge_screen() {
    if (!inside_screen_) return;
    const std::int64_t now = steady_now_ms();
    if (now - nudged_ms_ < nudge_interval_ms()) return;
    nudged_ms_ = now;
    write_all(kNudgeScreen);
}

std::int64_t Terminal::nudge_interval_ms() const {
    return std::max<std::int64_t>(decoder_.esc_delay_ms(), kShortestNudgeMs);
}

void Terminal::ask_cursor_style() {
    write_all(kAskCursorStyle);
    // Nothing waits for the answer: it is needed only when the terminal is
    // given back, and the terminal answers about the style it had before the
    // first frame, which comes after the question. Until it comes (or a slow
    // link's time is over) it is taken as an answer, never typed as keys.
    decoder_.await_reply(steady_now_ms() + std::max<std::int64_t>(decoder_.esc_delay_ms(), kLateReplyMs));
}

void Terminal::keep_cursor_style(int style) {
    char own[sizeof g_saved.own_shape];
    const int n = std::snprintf(own, sizeof own, "\x1b[%d q", style);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof own) return;
    // A signal that gives the terminal back meanwhile sees no half-written
    // text: the fences keep the compiler from moving the copy past the lengths.
    g_saved.own_shape_length = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::copy(own, own + n, g_saved.own_shape);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_saved.own_shape_length = n;
}

void Terminal::close(std::string_view farewell, bool) {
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
    // The shell has written over the grid and set the cursor and attributes as
    // it liked meanwhile, and the window may have changed: nothing the renderer
    // knew of the terminal holds, and the next frame is drawn whole at the size
    // the window has now.
    renderer_.reset();
    g_resized = 1;
    write_note();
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
    // A window that starts too small (a stock xterm, a tmux pane under its
    // status line) is asked once to grow; a terminal that refuses ignores it
    // and the notice stays. Never asked to shrink, nor after the user resized.
    if (!size_asked_ && (rows_ < kScreenRows || cols_ < kScreenCols)) {
        char ask[32];
        std::snprintf(ask, sizeof ask, "\x1b[8;%d;%dt", std::max(rows_, kScreenRows), std::max(cols_, kScreenCols));
        write_all(ask);
    }
    size_asked_ = true;
    renderer_.resize(rows_, cols_);
}

void Terminal::present(const ScreenView& view) {
    if (!open_) return;
    take_back_after_stop();
    follow_size();
    frame_.clear();
    renderer_.render(view, frame_);
    if (renderer_.cursor_shape_set()) g_saved.shape_changed = 1;
    write_frame(frame_);
}

void Terminal::bell() { write_all("\a"); }

void Terminal::show_note(std::string_view note) {
    // Only printable ASCII: a path in it must not end the title's sequence.
    note_.clear();
    for (char c : note) note_ += c >= 0x20 && c < 0x7F ? c : '?';
    write_note();
}

void Terminal::write_note() {
    if (!open_) return;
    if (note_.empty()) {
        if (g_saved.title_set) write_all(kGiveBackTitle);
        g_saved.title_set = 0;
        return;
    }
    // Marked first: a signal that gives the terminal back meanwhile pops at
    // worst a title never pushed, which a terminal ignores.
    if (!g_saved.title_set) {
        g_saved.title_set = 1;
        write_all(kSaveTitle);
    }
    write_all("\x1b]0;" + note_ + "\x07");
}

void Terminal::write_all(std::string_view bytes) { write_raw(out_fd_, bytes.data(), bytes.size()); }

void Terminal::write_frame(std::string_view bytes) {
    if (bytes.empty()) return;
    // A stop asked for meanwhile waits for the frame's end, so no part of the
    // frame lands on the shell's screen after the terminal was given back.
    sigset_t stop, before;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    pthread_sigmask(SIG_BLOCK, &stop, &before);
    write_all(bytes);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

bool Terminal::read_input(int wait_ms) {
    pollfd p{in_fd_, POLLIN, 0};
    int ready = poll(&p, 1, wait_ms);
    if (ready <= 0) return false;
    ssize_t n = -1;
    char buf[4096];
    if (p.revents & POLLIN) {
        n = ::read(in_fd_, buf, sizeof buf);
        if (n > 0) decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)), steady_now_ms());
    }
    bool failed = n < 0 && errno != EINTR && errno != EAGAIN;
    if (n <= 0 && (failed || (p.revents & (POLLHUP | POLLERR | POLLNVAL)))) end_without_terminal();
    return n == static_cast<ssize_t>(sizeof buf);
}

void Terminal::take_decoded(std::vector<InputEvent>& events) {
    const int top = std::max(0, (rows_ - kScreenRows) / 2), left = std::max(0, (cols_ - kScreenCols) / 2);
    while (auto in = decoder_.next()) {
        InputEvent e;
        switch (in->kind) {
        case TerminalInput::Kind::key:
            // The notice stands where the screen would: the keys it names leave
            // at once, as closing a window does.
            e.kind = renderer_.notice_shown() && leaves_the_notice(in->key) ? InputEvent::Kind::close
                                                                              : InputEvent::Kind::key;
            e.key = in->key;
            break;
        case TerminalInput::Kind::brk: e.kind = InputEvent::Kind::brk; break;
        case TerminalInput::Kind::cursor_style:
            keep_cursor_style(in->cursor_style);
            continue;
        case TerminalInput::Kind::mouse:
            // The grid stands centred in a bigger window.
            e.kind = InputEvent::Kind::pointer;
            e.pointer = in->mouse;
            e.pointer.col = std::clamp(e.pointer.col - left, 1, kScreenCols);
            e.pointer.row = std::clamp(e.pointer.row - top, 1, kScreenRows);
            break;
        }
        events.push_back(e);
    }
}

void Terminal::take(std::vector<InputEvent>& events) {
    if (woke_) {
        woke_ = false;
        events.push_back(InputEvent{InputEvent::Kind::wake});
    }
    if (InterruptSignal::take()) events.push_back(InputEvent{InputEvent::Kind::brk});
    if (!open_) return;
    take_back_after_stop();
    nudge_screen();
    for (int i = 0; i < kMostReadsALook && read_input(0); ++i) {
    }
    // An Esc that came while nobody read may be the Esc key or the start of a
    // sequence: it is settled now, so a caller that checks only once (between
    // sounded characters) sees the key at once, not one character later.
    const std::int64_t give_up = steady_now_ms() + decoder_.esc_delay_ms();
    for (std::int64_t now = steady_now_ms(); decoder_.deadline() && now <= give_up; now = steady_now_ms()) {
        decoder_.settle(now);
        if (!decoder_.deadline()) break;
        read_input(static_cast<int>(std::clamp<std::int64_t>(*decoder_.deadline() - now, 0, give_up - now)));
    }
    decoder_.settle(steady_now_ms());
    take_decoded(events);
}

void Terminal::wait() {
    if (!open_) return;
    // The terminal, and the pipe that the break, resize and continue signals
    // write to; an Esc still to be decided ends the wait when it is due.
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {WakePipe::read_fd(), POLLIN, 0}};
    std::optional<std::int64_t> until = decoder_.deadline();
    // Inside GNU screen an Esc may be held back there: screen is nudged again
    // while the program waits.
    if (inside_screen_) {
        const std::int64_t nudge = nudged_ms_ + nudge_interval_ms();
        until = until ? std::min(*until, nudge) : nudge;
    }
    int timeout = -1;
    if (until)
        timeout = static_cast<int>(std::clamp<std::int64_t>(*until - steady_now_ms(), 0, std::numeric_limits<int>::max()));
    poll(fds, 2, timeout);
    nudge_screen();
    if (fds[1].revents) {
        WakePipe::drain();
        woke_ = true;
    }
}

}  // namespace pisko
