#include "contract/faces.h"

#include <poll.h>
#include <pty.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "main/run_program.h"
#include "base/keys.h"
#include "base/pc_palette.h"
#include "platform/terminal/terminal.h"
#if PISKO_CONTRACT_WINDOW
#include "platform/window/font_files.h"
#include "platform/window/sdl_window.h"
#include "support/window_pixels.h"
#endif

namespace pisko::contract {

// SDL's names, so that the fakes and the terminal need no SDL header.
constexpr int kSdlLeftAlt = 0x0100, kSdlLeftCtrl = 0x0040;

namespace {
Stroke key_stroke(std::uint16_t pc_key, std::string terminal, int sdl_sym, int sdl_mod = 0, std::string text = {}) {
    Stroke s;
    s.pc_key = pc_key;
    s.terminal = std::move(terminal);
    s.sdl_sym = sdl_sym;
    s.sdl_mod = sdl_mod;
    s.text = std::move(text);
    return s;
}
Stroke pointer_stroke(Stroke::Kind kind, int col, int row, int buttons, std::string terminal = {}) {
    Stroke s;
    s.kind = kind;
    s.terminal = std::move(terminal);
    s.pointer = {col, row, buttons};
    return s;
}
}  // namespace

Stroke alt(char c) { return key_stroke(key::alt(static_cast<char>(c - 'a' + 'A')), std::string("\x1b") + c, c, kSdlLeftAlt); }
Stroke alt_digit(char d) { return key_stroke(key::alt_digit(d), std::string("\x1b") + d, d, kSdlLeftAlt); }
Stroke plain(char c) {
    const std::uint16_t k = c >= '0' && c <= '9' ? key::digit(c) : key::letter(c);
    return key_stroke(k, std::string(1, c), c, 0, std::string(1, c));
}
Stroke enter() { return key_stroke(key::enter, "\r", '\r'); }
Stroke esc() { return key_stroke(key::esc, "\x1b", 27); }
Stroke ctrl_c() { return key_stroke(0, "\x03", 'c', kSdlLeftCtrl); }
Stroke pointer(int col, int row, int buttons) {
    // SGR reports: 0 a left press, 35 a move with no button.
    return pointer_stroke(Stroke::Kind::pointer, col, row, buttons,
                          "\x1b[<" + std::string(buttons ? "0;" : "35;") + std::to_string(col) + ";" +
                              std::to_string(row) + "M");
}
Stroke release(int col, int row) {
    return pointer_stroke(Stroke::Kind::pointer, col, row, 0,
                          "\x1b[<0;" + std::to_string(col) + ";" + std::to_string(row) + "m");
}

bool Shown::row_blank(int row) const {
    for (int col = 1; col <= kScreenCols; ++col)
        if (ink_at(col, row)) return false;
    return true;
}

const Shown& Outcome::at(std::uint64_t ms) const {
    static const Shown kNothing{};
    const Shown* found = &kNothing;
    for (const Frame& f : frames)
        if (f.at_ms <= ms) found = &f.shown;
    return *found;
}

namespace {

// Passes a face's events on and notes them; at a wait the user does the
// next act first (an act that gives this face nothing is passed over).
class UserAtTheFace : public InputDevice {
public:
    UserAtTheFace(InputDevice& face, Outcome& out, const std::vector<Act>& acts,
                  std::function<bool(const Act&)> perform)
        : face_(face), out_(out), acts_(acts), perform_(std::move(perform)) {}
    void take(std::vector<InputEvent>& events) override {
        const std::size_t from = events.size();
        face_.take(events);
        for (std::size_t i = from; i < events.size(); ++i) note(events[i]);
    }
    void wait() override {
        for (;;) {
            out_.before_acts.push_back(out_.frames.empty() ? Shown{} : out_.frames.back().shown);
            // The user has done everything: the program would wait for ever.
            if (next_ == acts_.size()) throw ScriptExhausted{};
            if (perform_(acts_[next_++])) break;
        }
        face_.wait();
    }
    bool can_close() const override { return face_.can_close(); }

private:
    void note(const InputEvent& e) {
        if (e.kind == InputEvent::Kind::key) out_.keys.push_back(e.key);
        if (e.kind == InputEvent::Kind::pointer && e.pointer.buttons != buttons_) {
            buttons_ = e.pointer.buttons;
            out_.clicks.push_back(e.pointer);
        }
    }
    InputDevice& face_;
    Outcome& out_;
    const std::vector<Act>& acts_;
    std::function<bool(const Act&)> perform_;
    std::size_t next_ = 0;
    int buttons_ = 0;
};

// Passes the face's display on and notes what each picture showed.
class Recording : public Display {
public:
    Recording(Display& face, const std::uint64_t& clock, Outcome& out, std::function<Shown(const ScreenView&)> look)
        : face_(face), clock_(clock), out_(out), look_(std::move(look)) {}
    bool open() override { return face_.open(); }
    bool is_open() const override { return face_.is_open(); }
    void close(std::string_view farewell, bool failed) override { face_.close(farewell, failed); }
    void present(const ScreenView& view) override {
        face_.present(view);
        out_.frames.push_back({clock_, look_(view)});
    }
    void bell() override { face_.bell(); }

private:
    Display& face_;
    const std::uint64_t& clock_;
    Outcome& out_;
    std::function<Shown(const ScreenView&)> look_;
};

// Runs the program to its end with the user at the face; perform does one
// act's strokes there and says whether the face got anything of them.
Outcome run_on(FakeDevices& fake, InputDevice& face, Display& display, const Session& session,
               const std::function<Shown(const ScreenView&)>& look,
               const std::function<bool(const Act&)>& perform) {
    Outcome out;
    UserAtTheFace user(face, out, session.acts, perform);
    Recording shown(display, fake.speaker.now_ms, out, look);
    bool typed_while_sounding = false;
    fake.speaker.on_delay = [&](std::uint64_t now) {
        if (session.while_sounding && !typed_while_sounding && now >= session.while_sounding->at_ms) {
            typed_while_sounding = true;
            perform(session.while_sounding->strokes);
        }
    };
    // As the programs run on their faces.
    try {
        out.status = run_program(Devices{user, shown, fake.speaker, fake.files, fake.out, fake.err, fake.random},
                                 {"pisko"}, nullptr);
    } catch (const ScriptExhausted&) {
        out.status = -1;
    }
    out.tones = fake.speaker.tones();
    return out;
}

}  // namespace

Outcome on_the_fakes(const Session& session) {
    FakeDevices fake;
    auto look = [](const ScreenView& view) {
        Shown s;
        if (view.cursor_shown()) s.cursor = std::pair{view.cursor_col, view.cursor_row};
        for (int row = 1; row <= kScreenRows; ++row)
            for (int col = 1; col <= kScreenCols; ++col) {
                const std::uint8_t ch = view.grid.at(col, row).ch;
                s.ink[static_cast<std::size_t>((row - 1) * kScreenCols + col - 1)] = ch != ' ' && ch != 0;
            }
        return s;
    };
    // What the user does comes at the program's next look.
    auto perform = [&fake](const Act& act) {
        std::vector<FakeInput::Event> events;
        for (const Stroke& s : act) {
            if (s.kind == Stroke::Kind::key && s.pc_key) events.push_back(s.pc_key);
            else if (s.kind == Stroke::Kind::key) events.push_back(FakeInput::Break{});
            else if (s.kind == Stroke::Kind::pointer) events.push_back(s.pointer);
        }
        if (events.empty()) return false;
        fake.input.at(fake.speaker.now_ms, std::move(events));
        return true;
    };
    Outcome out = run_on(fake, fake.input, fake.display, session, look, perform);
    out.farewell = fake.display.farewell;
    return out;
}

namespace {

// libvterm reading the master side of a pseudo-terminal on a thread of its
// own, so the program never blocks on a full terminal; after each picture
// the program's side writes a mark, and what the terminal shows is read once
// the mark has come through.
class ReadTerminal {
public:
    ReadTerminal() {
        winsize ws{kScreenRows, kScreenCols, 0, 0};
        EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
        vt_ = vterm_new(kScreenRows, kScreenCols);
        vterm_set_utf8(vt_, 1);
        // The terminal's answers to the program's questions go back to it.
        vterm_output_set_callback(
            vt_, [](const char* s, size_t len, void* user) {
                [[maybe_unused]] auto n = ::write(static_cast<ReadTerminal*>(user)->master_, s, len);
            },
            this);
        screen_ = vterm_obtain_screen(vt_);
        static const VTermScreenCallbacks callbacks = [] {
            VTermScreenCallbacks cb{};
            cb.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
                if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<ReadTerminal*>(user)->cursor_visible_ = value->boolean;
                return 1;
            };
            return cb;
        }();
        vterm_screen_set_callbacks(screen_, &callbacks, this);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
        reader_ = std::thread([this] { read_on(); });
    }
    ~ReadTerminal() {
        ::close(slave_);  // the reader sees the end
        reader_.join();
        ::close(master_);
        vterm_free(vt_);
    }
    int slave() const { return slave_; }
    int master() const { return master_; }

