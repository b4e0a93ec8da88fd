#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "devices/devices.h"
#include "ui/console.h"
#include "ui/input_queue.h"

namespace pisko {

// The mouse driver's state: the pointer, its visibility count and ranges, and
// the values of the last poll.
struct MouseState {
    std::int16_t x = 0, y = 0, buttons = 0;  // as the last mouse_poll left them
    int pointer_x = 0, pointer_y = 0;        // the driver's pointer, in pixels
    int held_buttons = 0;
    int show_count = -1;  // the pointer is visible at 0
    int min_x = 0, max_x = 632, min_y = 0, max_y = 184;
    bool visible() const { return show_count >= 0; }
};

// Ctrl-Break taken at a keyboard test or during a sound; the program loop answers it.
struct BreakRequested {};
// The user closed the face (the window): taken at once, even in a sound, and
// the program ends as from the exit box without asking.
struct CloseRequested {};

// The console, keyboard, mouse and speaker services over the devices.
struct Io {
    explicit Io(const Devices& devices) : dev(devices) {
        con.ring_bell = [this] { dev.display.bell(); };
    }
    Io(const Io&) = delete;
    Io& operator=(const Io&) = delete;

    Devices dev;
    Console con;
    MouseState mouse;
    InputQueue input;                 // the keyboard buffer and the mouse reports
    std::vector<InputEvent> arrived;  // a look's events, before the queue takes them
    ScreenSave screen_save{};  // the cells under the box that is open
    std::optional<std::uint8_t> pending_scan_code;  // the second half of an extended read_char
    bool interactive = false;  // false: command-line mode, print_plain goes to standard output
    CellGrid shown_grid{};     // the grid as present last handed it to the display
    // A look at the input found nothing and nothing has happened since (no
    // input taken, no sound, no wait): the program is idle, so the next look
    // that finds nothing sleeps until input comes instead of asking again.
    bool idle = false;
};

// Mirrors the grid to the display; called wherever the program waits.
void present(Io& io);

// Something other than a look at the input happened: the next empty look does not sleep.
inline void mark_busy(Io& io) { io.idle = false; }

bool key_waiting(Io& io);
std::uint16_t read_key(Io& io);
std::uint8_t read_char(Io& io);
// Waits for one key and uses it up whole: of an extended key the scan code too,
// so it cannot turn up later in an entry field. Returns read_char's first value.
std::uint8_t wait_for_key(Io& io);

void mouse_reset(Io& io);
void mouse_show(Io& io);
void mouse_hide(Io& io);
void mouse_poll(Io& io);
void mouse_move(Io& io, int x, int y);
void mouse_x_range(Io& io, int min, int max);
void mouse_y_range(Io& io, int min, int max);
void mouse_ratio(Io& io, int horizontal, int vertical);

// A pitch below this is no tone: the speaker is not switched on for it.
constexpr std::uint16_t kLowestTone = 19;
void tone_on(Io& io, std::uint16_t frequency_hz);
void tone_off(Io& io);
void delay_ms(Io& io, std::uint16_t ms);
void sleep_s(Io& io, unsigned seconds);

// Standard output in command-line mode; in interactive mode written onto the
// screen from the console's cursor as standard output shows (Console::put_plain),
// the bell ringing the terminal's bell.
void print_plain(Io& io, std::string_view text);
void beep(Io& io);

}  // namespace pisko
