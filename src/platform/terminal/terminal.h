#pragma once
#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devices/display.h"
#include "devices/input_device.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/screen_renderer.h"

namespace pisko {

// ESCDELAY as curses programs read it: the wait in milliseconds that tells a
// lone Esc from the start of a key's sequence; none when unset or not a number.
std::optional<int> esc_delay_ms(const char* value);

// The controlling terminal as screen, keyboard and mouse: raw mode on the
// alternate screen, mouse tracking on, given back on every way out (close,
// destruction, any signal that ends the process, a crash or std::terminate),
// and for the while it is stopped by SIGTSTP, taken back when it runs on.
// When the terminal itself is gone the process ends as on a hangup. Its input
// is the bytes it sends, decoded into keys, pointer reports and breaks (a
// Ctrl-C in raw mode sends no SIGINT), each given on as it came, and a SIGINT
// from elsewhere (the command line's Ctrl-C, kill -INT) as a break too.
class Terminal final : public Display, public InputDevice {
public:
    explicit Terminal(int in_fd = 0, int out_fd = 1) : in_fd_(in_fd), out_fd_(out_fd) {}
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Command-line mode: the cursor hidden while a text sounds, when standard
    // output is a terminal; shown again by show_cursor() or on any way out.
    void hide_cursor();
    void show_cursor();

    bool open() override;
    bool is_open() const override { return open_; }
    void close(std::string_view farewell, bool failed) override;
    void present(const ScreenView& view) override;
    void bell() override;
    // In the terminal's title, the terminal's own put back at the end.
    void show_note(std::string_view note) override;

    void take(std::vector<InputEvent>& events) override;
    void wait() override;

private:
    // Reads what the terminal has sent, waiting up to wait_ms for the first byte.
    // False when nothing came.
    bool read_input(int wait_ms);
    void take_decoded(std::vector<InputEvent>& events);
    // Asks the terminal for its cursor's style, so the end can put it back.
    void ask_cursor_style();
    void keep_cursor_style(int style);
    // Inside GNU screen: makes screen let an Esc it holds back through.
    void nudge_screen();
    std::int64_t nudge_interval_ms() const;
    void follow_size();
    void take_back_after_stop();
    void write_note();
    void write_all(std::string_view bytes);
    void write_frame(std::string_view bytes);

    int in_fd_, out_fd_;
    bool open_ = false;
    bool cursor_hidden_ = false;
    bool size_asked_ = false;   // the window was asked once to grow
    bool woke_ = false;         // a signal ended the last wait
    bool inside_screen_ = false;      // a window of GNU screen
    std::int64_t nudged_ms_ = 0;      // when screen was last nudged
    KeyDecoder decoder_;
    ScreenRenderer renderer_;
    int rows_ = kScreenRows, cols_ = kScreenCols;
    std::string frame_;
    std::string note_;  // shown in the title while the terminal is taken
    termios raw_{};
};

}  // namespace pisko