    // What the terminal shows once everything written so far has come through.
    Shown shown() {
        std::unique_lock lock(mutex_);
        come_through(lock);
        Shown s;
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        if (cursor_visible_) s.cursor = std::pair{pos.col + 1, pos.row + 1};
        for (int row = 1; row <= kScreenRows; ++row)
            for (int col = 1; col <= kScreenCols; ++col) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
                s.ink[static_cast<std::size_t>((row - 1) * kScreenCols + col - 1)] = cell.chars[0] && cell.chars[0] != ' ';
            }
        return s;
    }

    // The text written on the normal screen once the program gave the
    // terminal back, its line ends as a terminal takes them.
    std::string after_the_end() {
        std::unique_lock lock(mutex_);
        come_through(lock);
        static constexpr std::string_view kGivenBack = "\x1b[?1049l";
        const std::size_t at = written_.rfind(kGivenBack);
        std::string text = at == std::string::npos ? std::string() : written_.substr(at + kGivenBack.size());
        std::erase(text, '\r');
        return text;
    }

private:
    static constexpr std::string_view kMark = "\x1b]7777;\x07";  // an OSC the terminal ignores

    void come_through(std::unique_lock<std::mutex>& lock) {
        const int wanted = ++marks_written_;
        EXPECT_EQ(::write(slave_, kMark.data(), kMark.size()), static_cast<ssize_t>(kMark.size()));
        EXPECT_TRUE(came_.wait_for(lock, std::chrono::seconds(10), [&] { return marks_read_ >= wanted; }));
    }

