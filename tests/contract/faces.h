#pragma once
// One user's session played through every face: the fake devices, the real
// terminal on a pseudo-terminal (what it draws read through libvterm) and
// the real window under SDL's offscreen driver (what it draws read from its
// pixels). Each face turns the same strokes into events its own way; the
// program must read the same from them, sound the same and show the same.
// The sound goes to the fake speaker, so everything happens on one virtual
// clock, and the user can type while a letter sounds.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/cell_grid.h"
#include "devices/input_device.h"
#include "fakes/fake_devices.h"

namespace pisko::contract {

// One thing the user does, as each face receives it.
struct Stroke {
    enum class Kind {
        key,      // a key (Ctrl-C among them, which gives no PC key)
        pointer,  // the pointer at a cell with the buttons held
    };
    Kind kind = Kind::key;
    std::uint16_t pc_key = 0;  // 0 with Ctrl-C: the break
    std::string terminal;      // the bytes a terminal sends
    int sdl_sym = 0, sdl_mod = 0;
    std::string text;          // the text the window's keyboard types
    MouseReport pointer{};
};

Stroke alt(char lower_case_letter);
Stroke alt_digit(char digit);
Stroke plain(char c);  // a letter or digit as typed
Stroke enter();
Stroke esc();
Stroke ctrl_c();
Stroke pointer(int col, int row, int buttons);
Stroke release(int col, int row);

// What the user does at one wait of the program, and what at a time on the
// virtual clock whatever the program does then (typed while it sounds).
using Act = std::vector<Stroke>;
struct TimedAct {
    std::uint64_t at_ms = 0;
    Act strokes;
};
struct Session {
    std::vector<Act> acts;
    std::optional<TimedAct> while_sounding;
    // Where the pointer rests as the face opens: a window is told it has
    // entered it there; a terminal and the fakes report nothing until it moves.
    std::optional<std::pair<int, int>> pointer_rests_at;
};

// What a face shows: where its cursor stands (none while hidden) and which
// cells show something other than a blank.
struct Shown {
    std::optional<std::pair<int, int>> cursor;  // column, row
    std::array<bool, kScreenCols * kScreenRows> ink{};
    bool ink_at(int col, int row) const { return ink[static_cast<std::size_t>((row - 1) * kScreenCols + col - 1)]; }
    bool row_blank(int row) const;
};

// A picture the face showed, and when on the virtual clock.
struct Frame {
    std::uint64_t at_ms;
    Shown shown;
};

// What a face gave the program and showed of the session.
struct Outcome {
    int status = -2;  // -1: the user had done everything and the program waited on
    std::vector<std::uint16_t> keys;
    std::vector<MouseReport> clicks;  // the pointer reports that changed the buttons
    std::vector<Tone> tones;
    std::vector<Frame> frames;        // every picture, as it was shown
    std::vector<Shown> before_acts;   // what the user saw before each act, and at the end
    std::string farewell;             // what the face showed once it was given back
    // The picture shown at a time: the last one shown by then.
    const Shown& at(std::uint64_t ms) const;
};

Outcome on_the_fakes(const Session& session);
Outcome on_the_terminal(const Session& session);
#if PISKO_CONTRACT_WINDOW
Outcome on_the_window(const Session& session);
#endif

// Each face's outcome, by name, the fakes first.
std::vector<std::pair<std::string, Outcome>> on_every_face(const Session& session);

}  // namespace pisko::contract
