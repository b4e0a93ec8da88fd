// One user's session played through every face: the fake input, the real
// terminal on a pseudo-terminal and the real window under SDL's offscreen
// driver. Each face turns the same keystrokes and pointer moves into events
// its own way; the program must read the same keys and clicks from them and
// sound the same tones. The sound goes to the fake speaker, so the tones are
// compared on one virtual clock, and the user can type while a letter sounds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "base/keys.h"
#include "fakes/fake_devices.h"
#include "platform/terminal/terminal.h"
#if PISKO_CONTRACT_WINDOW
#include "platform/window/sdl_window.h"
#endif

namespace pisko {
namespace {

// One thing the user does: a key as each face receives it, or the pointer
// at a cell with the buttons held.
struct Stroke {
    std::uint16_t pc_key = 0;  // 0: a pointer stroke
    std::string terminal;      // the bytes a terminal sends
    int sdl_sym = 0, sdl_mod = 0;
    std::string text;          // the text the window's keyboard types
    MouseReport pointer{};
};

Stroke alt(char c) {
    return {key::alt(static_cast<char>(c - 'a' + 'A')), std::string("\x1b") + c, c, 0x0100 /* KMOD_LALT */, "", {}};
}
Stroke plain(char c, std::uint16_t pc) { return {pc, std::string(1, c), c, 0, std::string(1, c), {}}; }
Stroke enter() { return {key::enter, "\r", '\r', 0, "", {}}; }
Stroke esc() { return {key::esc, "\x1b", 27, 0, "", {}}; }
Stroke pointer(int col, int row, int buttons) {
    // SGR reports: 0 a left press, then 'm' its release; 35 a move with no button.
    std::string bytes = "\x1b[<" + std::string(buttons ? "0;" : "35;") + std::to_string(col) + ";" +
                        std::to_string(row) + "M";
    return {0, bytes, 0, 0, "", {col, row, buttons}};
}
Stroke release(int col, int row) {
    return {0, "\x1b[<0;" + std::to_string(col) + ";" + std::to_string(row) + "m", 0, 0, "", {col, row, 0}};
}

// What the user does when the program waits for them, each act at one wait.
struct Act {
    std::vector<Stroke> strokes;
};
// What the user types while a letter sounds, at a time on the virtual clock.
struct TimedAct {
    std::uint64_t at_ms;
    std::vector<Stroke> strokes;
};

struct Script {
    std::vector<Act> acts;
    TimedAct while_sounding;
};

// The chart opened, K clicked, twenty Alt+E while K sounds (a PC's buffer
// keeps fifteen), Esc; the editor (Datoteke, Pisanje), a message typed, a
// click where its buttons will be while the editor reads keys (lost),
// Enter; Esc, then Kraj and "d".
Script the_session() {
    Script s;
    s.acts = {
        {{alt('a')}},
        {{pointer(12, 14, 1), release(12, 14)}},  // K
        {{esc()}},
        {{alt('d')}},
        {{alt('p')}},  // Pisanje: the editor
        {{plain('e', 0x1265)}},
        {{pointer(25, 15, 1), release(25, 15), pointer(60, 20, 0)}},
        {{enter()}},
        {{esc()}},
        {{alt('k')}},
        {{plain('d', 0x2064)}},
    };
    s.while_sounding = {150, std::vector<Stroke>(20, alt('e'))};
    return s;
}

// What the program read of a face: the keys and the button changes it was
// given, and the tones it sounded.
struct Outcome {
    int status = -2;
    std::vector<std::uint16_t> keys;
    std::vector<MouseReport> clicks;
    std::vector<Tone> tones;
};

// Passes a face's events on and notes them; at a wait (the program is idle)
// the user does their next act first.
class UserAtTheFace : public InputDevice {
public:
    UserAtTheFace(InputDevice& face, std::function<bool()> next_act) : face_(face), next_act_(std::move(next_act)) {}
    void take(std::vector<InputEvent>& events) override {
        const std::size_t from = events.size();
        face_.take(events);
        for (std::size_t i = from; i < events.size(); ++i) note(events[i]);
    }
    void wait() override {
        // The user has done everything: the program would wait for ever.
        if (next_act_ && !next_act_()) throw ScriptExhausted{};
        face_.wait();
    }
    bool can_close() const override { return face_.can_close(); }