    void read_on() {
        std::string pending;
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) return;
            std::lock_guard lock(mutex_);
            pending.append(buf, static_cast<std::size_t>(n));
            // Whole characters up to the last mark go to the terminal.
            for (std::size_t at; (at = pending.find(kMark)) != std::string::npos;) {
                vterm_input_write(vt_, pending.data(), at + kMark.size());
                written_.append(pending, 0, at);
                pending.erase(0, at + kMark.size());
                ++marks_read_;
            }
            came_.notify_all();
        }
    }

    int master_ = -1, slave_ = -1;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursor_visible_ = true;
    std::mutex mutex_;
    std::condition_variable came_;
    int marks_written_ = 0, marks_read_ = 0;
    std::string written_;  // all the program wrote, but the marks
    std::thread reader_;
};

}  // namespace

Outcome on_the_terminal(const Session& session) {
    ReadTerminal pty;
    FakeDevices fake;
    Outcome out;
    {
        Terminal terminal(pty.slave(), pty.slave());
        out = run_on(
            fake, terminal, terminal, session, [&](const ScreenView&) { return pty.shown(); },
            [&](const Act& act) {
                std::string bytes;
                for (const Stroke& s : act) bytes += s.terminal;
                if (bytes.empty()) return false;
                EXPECT_EQ(::write(pty.master(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
                return true;
            });
        terminal.close({}, false);
    }
    out.farewell = pty.after_the_end();
    return out;
}

#if PISKO_CONTRACT_WINDOW
namespace {

// What the window's pixels show (at a zoom of 1): a cell whose cursor lines
// (13 and 14 of its 16, which no letter fills) are all in its text colour
// holds the cursor, and a cell shows something where a pixel of its other
// lines is not its background.
Shown look_at_window(const ScreenView& view) {
    Shown s;
    SDL_Window* window = test::the_open_window();
    auto pixel = [window](int x, int y) { return test::window_pixel(window, x, y); };
    for (int row = 1; row <= kScreenRows; ++row)
        for (int col = 1; col <= kScreenCols; ++col) {
            std::uint8_t attr = view.grid.at(col, row).attr;
            if (view.pointer_at(col, row)) attr = pointer_attr(attr);
            const std::uint32_t fg = kPcColours[attr & 0x0F], bg = kPcColours[(attr >> 4) & 0x07];
            const int x0 = (col - 1) * kGlyphWidth, y0 = (row - 1) * kGlyphHeight;
            bool cursor_lines = fg != bg, ink = false, block = true;
            for (int x = x0; x < x0 + kGlyphWidth; ++x) {
                cursor_lines = cursor_lines && pixel(x, y0 + 13) == fg && pixel(x, y0 + 14) == fg;
                for (int y = y0; y < y0 + 13; ++y) {
                    ink = ink || pixel(x, y) != bg;
                    block = block && pixel(x, y) == fg;
                }
            }
            if (cursor_lines) s.cursor = std::pair{col, row};
            // A block cursor covers its cell: taken as standing on a blank.
            if (cursor_lines && block) ink = false;
            s.ink[static_cast<std::size_t>((row - 1) * kScreenCols + col - 1)] = ink;
        }
    return s;
}

void push_key(const Stroke& s) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = s.sdl_sym;
    e.key.keysym.mod = static_cast<Uint16>(s.sdl_mod);
    e.key.keysym.scancode = SDL_GetScancodeFromKey(s.sdl_sym);
    SDL_PushEvent(&e);
    if (!s.text.empty()) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        std::strncpy(t.text.text, s.text.c_str(), sizeof t.text.text - 1);
        SDL_PushEvent(&t);
    }
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

void push_motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

}  // namespace

// The real window with the font it shows, its events pushed into SDL's
// queue as the desktop would.
Outcome on_the_window(const Session& session) {
    std::string error;
    auto font = load_first_font(default_font_paths(), error);
    EXPECT_TRUE(font) << error;
    FakeOutput started_from;  // the terminal the window was started from
    WindowOptions options;
    options.scale = 1;
    options.farewell_to = &started_from;
    auto window = SdlWindow::start(GlyphSource(std::move(font), std::nullopt), options, error);
    EXPECT_TRUE(window) << error;
    if (!window) return {};
    FakeDevices fake;
    MouseReport at{};
    auto middle_x = [](int col) { return (col - 1) * kGlyphWidth + 4; };
    auto middle_y = [](int row) { return (row - 1) * kGlyphHeight + 8; };
    if (session.pointer_rests_at) {
        // The desktop says the pointer entered the window as it opened, and where.
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_ENTER;
        SDL_PushEvent(&e);
        const auto [col, row] = *session.pointer_rests_at;
        push_motion(middle_x(col), middle_y(row));
        at = MouseReport{col, row, 0};
    }
    Outcome out = run_on(
        fake, *window, *window, session, [](const ScreenView& view) { return look_at_window(view); },
        [&](const Act& act) {
            for (const Stroke& s : act) {
                // The middle of the cell, at a zoom of 1.
                const int x = middle_x(s.pointer.col), y = middle_y(s.pointer.row);
                if (s.kind == Stroke::Kind::key) {
                    push_key(s);
                } else {
                    if (s.pointer.col != at.col || s.pointer.row != at.row) push_motion(x, y);
                    if (s.pointer.buttons != at.buttons) {
                        SDL_Event b{};
                        b.type = s.pointer.buttons ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                        b.button.button = SDL_BUTTON_LEFT;
                        b.button.state = s.pointer.buttons ? SDL_PRESSED : SDL_RELEASED;
                        b.button.x = x;
                        b.button.y = y;
                        SDL_PushEvent(&b);
                    }
                    at = s.pointer;
                }
            }
            return !act.empty();
        });
    out.farewell = started_from.text;
    return out;
}
#endif

std::vector<std::pair<std::string, Outcome>> on_every_face(const Session& session) {
    std::vector<std::pair<std::string, Outcome>> faces;
    faces.emplace_back("fakes", on_the_fakes(session));
    faces.emplace_back("terminal", on_the_terminal(session));
#if PISKO_CONTRACT_WINDOW
    faces.emplace_back("window", on_the_window(session));
#endif
    return faces;
}

}  // namespace pisko::contract
