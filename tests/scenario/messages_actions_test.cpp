/*
 * Walks a typed message through the buttons under the editor: sounding it, saving it under a typed
 * name, and recovering from a failed save. Each session type builds on the one before and steps
 * the program to the state its tests begin in, so constructing it already runs part of the
 * scenario. Control returns to the buttons after sounding or saving, and the focus kept in
 * ctx.memory.actions decides what Enter does there. Sound runs on the fake speaker's virtual clock
 * and files live in an in-memory map, so times and contents can be compared exactly.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "screens/messages/message_path.h"
#include "support/session.h"

namespace pisko::test {
namespace {

using Focus = ActionFocus;

// A message typed in the editor; the buttons are next.
struct ButtonsSession : Session {
    // Copied before the editor opens, so it shows what the screen must look like once the boxes
    // over it have closed.
    CellGrid desktop_grid;

    // The message goes in through the real editor state, not straight into memory. The focus is
    // set after that step, so the value a test asks for is the one the buttons start with, and the
    // bell count is cleared so that typing does not add to it.
    explicit ButtonsSession(const std::string& message = "sos", Focus focus = Focus::signaliziraj) {
        desktop();
        desktop_grid = ctx.con.grid;
        fake.input.type(message);
        fake.input.key(key::enter);
        EXPECT_EQ(step({State::open_message_editor}), Move{State::message_actions});
        ctx.memory.actions.focus = focus;
        fake.display.bells = 0;
    }
    std::string file(const std::string& path) const {
        auto it = fake.files.files.find(path);
        return it == fake.files.files.end() ? "<none>" : it->second;
    }
};

// Each entry is a start time and a length in milliseconds, then the pitch. A short tone lasts 100,
// a long one 300, with 100 between tones and 400 after a letter: the first S ends at 400 + 100 =
// 500, so the O starts at 900.
const std::vector<Tone> kSosTones = {
    {0, 100, 800},    {200, 100, 800},  {400, 100, 800},   // S
    {900, 300, 800},  {1300, 300, 800}, {1700, 300, 800},  // O
    {2400, 100, 800}, {2600, 100, 800}, {2800, 100, 800},  // S
};

// Takes the list by value, so the shared constant stays as it is.
std::vector<Tone> shifted(std::vector<Tone> tones, std::uint64_t by) {
    for (auto& t : tones) t.start_ms += by;
    return tones;
}

TEST(MessageButtons, DrawTheFocusWithItsShadowAndBlankTheHint) {
    ButtonsSession s("sos", Focus::pohrani);
    EXPECT_FALSE(s.step({State::message_actions}));
    // The focused button fills columns 38 to 46. Its shadow is the side cell at 47 and nine cells
    // on row 16 from 39 to 47, one column to the right, which is why the row read from column 22
    // begins with 17 blanks.
    EXPECT_EQ(s.text(20, 15, 41), "   Signaliziraj    Pohrani \xDC  Izlaz!     ");
    EXPECT_EQ(s.text(22, 16, 41), std::string(17, ' ') + std::string(9, '\xDF') + std::string(15, ' '));
    EXPECT_EQ(s.attr(38, 15), 0x24);  // focused: on green, " P" red
    EXPECT_EQ(s.attr(39, 15), 0x24);
    EXPECT_EQ(s.attr(40, 15), 0x20);
    EXPECT_EQ(s.attr(47, 15), 0x70);  // its side and bottom on light grey
    EXPECT_EQ(s.attr(39, 16), 0x70);
    EXPECT_EQ(s.attr(22, 15), 0x74);  // the others on light grey
    EXPECT_EQ(s.attr(23, 15), 0x74);
    EXPECT_EQ(s.attr(24, 15), 0x70);
    EXPECT_EQ(s.attr(50, 15), 0x74);
    EXPECT_TRUE(s.ctx.mouse.visible());
}

TEST(MessageButtons, LeavingPutsTheScreenBack) {
    ButtonsSession s;
    s.fake.input.key(key::esc);
    EXPECT_EQ(s.step({State::message_actions}), Move{State::idle_menu_bar});
    // The window is columns 5 to 75 and rows 3 to 17; the loop goes two columns and one row
    // further to take in the box's shadow.
    for (int row = 3; row <= 18; ++row)
        for (int col = 5; col <= 77; ++col)
            ASSERT_EQ(s.ctx.con.grid.at(col, row), s.desktop_grid.at(col, row)) << col << "," << row;
    EXPECT_EQ(s.ctx.con.window(), (Rect{1, 1, 80, 25}));
    EXPECT_FALSE(s.ctx.mouse.visible());
}

struct KeyCase {
    const char* message;
    Focus focus;
    std::uint16_t key;
    State move;
    Focus focus_after;
};

TEST(MessageButtons, Keys) {
    constexpr std::uint16_t I = 0x1749, i = 0x1769, P = 0x1950, p = 0x1970, alt_s = 0x1F00;
    constexpr std::uint16_t S = 0x1F53, s_ = 0x1F73, space = 0x3920, x = 0x2D78;
    constexpr auto sig = Focus::signaliziraj, poh = Focus::pohrani, izl = Focus::izlaz;
    constexpr auto buttons = State::message_actions, idle = State::idle_menu_bar;
    // Plain letters move the focus, Alt with a letter acts at once. An empty message makes Alt+P
    // and Alt+S do nothing, not even move the focus, while Enter on Signaliziraj or Pohrani then
    // closes to the bar. The arrows wrap: Left from Signaliziraj gives Izlaz. A key with no
    // meaning of its own, such as space or Up, puts the focus on Signaliziraj.
    const KeyCase cases[] = {
        {"ab", poh, key::esc, idle, poh},
        {"ab", poh, key::alt_i, idle, poh},
        {"ab", sig, I, buttons, izl},
        {"ab", poh, i, buttons, izl},
        {"ab", sig, key::alt_p, State::save_message, poh},
        {"", sig, key::alt_p, buttons, sig},  // empty: nothing
        {"ab", sig, P, buttons, poh},
        {"ab", izl, p, buttons, poh},
        {"", izl, P, buttons, poh},
        {"ab", sig, key::enter, State::sound_message, sig},
        {"ab", poh, key::enter, State::save_message, poh},
        {"ab", izl, key::enter, idle, izl},
        {"", sig, key::enter, idle, sig},
        {"", poh, key::enter, idle, poh},
        {"ab", izl, alt_s, State::sound_message, sig},
        {"", izl, alt_s, buttons, izl},
        {"ab", sig, key::left, buttons, izl},
        {"ab", poh, key::left, buttons, sig},
        {"ab", izl, key::left, buttons, poh},
        {"ab", sig, key::right, buttons, poh},
        {"ab", poh, key::right, buttons, izl},
        {"ab", izl, key::right, buttons, sig},
        {"ab", izl, S, buttons, sig},
        {"ab", poh, s_, buttons, sig},
        {"ab", izl, space, buttons, sig},
        {"ab", poh, x, buttons, sig},
        {"ab", izl, key::up, buttons, sig},
        {"ab", izl, key::S_caron, buttons, sig},
    };
    for (const auto& c : cases) {
        ButtonsSession s(c.message, c.focus);
        s.fake.input.key(c.key);
        std::string what = std::string("'") + c.message + "' focus " + std::to_string(static_cast<int>(c.focus)) +
                           " key " + std::to_string(c.key);
        EXPECT_EQ(s.step({State::message_actions}), Move{c.move}) << what;
        EXPECT_EQ(s.ctx.memory.actions.focus, c.focus_after) << what;
        // The pointer is hidden whenever the state returns a move, even one back to the buttons
        // themselves.
        EXPECT_FALSE(s.ctx.mouse.visible()) << what;
    }
}

struct PointerCase {
    const char* message;
    Focus focus;
    int x, y, buttons;
    std::optional<State> move;  // none: the buttons keep polling
    Focus focus_after;
};

TEST(MessageButtons, PointerFocusesOnAnyRowAndClicksCountOnRow15Only) {
    constexpr auto sig = Focus::signaliziraj, poh = Focus::pohrani, izl = Focus::izlaz;
    // Pixels become cells as x / 8 + 1 and y / 8 + 1, so y 112 is row 15. Signaliziraj spans x 168
    // to 272, columns 22 to 35, and its side cell at 280 does not count. Hovering changes the
    // focus within the same step, without a move. The right button leaves before the focus is
    // looked at: at x 200 it stays on Pohrani.
    const PointerCase cases[] = {
        {"ab", izl, 168, 0, 0, std::nullopt, sig},
        {"ab", izl, 272, 184, 0, std::nullopt, sig},
        {"ab", izl, 280, 112, 0, std::nullopt, izl},  // the side cell is no part of the button
        {"ab", sig, 296, 40, 0, std::nullopt, poh},
        {"ab", sig, 360, 112, 0, std::nullopt, poh},
        {"ab", sig, 384, 120, 0, std::nullopt, izl},
        {"ab", poh, 440, 8, 0, std::nullopt, izl},
        {"ab", poh, 448, 112, 0, std::nullopt, poh},
        {"ab", poh, 160, 112, 1, std::nullopt, poh},
        {"ab", izl, 200, 112, 1, State::sound_message, sig},
        {"", izl, 200, 112, 1, State::sound_message, sig},  // a click does not look at the message
        {"ab", sig, 300, 112, 1, State::save_message, poh},
        {"", sig, 300, 112, 1, State::save_message, poh},
        {"ab", sig, 400, 112, 1, State::idle_menu_bar, izl},
        {"ab", izl, 200, 120, 1, std::nullopt, sig},  // row 16
        {"ab", izl, 200, 104, 1, std::nullopt, sig},  // row 14
        {"ab", izl, 200, 112, 3, std::nullopt, sig},  // both buttons
        {"ab", poh, 0, 0, 2, State::idle_menu_bar, poh},
        {"ab", poh, 200, 112, 2, State::idle_menu_bar, poh},  // the right button comes first
    };
    for (const auto& c : cases) {
        ButtonsSession s(c.message, c.focus);
        s.fake.input.mouse_px(c.x, c.y, c.buttons);
        std::string what = std::string("'") + c.message + "' " + std::to_string(c.x) + "," + std::to_string(c.y) +
                           " b" + std::to_string(c.buttons);
        auto move = s.step({State::message_actions});
        if (c.move) {
            EXPECT_EQ(move, Move{*c.move}) << what;
            EXPECT_FALSE(s.ctx.mouse.visible()) << what;
        } else {
            EXPECT_FALSE(move) << what;
            EXPECT_TRUE(s.ctx.mouse.visible()) << what;
        }
        EXPECT_EQ(s.ctx.memory.actions.focus, c.focus_after) << what;
    }
}

TEST(MessageSounding, SoundsEveryCharacterInRedAndReturnsToSignaliziraj) {
    ButtonsSession s("sos", Focus::pohrani);
    std::vector<std::uint8_t> attrs_of_first;
    // The look of the screen is taken from inside the step, because the red is gone when step
    // returns. The attributes are compared only afterwards, so a run that skips the 100 ms mark
    // fails on the empty vector.
    s.fake.speaker.on_delay = [&](std::uint64_t now) {
        if (now == 100) {
            attrs_of_first = {s.attr(9, 5), s.attr(10, 5)};
            EXPECT_EQ(s.text(20, 15, 41), "Bilo koja tipka za prekid signaliziranja.");
            EXPECT_EQ(s.text(22, 16, 41), std::string(41, ' '));
        }
    };
    EXPECT_EQ(s.step({State::sound_message}), Move{State::message_actions});
    EXPECT_EQ(s.fake.speaker.tones(), kSosTones);
    // The last tone starts at 2800 and lasts 100, and the pause of 400 is kept after the final
    // letter too: 3300.
    EXPECT_EQ(s.fake.speaker.now_ms, 3300u);
    EXPECT_EQ(attrs_of_first, (std::vector<std::uint8_t>{0x74, 0x70}));
    EXPECT_EQ(s.text(9, 5, 4), "sos ");
    for (int col = 9; col <= 11; ++col) EXPECT_EQ(s.attr(col, 5), 0x70);
    EXPECT_EQ(s.ctx.memory.actions.focus, Focus::signaliziraj);
    EXPECT_EQ(s.ctx.con.window(), (Rect{5, 3, 75, 17}));
}

TEST(MessageSounding, EmptyMessageReturnsAtOnce) {
    ButtonsSession s("", Focus::izlaz);
    EXPECT_EQ(s.step({State::sound_message}), Move{State::message_actions});
    EXPECT_TRUE(s.fake.speaker.edges.empty());
    // The hint is drawn even when there is nothing to sound, so the next step has to draw the
    // buttons over it.
    EXPECT_EQ(s.text(20, 15, 41), "Bilo koja tipka za prekid signaliziranja.");
    EXPECT_FALSE(s.step({State::message_actions}));
    EXPECT_EQ(s.text(20, 15, 3), "   ");  // the buttons again
}

// The left button held on Signaliziraj with nothing to sound starts and ends
// the sounding again and again without a key test: the program must sleep
// until the mouse moves or lets go, not spin.
TEST(MessageSounding, HeldButtonOnAnEmptyMessageWaitsForInput) {
    ButtonsSession s("");
    s.fake.input.mouse(25, 15, 1);
    // Building the session may already have waited for input, so the waits are counted as a
    // difference.
    const int waits_before = s.fake.input.waits;
    Move move{State::message_actions};
    int steps = 0;
    while (auto next = s.step(move)) {
        move = *next;
        // A limit for the failing case: if no state waited, the script would not run out and the
        // loop would not end.
        if (++steps == 100) break;
    }
    EXPECT_LT(steps, 100);  // ended by the wait, its script having run out
    EXPECT_EQ(s.fake.input.waits - waits_before, 2);  // for the press, then with the button held
}

// A key pressed while the first S sounds, at a virtual time inside it.
struct StoppedSession : ButtonsSession {
    // The first S sounds from 0 to 500 ms, so the default of 300 falls inside it. The sounding
    // stops on the key but leaves it in the input, and the buttons act on it in the next step.
    explicit StoppedSession(std::uint16_t key, std::uint64_t at_ms = 300) {
        fake.input.at(at_ms, {key});
        EXPECT_EQ(step({State::sound_message}), Move{State::message_actions});
    }
};

TEST(MessageSounding, EscStopsBeforeTheNextCharacterAndCloses) {
    StoppedSession s(key::esc);
    EXPECT_EQ(s.fake.speaker.tones(), std::vector<Tone>(kSosTones.begin(), kSosTones.begin() + 3));
    EXPECT_EQ(s.fake.speaker.now_ms, 900u);  // the S is finished, with its pause
    EXPECT_EQ(s.step({State::message_actions}), Move{State::idle_menu_bar});
}

TEST(MessageSounding, EnterStartsAgainFromTheFirstCharacter) {
    StoppedSession s(key::enter);
    EXPECT_EQ(s.step({State::message_actions}), Move{State::sound_message});
    EXPECT_EQ(s.step({State::sound_message}), Move{State::message_actions});
    auto expected = std::vector<Tone>(kSosTones.begin(), kSosTones.begin() + 3);
    // The second run begins when the first S and its pause are over, at 500 + 400 = 900 ms.
    for (const Tone& t : shifted(kSosTones, 900)) expected.push_back(t);
    EXPECT_EQ(s.fake.speaker.tones(), expected);
}

TEST(MessageSounding, LeftStopsAndMovesTheFocusToIzlaz) {
    StoppedSession s(key::left);
    EXPECT_EQ(s.step({State::message_actions}), Move{State::message_actions});
    // Sounding had set the focus to Signaliziraj, and Left from there wraps to Izlaz.
    EXPECT_EQ(s.ctx.memory.actions.focus, Focus::izlaz);
    EXPECT_EQ(s.fake.speaker.tones().size(), 3u);
}

// Row 21 of the file-name box with its prompt: 43 cells for the name and the box's margin.
const std::string kPromptRow = " \xB3 Unesite ime datoteke: " + std::string(44, ' ') + "\xB3 \xB2\xB2";

// Pohrani chosen, the file-name box open.
struct SaveSession : ButtonsSession {
    std::string prompt_row;  // row 21 as the first key is read
    int cursor_shape = -1;

    explicit SaveSession(const std::string& message = "sos") : ButtonsSession(message, Focus::pohrani) {
        // The row is kept from the first read, before any typed character shows, while the cursor
        // shape is refreshed at each read. The hook holds this, so a SaveSession must not be
        // copied or moved.
        fake.input.on_read_key = [this] {
            if (prompt_row.empty()) prompt_row = text(5, 21, 73);
            cursor_shape = ctx.con.cursor_shape();
        };
        EXPECT_EQ(step({State::save_message}), Move{State::message_name_entry});
    }
    // With enter set to false the script ends after the name, so a state that asked for one more
    // key would return no move.
    std::optional<Move> enter_name(const std::string& name, bool enter = true) {
        fake.input.type(name);
        if (enter) fake.input.key(key::enter);
        return step({State::message_name_entry});
    }
    // The rows under the file-name box as they were before it opened.
    bool box_area_restored() const {
        for (int row = 20; row <= 23; ++row)
            for (int col = 5; col <= 77; ++col)
                if (!(ctx.con.grid.at(col, row) == desktop_grid.at(col, row))) return false;
        return true;
    }
};

TEST(MessageSaving, WritesTheCharactersAndOneZeroByte) {
    SaveSession s("Sos 12");
    EXPECT_EQ(s.enter_name("msg.txt"), Move{State::message_actions});
    // The length is given because a string built from a plain literal would stop at the zero byte:
    // 6 characters and the zero make 7.
    EXPECT_EQ(s.file("/msg.txt"), std::string("Sos 12\0", 7));
    EXPECT_EQ(s.prompt_row, kPromptRow);
    EXPECT_EQ(s.cursor_shape, 1);
    EXPECT_EQ(s.ctx.con.cursor_shape(), 0);
    EXPECT_EQ(s.ctx.memory.actions.focus, Focus::pohrani);  // Enter saves again
    EXPECT_EQ(s.ctx.con.window(), (Rect{5, 3, 75, 17}));
    EXPECT_TRUE(s.box_area_restored());
}

TEST(MessageSaving, EmptyMessageGivesOneZeroByte) {
    // Enter and Alt+P do not save an empty message, but a click on Pohrani does, so this state has
    // to cope with one.
    SaveSession s("");
    EXPECT_EQ(s.enter_name("empty"), Move{State::message_actions});
    EXPECT_EQ(s.file("/empty"), std::string(1, '\0'));
}

// Turns text into the key values that type() would queue, so that a table can mix them with raw
// keys such as Backspace.
std::vector<std::uint16_t> keys_of(const std::string& text) {
    FakeInput in;
    in.type(text);
    std::vector<std::uint16_t> keys;
    while (!in.empty()) keys.push_back(in.read_key());
    return keys;
}

std::vector<std::uint16_t> operator+(std::vector<std::uint16_t> a, const std::vector<std::uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(MessageSaving, NameEntry) {
    struct Case {
        const char* what;
        std::vector<std::uint16_t> keys;  // Enter follows
        std::string path;                 // of the file written
    };
    const std::vector<std::uint16_t> bs{key::backspace};
    // What is filtered out vanishes without ending the entry: "aB c-d," loses the B, the space,
    // the dash and the comma and leaves "acd".
    const Case cases[] = {
        {"upper case, space and punctuation dropped", keys_of("aB c-d,"), "/sub/acd"},
        {"drive, colon, backslash", keys_of("c:\\sub\\m.1"), "/sub/m.1"},
        {"drive without backslash starts at the root", keys_of("c:m"), "/m"},
        {"path below the current directory", keys_of("in\\m"), "/sub/in/m"},
        {"Backspace", keys_of("ab") + bs + keys_of("c"), "/sub/ac"},
        // An extended key's scan code is filtered on its own: Up gives 'H', dropped.
        {"extended key", keys_of("k") + std::vector<std::uint16_t>{key::up}, "/sub/k"},
    };
    for (const auto& c : cases) {
        SaveSession s;
        s.fake.files.add_dir("/sub");
        s.fake.files.add_dir("/sub/in");
        // With the root as current directory "m" and "c:m" would both give "/m"; standing in /sub
        // keeps the two apart.
        ASSERT_TRUE(s.fake.files.change_dir("/sub").ok());
        for (auto k : c.keys) s.fake.input.key(k);
        s.fake.input.key(key::enter);
        EXPECT_EQ(s.step({State::message_name_entry}), Move{State::message_actions}) << c.what;
        EXPECT_EQ(s.file(c.path), std::string("sos\0", 4)) << c.what;
    }
}

TEST(MessageSaving, PathOfATypedName) {
    // Only drive c is known: its prefix is dropped and the rest starts at the root, while another
    // letter yields no path. A colon counts as a drive mark in second place, so "a.b:c" passes
    // through unchanged.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"msg", "msg"}, {"a\\b\\c", "a/b/c"}, {"c:\\x\\y", "/x/y"}, {"c:y", "/y"},
        {"c:", "/"},    {"c:\\", "/"},         {"d:\\y", std::nullopt}, {"x:", std::nullopt},
        {"a.b:c", "a.b:c"},
    };
    for (const auto& [name, path] : cases) EXPECT_EQ(message_file_path(name), path) << name;
}

TEST(MessageSaving, BackspaceOnAnEmptyNameRingsAndEnterWritesNothing) {
    SaveSession s;
    const auto files_before = s.fake.files.files;
    s.fake.input.key(key::backspace);
    EXPECT_EQ(s.enter_name(""), Move{State::message_actions});
    EXPECT_EQ(s.bells(), 1);
    // Comparing the whole map also catches a file written under an unexpected name.
    EXPECT_EQ(s.fake.files.files, files_before);
    EXPECT_EQ(s.ctx.memory.actions.focus, Focus::pohrani);
    EXPECT_TRUE(s.box_area_restored());
}

TEST(MessageSaving, The43rdCharacterEndsTheName) {
    SaveSession s;
    const std::string name(43, 'n');
    EXPECT_EQ(s.enter_name(name, false), Move{State::message_actions});  // no read after the 43rd
    EXPECT_EQ(s.file("/" + name), std::string("sos\0", 4));
}

TEST(MessageSaving, FileThatCannotBeOpenedAsksForAnotherName) {
    // A missing directory, an unknown drive, the root itself and a new file in a directory without
    // permission: each rings once and goes back to the name entry, not to the disk error recovery.
    for (const char* bad : {"nodir\\m", "d:m", "c:", "ro\\m"}) {
        SaveSession s;
        s.fake.files.add_dir("/ro", false);  // no permission: an ordinary failure
        std::string shown;
        s.fake.input.type(bad);
        s.fake.input.key(key::enter);
        s.fake.input.key(0x3000);  // Alt+B: its scan code would be a '0' in the next name
        // Replaces the session's own hook. Each read overwrites shown, so after the step it holds
        // the row as it stood when the last key, Alt+B, was read.
        s.fake.input.on_read_key = [&] { shown = s.text(5, 21, 73); };
        EXPECT_EQ(s.step({State::message_name_entry}), Move{State::message_name_entry}) << bad;
        EXPECT_EQ(shown, " \xB3 Greska pri otvaranju datoteke. Pokusajte s drugim imenom, pathom! \xB3 \xB2\xB2") << bad;
        EXPECT_EQ(s.bells(), 1) << bad;
        EXPECT_EQ(s.text(7, 21, 66), std::string(66, ' ')) << bad;
        // The same box asks again, and the key that went on is used up whole.
        EXPECT_EQ(s.enter_name("k"), Move{State::message_actions}) << bad;
        EXPECT_EQ(s.file("/k"), std::string("sos\0", 4)) << bad;
        EXPECT_EQ(s.file("/0k"), "<none>") << bad;
        EXPECT_TRUE(s.box_area_restored()) << bad;
    }
}

TEST(MessageSaving, DiskErrorGoesToTheRecoveryAndTheEntryStartsAgainInTheBox) {
    const std::pair<int, const char*> cases[] = {
        {EROFS, "Zastita pisanja !!!"},
        {ENOSPC, "   'Write fault!'  "},  // a write that fails after opening
        {EIO, "   'Write fault!'  "},
    };
    for (auto [error, text] : cases) {
        SaveSession s;
        s.fake.files.add_file("/m", "an older message");  // kept whole by the failed save
        int failing = error;
        // The hook returns the error for the chosen operation and 0, meaning no fault, for the
        // others. It refers to failing, so setting that to 0 later lets the second save succeed.
        s.fake.files.fault = [&failing](FakeFiles::Op op, const std::string&) {
            return op == FakeFiles::Op::replace ? failing : 0;
        };
        const auto files_before = s.fake.files.files;
        EXPECT_EQ(s.enter_name("m"), Move{State::disk_error_recovery}) << text;
        EXPECT_EQ(s.ctx.memory.disk_error_text, text);
        // The old message must survive whole, and no half-written extra file may stay behind
        // either.
        EXPECT_EQ(s.fake.files.files, files_before) << text;

        // The recovery shows the text on the input row; after a key the same box asks again.
        std::string shown;
        // Both texts are exactly 19 characters long, so this reads columns 31 to 49 of the input
        // row.
        s.fake.input.on_read_key = [&] { shown = s.text(31, 21, 19); };
        s.fake.input.key(key::esc);
        EXPECT_EQ(s.step({State::disk_error_recovery}), Move{State::message_name_entry}) << text;
        EXPECT_EQ(shown, text);
        failing = 0;
        // The row captured at the first entry is cleared and the hook put back, so that the check
        // covers the prompt as drawn after the recovery.
        s.prompt_row.clear();
        s.fake.input.on_read_key = [&] {
            if (s.prompt_row.empty()) s.prompt_row = s.text(5, 21, 73);
        };
        EXPECT_EQ(s.enter_name("m"), Move{State::message_actions}) << text;
        EXPECT_EQ(s.prompt_row, kPromptRow) << text;
        EXPECT_EQ(s.file("/m"), std::string("sos\0", 4)) << text;
        EXPECT_TRUE(s.box_area_restored()) << text;
    }
}

// A directory that takes no new file: the message is overwritten in place, so a
// failure part way leaves it changed; the failure is still a disk error.
TEST(MessageSaving, FailedSaveInPlaceIsADiskErrorThoughTheFileChanged) {
    SaveSession s("a new message");
    s.fake.files.add_dir("/ro", false);
    s.fake.files.add_file("/ro/m", "an older message");
    s.fake.files.fault = [](FakeFiles::Op op, const std::string&) { return op == FakeFiles::Op::replace ? ENOSPC : 0; };
    EXPECT_EQ(s.enter_name("ro\\m"), Move{State::disk_error_recovery});
    EXPECT_EQ(s.ctx.memory.disk_error_text, "   'Write fault!'  ");
    // How much was written before the failure is left open; the test asks only that the old text
    // is no longer whole.
    EXPECT_NE(s.file("/ro/m"), "an older message");
    s.fake.files.fault = nullptr;
    s.fake.input.key(key::esc);
    EXPECT_EQ(s.step({State::disk_error_recovery}), Move{State::message_name_entry});
    EXPECT_EQ(s.enter_name("ro\\m"), Move{State::message_actions});
    // The new content is 13 characters and the zero, 14 bytes, shorter than the 16 of the old
    // message, so an exact match also shows that no old tail is left.
    EXPECT_EQ(s.file("/ro/m"), std::string("a new message\0", 14));
}

}  // namespace
}  // namespace pisko::test