    Outcome outcome;

private:
    void note(const InputEvent& e) {
        if (e.kind == InputEvent::Kind::key) outcome.keys.push_back(e.key);
        if (e.kind == InputEvent::Kind::pointer && e.pointer.buttons != buttons_) {
            buttons_ = e.pointer.buttons;
            outcome.clicks.push_back(e.pointer);
        }
    }
    InputDevice& face_;
    std::function<bool()> next_act_;
    int buttons_ = 0;
};

// Runs the program to its end with the user at the face: what was typed and
// clicked there, what sounded and how it ended.
Outcome run_to_the_end(FakeDevices& fake, UserAtTheFace& user, Display& display) {
    Context ctx(Devices{user, display, fake.speaker, fake.files, fake.out, fake.err, fake.random});
    try {
        user.outcome.status = run_pisko(ctx, {"pisko"}).status;
    } catch (const ScriptExhausted&) {
        user.outcome.status = -1;
    }
    user.outcome.tones = fake.speaker.tones();
    return user.outcome;
}

// Runs the program on a face; perform does one act's strokes on it.
Outcome run_on(FakeDevices& fake, InputDevice& face, Display& display, const Script& script,
               const std::function<void(const std::vector<Stroke>&)>& perform) {
    std::size_t next = 0;
    bool typed_while_sounding = false;
    UserAtTheFace user(face, [&] {
        if (next == script.acts.size()) return false;
        perform(script.acts[next++].strokes);
        return true;
    });
    fake.speaker.on_delay = [&](std::uint64_t now) {
        if (!typed_while_sounding && now >= script.while_sounding.at_ms) {
            typed_while_sounding = true;
            perform(script.while_sounding.strokes);
        }
    };
    return run_to_the_end(fake, user, display);
}

Outcome on_the_fakes(const Script& script) {
    FakeDevices fake;
    for (const Act& act : script.acts) {
        std::vector<FakeInput::Event> events;
        for (const Stroke& s : act.strokes) {
            if (s.pc_key) events.push_back(s.pc_key);
            else events.push_back(s.pointer);
        }
        fake.input.together(events);
    }
    std::vector<FakeInput::Event> typed;
    for (const Stroke& s : script.while_sounding.strokes) typed.push_back(s.pc_key);
    fake.input.at(script.while_sounding.at_ms, typed);
    // The fake plays the acts itself, each when the program waits.
    UserAtTheFace user(fake.input, nullptr);
    return run_to_the_end(fake, user, fake.display);
}

// The real terminal on a pseudo-terminal: the user's bytes written to its
// master side, what the program draws read off it and dropped.
Outcome on_the_terminal(const Script& script) {
    int master = -1, slave = -1;
    winsize ws{25, 80, 0, 0};
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
    std::atomic<bool> done{false};
    std::thread drain([&] {
        char buf[4096];
        while (!done) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 20) > 0 && ::read(master, buf, sizeof buf) <= 0) break;
        }
    });
    Outcome out;
    {
        FakeDevices fake;
        Terminal terminal(slave, slave);
        out = run_on(fake, terminal, terminal, script, [&](const std::vector<Stroke>& strokes) {
            std::string bytes;
            for (const Stroke& s : strokes) bytes += s.terminal;
            EXPECT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        });
        terminal.close({});
    }
    done = true;
    drain.join();
    ::close(slave);
    ::close(master);
    return out;
}

#if PISKO_CONTRACT_WINDOW
// The real window, its events pushed into SDL's queue as the desktop would.
Outcome on_the_window(const Script& script) {
    std::string error;
    WindowOptions options;
    options.scale = 1;
    auto window = SdlWindow::start(GlyphSource(std::nullopt, std::nullopt), options, error);
    EXPECT_TRUE(window) << error;
    if (!window) return {};
    FakeDevices fake;
    MouseReport at{};
    return run_on(fake, *window, *window, script, [&](const std::vector<Stroke>& strokes) {
        for (const Stroke& s : strokes) {
            SDL_Event e{};
            if (s.pc_key) {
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
                continue;
            }
            // The middle of the cell, at a zoom of 1.
            const int x = (s.pointer.col - 1) * 8 + 4, y = (s.pointer.row - 1) * 16 + 8;
            if (s.pointer.col != at.col || s.pointer.row != at.row) {
                e.type = SDL_MOUSEMOTION;
                e.motion.x = x;
                e.motion.y = y;
                SDL_PushEvent(&e);
            }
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
    });
}
#endif

TEST(InputContract, EveryFaceGivesTheSameKeysClicksAndTones) {
    const Script script = the_session();
    const Outcome fake = on_the_fakes(script);
    EXPECT_EQ(fake.status, 0);
    // K (dash dot dash), then the fifteen E that the keyboard buffer kept.
    std::vector<std::uint64_t> lengths;
    for (const Tone& t : fake.tones) lengths.push_back(t.length_ms);
    std::vector<std::uint64_t> want = {300, 100, 300};
    want.resize(3 + 15, 100);
    EXPECT_EQ(lengths, want);
    EXPECT_EQ(fake.clicks, (std::vector<MouseReport>{{12, 14, 1}, {12, 14, 0}, {25, 15, 1}, {25, 15, 0}}));

    const Outcome terminal = on_the_terminal(script);

    EXPECT_EQ(terminal.status, 0);
    EXPECT_EQ(terminal.keys, fake.keys);
    EXPECT_EQ(terminal.clicks, fake.clicks);
    EXPECT_EQ(terminal.tones, fake.tones);
#if PISKO_CONTRACT_WINDOW
    const Outcome window = on_the_window(script);
    EXPECT_EQ(window.status, 0);
    EXPECT_EQ(window.keys, fake.keys);
    EXPECT_EQ(window.clicks, fake.clicks);
    EXPECT_EQ(window.tones, fake.tones);
#endif
}

}  // namespace
}  // namespace pisko
