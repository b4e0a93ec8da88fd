#pragma once
#include <termios.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>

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
// When the terminal itself is gone the process ends as on a hangup.
class Terminal : public Display, public InputDevice {
public:
    // raise_break is called for a Ctrl-C typed in raw mode, which sends no SIGINT.
    explicit Terminal(std::function<void()> raise_break, int in_fd = 0, int out_fd = 1)
        : raise_break_(std::move(raise_break)), in_fd_(in_fd), out_fd_(out_fd) {}
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Command-line mode: the cursor hidden while a text sounds, when standard
    // output is a terminal; shown again by show_cursor() or on any way out.
    void hide_cursor();
    void show_cursor();

    bool open() override;
    bool is_open() const override { return open_; }
    void close(std::string_view farewell) override;
    void present(const ScreenView& view) override;
    void bell() override;

    bool key_waiting() override;
    void wait_for_input() override;
    std::uint16_t read_key() override;
    std::optional<MouseReport> next_mouse_report() override;

private:
    // Reads what the terminal has sent, waiting up to wait_ms for the first byte.
    void read_input(int wait_ms);
    void take_decoded();
    void follow_size();
    void take_back_after_stop();
    void write_all(std::string_view bytes);
    void write_frame(std::string_view bytes);

    std::function<void()> raise_break_;
    int in_fd_, out_fd_;
    bool open_ = false;
    bool cursor_hidden_ = false;
    bool mouse_asked_ = false;  // the mouse was polled since the last key_waiting
    bool mouse_asked_before_ = false;  // ... and before it
    bool size_asked_ = false;   // the window was asked once to grow
    bool arrived_ = false;      // input was decoded since the last wait
    std::int64_t last_look_ms_ = 0;    // when the input was last read
    bool backlog_ = false;             // input that came meanwhile is still unread
    KeyDecoder decoder_;
    ScreenRenderer renderer_;
    std::deque<std::uint16_t> keys_;
    std::deque<MouseReport> mice_;
    int rows_ = kScreenRows, cols_ = kScreenCols;
    std::string frame_;
    termios raw_{};
};

}  // namespace pisko
