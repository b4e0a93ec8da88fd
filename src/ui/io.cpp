#include "ui/io.h"

#include <algorithm>

namespace pisko {

void present(Io& io) {
    if (!io.dev.display.is_open()) return;
    const MouseState& m = io.mouse;
    ScreenView view{io.con.grid,
                    io.con.shown_cursor_col(),
                    io.con.shown_cursor_row(),
                    io.con.cursor_shape(),
                    m.visible(),
                    m.pointer_x / 8 + 1,
                    m.pointer_y / 8 + 1};
    io.dev.display.present(view);
    io.shown_grid = io.con.grid;
}

namespace {

// What the face has delivered goes into the queue.
void look(Io& io) {
    io.arrived.clear();
    io.dev.input.take(io.arrived);
    io.input.add(io.arrived);
}

// A closed face ends the program wherever it looks; a break reaches the break
// handler at a keyboard test.
void answer_close(Io& io) {
    if (io.input.close_requested()) throw CloseRequested{};
}

void answer_requests(Io& io) {
    answer_close(io);
    if (io.input.take_break()) throw BreakRequested{};
}

// Called by a look that found nothing. The program's states decide by what
// they have read and by time alone: when nothing happened since the last empty
// look, looking again would find the same, so the program sleeps until input
// comes, with the screen brought up to date first. Input that came with the
// last look but was not for the state that looked (a report while keys are
// read) gets one more round of looks first.
bool sleep_if_idle(Io& io) {
    const bool slept = io.idle;
    if (slept) {
        present(io);
        io.dev.speaker.rest();
        // Input still queued for this state is taken before any sleep.
        if (!io.input.arrived() && !io.input.unread_for_state()) io.dev.input.wait();
        io.input.slept();
    }
    io.idle = true;
    return slept;
}

}  // namespace

bool key_waiting(Io& io) {
    answer_requests(io);
    io.dev.speaker.settle();
    look(io);
    answer_requests(io);
    bool waiting = io.input.key_test();
    // The screen is shown where the program waits for the user. A key typed
    // ahead is taken at once: what was drawn for the moment between (the chart
    // marker between two letters) stands on the screen no longer than that
    // moment, so it is not shown.
    if (!waiting) present(io);
    if (!waiting && sleep_if_idle(io)) {
        look(io);
        answer_requests(io);
        waiting = io.input.key_test();
    }
    if (waiting) mark_busy(io);
    return waiting;
}

std::uint16_t read_key(Io& io) {
    // A whole key read abandons the second half of an extended key that a
    // character read left behind, so it cannot turn up later as a typed character.
    io.pending_scan_code.reset();
    while (!key_waiting(io)) {
    }
    return io.input.take_key();
}

std::uint8_t read_char(Io& io) {
    if (io.pending_scan_code) {
        std::uint8_t scan = *io.pending_scan_code;
        io.pending_scan_code.reset();
        return scan;
    }
    std::uint16_t key = read_key(io);
    auto ch = static_cast<std::uint8_t>(key & 0xFF);
    if (ch == 0) io.pending_scan_code = static_cast<std::uint8_t>(key >> 8);
    return ch;
}

void mouse_reset(Io& io) {
    MouseState& m = io.mouse;
    m.show_count = -1;
    m.min_x = 0;
    m.max_x = 639;
    m.min_y = 0;
    m.max_y = 199;
    m.pointer_x = 320;
    m.pointer_y = 96;
    m.held_buttons = 0;
}

void mouse_show(Io& io) {
    if (io.mouse.show_count < 0) ++io.mouse.show_count;
}

void mouse_hide(Io& io) { --io.mouse.show_count; }

namespace {
void place_pointer(MouseState& m, int x, int y) {
    m.pointer_x = std::clamp(x, m.min_x, std::max(m.min_x, m.max_x));
    m.pointer_y = std::clamp(y, m.min_y, std::max(m.min_y, m.max_y));
}
}  // namespace

void mouse_poll(Io& io) {
    MouseState& m = io.mouse;
    if (!io.input.has_report()) look(io);
    answer_close(io);
    auto report = io.input.take_report();
    // A state that polls only the mouse (a button held where it does nothing)
    // sleeps here; a break that came meanwhile is taken as at a key test.
    if (!report && sleep_if_idle(io)) {
        look(io);
        answer_requests(io);
        report = io.input.take_report();
    }
    if (report) mark_busy(io);
    // Take reports up to the first change of the buttons, so that a press and
    // its release arriving together are each seen by a poll.
    for (; report; report = io.input.take_report()) {
        place_pointer(m, (report->col - 1) * 8, (report->row - 1) * 8);
        int buttons = report->buttons & 3;
        bool changed = buttons != m.held_buttons;
        m.held_buttons = buttons;
        if (changed) break;
    }
    m.x = static_cast<std::int16_t>(m.pointer_x);
    m.y = static_cast<std::int16_t>(m.pointer_y);
    m.buttons = static_cast<std::int16_t>(m.held_buttons);
}

void mouse_move(Io& io, int x, int y) { place_pointer(io.mouse, x, y); }

void mouse_x_range(Io& io, int min, int max) {
    io.mouse.min_x = min;
    io.mouse.max_x = max;
    place_pointer(io.mouse, io.mouse.pointer_x, io.mouse.pointer_y);
}

void mouse_y_range(Io& io, int min, int max) {
    io.mouse.min_y = min;
    io.mouse.max_y = max;
    place_pointer(io.mouse, io.mouse.pointer_x, io.mouse.pointer_y);
}

void mouse_ratio(Io&, int, int) {
    // A terminal reports cells, not mickeys: the ratio has nothing to scale.
}

void tone_on(Io& io, std::uint16_t frequency_hz) {
    mark_busy(io);
    if (frequency_hz >= kLowestTone) io.dev.speaker.tone_on(frequency_hz);
}

void tone_off(Io& io) {
    mark_busy(io);
    io.dev.speaker.tone_off();
}

namespace {

// A wait that takes no input still looks at it between slices, for what
// cannot wait for the next look: a closed face, and where asked (a sound on
// the command line, which has no keyboard test) a break. Both end the tone
// at once. What else came is kept as anything that came during a sound is
// (the queue's rules), for the look after the wait.
void wait_listening(Io& io, unsigned ms, bool breaks_here) {
    constexpr unsigned kSlice = 10;
    while (ms > 0) {
        const unsigned slice = std::min(ms, kSlice);
        io.dev.speaker.delay_ms(static_cast<std::uint16_t>(slice));
        ms -= slice;
        io.input.busy();
        look(io);
        if (io.input.close_requested()) {
            io.dev.speaker.tone_off();
            throw CloseRequested{};
        }
        if (breaks_here && io.input.take_break()) {
            io.dev.speaker.tone_off();
            throw BreakRequested{};
        }
    }
    io.input.busy();
}

bool listens_in_waits(Io& io) { return !io.interactive || io.dev.input.can_close(); }

}  // namespace

void delay_ms(Io& io, std::uint16_t ms) {
    mark_busy(io);
    io.input.busy();
    // A change on the screen (the red letter, the chart marker) is shown when
    // the tone keyed with it is heard, not when the tone is queued: the
    // speaker first plays the start of the wait until the sound queued ahead
    // of it has been heard.
    if (io.dev.display.is_open() && !(io.con.grid == io.shown_grid))
        ms = static_cast<std::uint16_t>(ms - io.dev.speaker.catch_up(ms));
    present(io);
    if (listens_in_waits(io)) wait_listening(io, ms, !io.interactive);
    else io.dev.speaker.delay_ms(ms);
}

void sleep_s(Io& io, unsigned seconds) {
    mark_busy(io);
    io.input.busy();
    present(io);
    // No break is taken here, as in the speaker's own wait: it is the break
    // handler that waits, and a break would reach no handler. A close ends it.
    if (io.dev.input.can_close()) wait_listening(io, seconds * 1000, false);
    else io.dev.speaker.sleep_s(seconds);
}

void print_plain(Io& io, std::string_view text) {
    // While the screen is Pisko's (also for the command line's error box),
    // standard output would only scribble over it: it goes through the console.
    if (io.interactive || io.dev.display.is_open()) {
        // Standard output knows no windows (see put_plain). Its text is light
        // grey, as on a console, so that it shows on a window cleared to black
        // even where the screen's text colour is black.
        const int text_color = io.con.text_color();
        io.con.set_text_color(7);
        io.con.put_plain(text);
        io.con.set_text_color(text_color);
        present(io);
    } else {
        io.dev.out.write(text);
    }
}

void beep(Io& io) { print_plain(io, "\a"); }

std::uint8_t wait_for_key(Io& io) {
    std::uint8_t c = read_char(io);
    if (c == 0) io.pending_scan_code.reset();
    return c;
}

}  // namespace pisko
