/*
 * Drives the parameters dropdown and its three actions with scripted keys and mouse events, then
 * checks the returned states, the character screen, the stored values and the bells. Most cases
 * build a Desk, queue input on the fake devices, open the menu and step run_state, either once by
 * hand or through run_menu until control passes to a state outside the menu. Input has to be
 * queued before the stepping starts, and pictures that vanish on closing are caught by the
 * on_read_key hook while a key is being read. The last case runs whole sessions instead and
 * carries the files from one to the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>

#include "app/program_loop.h"
#include "screens/common/parameter_file.h"
#include "screens/params/parameter_entry.h"
#include "screens/params/parameters_menu.h"
#include "support/session.h"
#include "ui/desktop.h"

namespace pisko::test {
namespace {

// The foreground comes first and the background second. Green marks the selected row and the open
// menu's title, grey the rest, and red the hot letter in either.
constexpr std::uint8_t kRedOnGreen = make_attr(4, 2), kBlackOnGreen = make_attr(0, 2);
constexpr std::uint8_t kRedOnGrey = make_attr(4, 7), kBlackOnGrey = make_attr(0, 7);

// A session showing the desktop as the menu bar leaves it, parameters loaded.
struct Desk {
    // Declared before s, because members are initialised in declaration order and s binds to the
    // object this pointer owns.
    std::unique_ptr<Session> session = std::make_unique<Session>();
    Session& s = *session;
    CellGrid desktop;  // the plain picture, before anything opened

    // Puts the screen in the state the menu expects without going through Session::run(). The
    // snapshot has to come last, after the painting and before a case opens anything, since
    // difference() measures against it.
    Desk() {
        s.ctx.interactive = true;
        s.ctx.con.set_back_color(7);
        paint_background(s.ctx.con);
        s.ctx.con.set_text_color(0);
        s.ctx.con.set_cursor_shape(0);
        load_parameters(s.ctx);
        desktop = s.ctx.con.grid;
    }

    // The first cell in the rectangle that differs from the plain desktop, or "".
    std::string difference(int left, int top, int right, int bottom) const {
        // Both corners are included and coordinates start at 1, column first, so a mismatch at
        // column 9 of row 2 reads "cell 9,2". Returning text rather than a bool lets a failed
        // expectation name the spot.
        for (int row = top; row <= bottom; ++row)
            for (int col = left; col <= right; ++col)
                if (!(s.ctx.con.grid.at(col, row) == desktop.at(col, row)))
                    return "cell " + std::to_string(col) + "," + std::to_string(row);
        return "";
    }
    std::string status() const { return s.text(1, 25, 54); }
    // Builds the expected status line: padded with blanks to the 54 columns status() reads, so
    // leftovers of a longer earlier text would show up. With open, index 2, the blank between the
    // brackets of " [ ]", becomes the square.
    std::string status_of(std::string_view text, bool open = false) const {
        std::string line(text);
        line.resize(54, ' ');
        if (open) line[2] = glyph::kSquare;
        return line;
    }

    // Steps the dropdown and its actions until they hand over to another state.
    Move run_menu() {
        // The Move that ends the loop is returned without being run, so a case can check the state
        // handed over to, idle_menu_bar or open_files_menu, and the screen as that state would
        // find it.
        Move m = open_parameters_menu(s.ctx);
        while (in_menu(m.state)) m = run_state(s.ctx, m);
        return m;
    }
    static bool in_menu(State st) {
        return st == State::parameters_menu || st == State::set_frequency || st == State::set_unit_length ||
               st == State::reset_parameters;
    }
};

// A key or typed text in a script.
struct Stroke {
    // Neither constructor is explicit, so a braced list can mix text and key codes, as in {"5",
    // key::backspace}.
    Stroke(const char* t) : text(t) {}
    Stroke(std::uint16_t k) : key(k) {}
    std::string text;
    std::uint16_t key = 0;
};

void script(FakeInput& in, const std::vector<Stroke>& strokes) {
    for (const Stroke& st : strokes) {
        // Empty text is what marks a Stroke as a key code, so a Stroke made from "" would be sent
        // as key 0.
        if (st.text.empty()) {
            in.key(st.key);
        } else {
            in.type(st.text);
        }
    }
}

// The scan code is in the high byte and the character in the low one, which is zero for an Alt
// combination: 0x2100 is Alt+F, while 0x2146 in the table below is a plain F.
constexpr std::uint16_t kAltF = 0x2100, kAltJ = 0x2400, kAltR = 0x1300;

TEST(ParametersMenu, OpeningDrawsTheDropdownWithTheFirstRowSelected) {
    Desk d;
    Session& s = d.s;
    // Opening has to put the selection back on the first row, so a leftover value other than 0 is
    // planted here.
    s.ctx.memory.parameters.row = 2;  // as an earlier opening left it
    bool pointer_visible = false;
    // The hook runs while the menu is reading its key. Looking after run_state returns would be
    // too late, because the pointer is hidden again by then.
    s.fake.input.on_read_key = [&] { pointer_visible = s.ctx.mouse.visible(); };
    s.fake.input.type("x");
    Move m = open_parameters_menu(s.ctx);
    ASSERT_EQ(m, Move{State::parameters_menu});
    EXPECT_EQ(run_state(s.ctx, m), Move{State::parameters_menu});
    EXPECT_TRUE(pointer_visible);

    EXPECT_EQ(s.text(9, 1, 19), " Parametri signala ");
    EXPECT_EQ(s.attr(10, 1), kRedOnGreen);
    EXPECT_EQ(s.attr(11, 1), kBlackOnGreen);
    EXPECT_EQ(s.attr(27, 1), kBlackOnGreen);
    EXPECT_EQ(s.attr(3, 1), make_attr(8, 7));  // the other hot letters dimmed

    // The box spans columns 9 to 47: a blank, a corner, 35 cells of edge or text, a corner and a
    // blank. Its shadow is two columns wide, at 48 and 49, and starts one row down, so the top row
    // still shows the light desktop there.
    const std::string edge(35, glyph::kHorizontal), shade(2, glyph::kDarkShade), light(2, glyph::kLightShade);
    EXPECT_EQ(s.text(9, 2, 41), std::string(" ") + glyph::kTopLeft + edge + glyph::kTopRight + " " + light);
    EXPECT_EQ(s.text(9, 3, 41), std::string(" ") + glyph::kVertical + " Frekvencija" + std::string(23, ' ') +
                                    glyph::kVertical + " " + shade);
    EXPECT_EQ(s.text(11, 4, 35), " Jedinicna duzina trajanja signala ");
    EXPECT_EQ(s.text(11, 5, 35), " Reset parametara" + std::string(18, ' '));
    EXPECT_EQ(s.text(9, 6, 41), std::string(" ") + glyph::kBottomLeft + edge + glyph::kBottomRight + " " + shade);
    // Shadow row, read one column wider than the others: 2 desktop cells, 39 of shadow and 1 of
    // desktop make 42. The shadow thus covers columns 11 to 49 and must stop before column 50.
    EXPECT_EQ(s.text(9, 7, 42), light + std::string(39, glyph::kDarkShade) + std::string(1, glyph::kLightShade));

    EXPECT_EQ(s.attr(12, 3), kRedOnGreen);
    EXPECT_EQ(s.attr(13, 3), kBlackOnGreen);
    EXPECT_EQ(s.attr(45, 3), kBlackOnGreen);
    EXPECT_EQ(s.attr(12, 4), kRedOnGrey);
    EXPECT_EQ(s.attr(13, 5), kBlackOnGrey);
    EXPECT_EQ(d.status(), d.status_of(" [ ] Podesavanje frekvencije"));
    EXPECT_EQ(s.attr(1, 25), kBlackOnGrey);
}

TEST(ParametersMenu, Keys) {
    // No pixel row is negative, so -1 can't be confused with a real pointer position.
    constexpr int kUnmoved = -1;
    struct Case {
        std::uint8_t start_row;
        std::uint16_t key;
        State next;
        std::uint8_t row;
        int pointer_y = kUnmoved;  // keys that select put the pointer at column 11 of the row
    };
    const State stay = State::parameters_menu;
    // Letters work in both cases and the arrows wrap round at either end. Enter runs the selected
    // row, while an Alt letter runs its own action and leaves the stored row alone: Alt+F from row
    // 2 gives set_frequency with the row still 2. Cells are 8 pixels high, so row 1, on screen row
    // 4, puts the pointer at y = (4 - 1) * 8 = 24.
    const Case cases[] = {
        {0, key::esc, State::idle_menu_bar, 0},
        {1, key::alt_p, State::idle_menu_bar, 1},
        {2, 0x1950, State::idle_menu_bar, 2},  // P
        {0, 0x1970, State::idle_menu_bar, 0},  // p
        {0, 0x244A, stay, 1, 24},              // J
        {0, 0x246A, stay, 1, 24},              // j
        {0, 0x1352, stay, 2, 32},              // R
        {1, 0x1372, stay, 2, 32},              // r
        {2, 0x2146, stay, 0, 16},              // F
        {2, 0x2166, stay, 0, 16},              // f
        {0, 0x2146, stay, 0, 16},              // F on its own row only moves the pointer
        {0, key::up, stay, 2, 32},
        {1, key::up, stay, 0, 16},
        {2, key::up, stay, 1, 24},
        {0, key::down, stay, 1, 24},
        {1, key::down, stay, 2, 32},
        {2, key::down, stay, 0, 16},
        {1, key::left, stay, 1},
        {2, 0x2d78, stay, 2},  // x
        {0, key::c_acute, stay, 0},
        {1, key::Z_caron, stay, 1},
        {1, key::enter, State::set_unit_length, 1},
        {0, key::enter, State::set_frequency, 0},
        {2, key::enter, State::reset_parameters, 2},
        {2, kAltF, State::set_frequency, 2},
        {0, kAltJ, State::set_unit_length, 0},
        {1, kAltR, State::reset_parameters, 1},
        {1, key::right, State::open_files_menu, 1},
    };
    const std::pair<State, const char*> statuses[] = {
        {State::set_frequency, " [ ] Podesavanje frekvencije"},
        {State::set_unit_length, " [ ] Podesavanje jedinicne duzine signala"},
        {State::reset_parameters, " [ ] Povrat parametara na 'tvornicke' vrijednosti"},
    };
    for (const Case& c : cases) {
        Desk d;
        Session& s = d.s;
        std::ostringstream name;
        name << "key 0x" << std::hex << c.key << " from row " << int{c.start_row};
        SCOPED_TRACE(name.str());
        // Pixel 400,120 is column 51 of row 16. It selects nothing, and it differs from the
        // positions the keys set, so an unmoved pointer can be told from a moved one.
        mouse_move(s.ctx, 400, 120);  // off the rows
        s.fake.input.key(c.key);
        Move m = open_parameters_menu(s.ctx);
        // Set after opening, because opening resets the row to 0.
        s.ctx.memory.parameters.row = c.start_row;
        m = run_state(s.ctx, m);
        EXPECT_EQ(m, Move{c.next});
        EXPECT_EQ(s.ctx.memory.parameters.row, c.row);
        EXPECT_EQ(s.ctx.mouse.show_count, -1);  // hidden once: the next state's show brings it back
        if (c.next == State::open_files_menu) {
            // x = 216 is column 216 / 8 + 1 = 28, the first one past the title in columns 9 to 27,
            // so the pointer lands on Datoteke in the menu bar.
            EXPECT_EQ(s.ctx.mouse.pointer_x, 216);
            EXPECT_EQ(s.ctx.mouse.pointer_y, 0);
        } else if (c.pointer_y == kUnmoved) {
            EXPECT_EQ(s.ctx.mouse.pointer_x, 400);
            EXPECT_EQ(s.ctx.mouse.pointer_y, 120);
        } else {
            EXPECT_EQ(s.ctx.mouse.pointer_x, 80);
            EXPECT_EQ(s.ctx.mouse.pointer_y, c.pointer_y);
        }
        // An action starts with its own row shown selected.
        for (auto [action, text] : statuses) {
            if (c.next != action) continue;
            EXPECT_EQ(d.status(), d.status_of(text));
            // Taken from the action and not from the stored row, as the two can differ: after
            // Alt+F from row 2 the stored row is 2, but the green row is screen row 3.
            const int screen_row = action == State::set_frequency ? 3 : action == State::set_unit_length ? 4 : 5;
            EXPECT_EQ(s.attr(13, screen_row), kBlackOnGreen);
        }
    }
}

TEST(ParametersMenu, LeftClickOnARowRunsItAnywhereOnTheScreen) {
    struct Case {
        int col, row;
        State action;
        const char* status;
    };
    // Columns 1 and 80 lie outside the box, so these cases show that the screen row alone decides
    // which action a click runs.
    const Case cases[] = {
        {1, 3, State::set_frequency, " [ ] Podesavanje frekvencije"},
        {80, 4, State::set_unit_length, " [ ] Podesavanje jedinicne duzine signala"},
        {30, 5, State::reset_parameters, " [ ] Povrat parametara na 'tvornicke' vrijednosti"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Desk d;
        Session& s = d.s;
        s.fake.input.mouse(c.col, c.row, 1);  // pressed there at once, no pointing before
        Move m = run_state(s.ctx, open_parameters_menu(s.ctx));
        EXPECT_EQ(m, Move{c.action});
        EXPECT_EQ(d.status(), d.status_of(c.status));
        EXPECT_EQ(s.ctx.mouse.show_count, -1);
    }
}

TEST(ParametersMenu, PointerSelectsRowsAndTheMenuBarLeadsToDatoteke) {
    struct Case {
        int x, y, buttons;
        State next;
        std::uint8_t row;
    };
    const State stay = State::parameters_menu;
    // Pixels become cells by x / 8 + 1 and y / 8 + 1, so 472,24 is column 60 of row 4. On the menu
    // bar columns 28 to 46 switch to Datoteke, hence the pairs on both sides of each edge: 208 and
    // 216, 360 and 368. Buttons are 1 for left, 2 for right and 3 for both.
    const Case cases[] = {
        {472, 24, 0, stay, 1},                     // onto row 4, right of the dropdown
        {0, 32, 3, stay, 2},                       // both buttons only point
        {400, 40, 0, stay, 0},                     // row 6: off the rows
        {216, 0, 0, State::open_files_menu, 0},    // Datoteke, no click needed
        {360, 0, 1, State::open_files_menu, 0},    // the end of Abeceda
        {208, 0, 0, stay, 0},                      // still Parametri signala
        {368, 0, 0, stay, 0},                      // Quiz!!!
        {600, 150, 2, State::idle_menu_bar, 0},    // right click anywhere closes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " buttons " + std::to_string(c.buttons));
        Desk d;
        Session& s = d.s;
        s.fake.input.mouse_px(c.x, c.y, c.buttons);
        s.fake.input.type("x");  // a key that changes nothing, for the cases that stay
        Move m = run_state(s.ctx, open_parameters_menu(s.ctx));
        EXPECT_EQ(m, Move{c.next});
        EXPECT_EQ(s.ctx.memory.parameters.row, c.row);
        EXPECT_EQ(s.ctx.mouse.show_count, -1);
    }
}

TEST(ParametersMenu, SelectionFollowsThePointerAndStaysWhenItLeavesTheRows) {
    Desk d;
    Session& s = d.s;
    s.fake.input.mouse(60, 4);
    s.fake.input.type("x");
    s.fake.input.mouse(60, 10);
    s.fake.input.type("x");
    Move m = open_parameters_menu(s.ctx);
    m = run_state(s.ctx, m);
    EXPECT_EQ(s.ctx.memory.parameters.row, 1);
    // The inner call runs first and its Move feeds the outer one. The stored row has to survive
    // the pointer's move to screen row 10, which belongs to no menu row.
    m = run_state(s.ctx, run_state(s.ctx, m));
    EXPECT_EQ(m, Move{State::parameters_menu});
    EXPECT_EQ(s.ctx.memory.parameters.row, 1);
    EXPECT_EQ(s.attr(13, 3), kBlackOnGrey);
    EXPECT_EQ(s.attr(13, 4), kBlackOnGreen);
    EXPECT_EQ(d.status(), d.status_of(" [ ] Podesavanje jedinicne duzine signala"));
}

TEST(ParametersMenu, ClosingLeavesThePlainDesktopOverWhateverWasThere) {
    const std::vector<std::function<void(FakeInput&)>> ways = {
        [](FakeInput& in) { in.key(key::esc); },
        [](FakeInput& in) { in.key(key::alt_p); },
        [](FakeInput& in) { in.type("p"); },
        [](FakeInput& in) { in.mouse(70, 20, 2); },
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        SCOPED_TRACE(i);
        Desk d;
        Session& s = d.s;
        // What the Datoteke dropdown left behind when it handed over to this one.
        s.ctx.con.set_window(9, 2, 49, 7);
        s.ctx.con.set_back_color(4);
        s.ctx.con.clear_window();
        // The window is 41 by 6, or 246 cells, and the text stops one short of its last cell. The
        // leftovers reach over the same columns 9 to 49 and rows 2 to 7 as this dropdown with its
        // shadow.
        s.ctx.con.put_text(std::string(41 * 6 - 1, 'X'));
        // Back to the full window and grey background that Desk set up, so that only the cells on
        // the screen differ from a normal opening.
        s.ctx.con.set_window(1, 1, 80, 25);
        s.ctx.con.set_back_color(7);
        ways[i](s.fake.input);
        EXPECT_EQ(d.run_menu(), Move{State::idle_menu_bar});
        // Rows 1 and 25 are left out: they hold the menu bar and the status line, which are not
        // part of the desktop picture being restored.
        EXPECT_EQ(d.difference(1, 2, 80, 24), "");
    }
}

TEST(ParametersMenu, SwitchToDatotekeClearsWhatItsDropdownWillNotCover) {
    Desk d;
    Session& s = d.s;
    s.fake.input.key(key::right);
    EXPECT_EQ(d.run_menu(), Move{State::open_files_menu});
    EXPECT_EQ(s.text(9, 1, 19), " Parametri signala ");
    EXPECT_EQ(s.attr(10, 1), kRedOnGrey);
    EXPECT_EQ(s.attr(11, 1), kBlackOnGrey);
    // Only columns 9 to 29 and the shadow row 7 have to be plain again. The rest of the old box
    // may stay, as the corner at column 46 shows, because the next dropdown draws over it.
    EXPECT_EQ(d.difference(9, 2, 29, 7), "");
    EXPECT_EQ(d.difference(9, 7, 49, 7), "");
    EXPECT_EQ(s.ctx.con.grid.at(46, 2).ch, static_cast<std::uint8_t>(glyph::kTopRight));  // covered next
    EXPECT_EQ(s.ctx.con.text_color(), 0);
    EXPECT_EQ(s.ctx.con.back_color(), 7);
}

// Entry of new values: the keys typed after the action starts, then Enter.
TEST(ParameterEntry, Keystrokes) {
    struct Case {
        const char* name;
        std::uint16_t menu_key;
        std::vector<Stroke> strokes;
        int value;
        int bells;
        const char* field;  // the typed digits as Enter is pressed
    };
    // One bell marks a value that differs from the old one, and another each backspace on an empty
    // field, so backspace then 600 gives 2. Surplus digits are dropped silently. 0x3300 carries no
    // character, but its high byte 0x33 equals the code of '3' and is taken as that digit: 1, 3,
    // 0, 0 makes 1300. An empty field keeps the old value, while a typed 0 is stored as 0.
    const Case cases[] = {
        {"leading zeros", kAltF, {"0800"}, 800, 0, "0800"},
        {"fifth digit ignored", kAltF, {"12345"}, 1234, 1, "1234"},
        {"backspace erases", kAltF, {"619", key::backspace, key::backspace, "00"}, 600, 1, "600 "},
        {"backspace on empty beeps", kAltF, {key::backspace, "600"}, 600, 2, "600 "},
        {"extended key with a digit's scan code", kAltF, {"1", std::uint16_t{0x3300}, "00"}, 1300, 1, "1300"},
        {"esc and letters ignored", kAltF, {key::esc, "aX", "750", key::up}, 750, 1, "750 "},
        {"Croatian letters ignored", kAltJ, {key::z_caron, "6", key::C_caron, "0"}, 60, 1, "60 "},
        {"enter with nothing keeps", kAltF, {}, 800, 0, "    "},
        {"typed and erased keeps", kAltF, {"5", key::backspace}, 800, 0, "    "},
        {"the current value again", kAltF, {"800"}, 800, 0, "800 "},
        {"unit: fourth digit ignored", kAltJ, {"0509"}, 50, 1, "050"},
        {"unit: enter with nothing keeps", kAltJ, {}, 100, 0, "   "},
        {"unit: zero taken as it stands", kAltJ, {"0"}, 0, 1, "0  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        Session& s = d.s;
        const bool frequency = c.menu_key == kAltF;
        std::string field;
        // Overwritten at each read, so what remains is the field as it stood when Enter, the last
        // key, was read. The box is gone once run_menu returns. The field starts at column 66 and
        // is 4 wide for the frequency, 3 for the unit.
        s.fake.input.on_read_key = [&] { field = s.text(66, 5, frequency ? 4 : 3); };
        s.fake.input.key(c.menu_key);
        script(s.fake.input, c.strokes);
        s.fake.input.key(key::enter);
        EXPECT_EQ(d.run_menu(), Move{State::idle_menu_bar});
        EXPECT_EQ(frequency ? s.ctx.params.frequency_hz : s.ctx.params.unit_ms, c.value);
        // The parameter that was not edited must keep its default, 100 for the unit or 800 for the
        // frequency.
        EXPECT_EQ(frequency ? s.ctx.params.unit_ms : s.ctx.params.frequency_hz, frequency ? 100 : 800);
        EXPECT_EQ(s.bells(), c.bells);
        EXPECT_EQ(field, c.field);
        // Nothing may be left over: an ignored key such as Esc that ended the entry early would
        // leave later strokes unread.
        EXPECT_TRUE(s.fake.input.empty());
    }
}

TEST(ParameterEntry, BoxPictureAndTheScreenAfterwards) {
    Desk d;
    Session& s = d.s;
    std::string box_row, box_top, shadow_row;
    // The last read wins here too, so the pictures show the box with 0800 already typed.
    s.fake.input.on_read_key = [&] {
        box_top = s.text(51, 4, 29);
        box_row = s.text(51, 5, 29);
        shadow_row = s.text(51, 7, 29);
    };
    s.fake.input.key(key::enter);  // runs the first row
    s.fake.input.type("0800");
    s.fake.input.key(key::enter);
    EXPECT_EQ(d.run_menu(), Move{State::idle_menu_bar});

    const std::string shade(2, glyph::kDarkShade);
    EXPECT_EQ(box_top, std::string(" ") + glyph::kTopLeft + std::string(23, glyph::kHorizontal) + glyph::kTopRight +
                           " " + std::string(2, glyph::kLightShade));
    // The current value stands to the left of the \x10 arrow and the typed digits to its right,
    // starting at column 66. Typing 0800 shows that the field keeps leading zeros, although the
    // number equals the old one.
    EXPECT_EQ(box_row, std::string(" ") + glyph::kVertical + "       800 \x10 0800 (Hz) " + glyph::kVertical + " " +
                           shade);
    EXPECT_EQ(shadow_row, std::string(2, glyph::kLightShade) + std::string(27, glyph::kDarkShade));

    EXPECT_EQ(d.difference(1, 2, 80, 24), "");  // dropdown and box both gone
    // The square stays in the status line after the action has finished, even though the box
    // itself has been cleared.
    EXPECT_EQ(d.status(), d.status_of(" [ ] Podesavanje frekvencije", true));
    EXPECT_EQ(s.ctx.con.cursor_shape(), 0);
    EXPECT_EQ(s.ctx.con.window(), Rect{});
}

TEST(ParameterEntry, CursorHidesWhileTheFieldIsFull) {
    struct Case {
        std::uint16_t menu_key;
        std::vector<Stroke> strokes;
        std::vector<int> shapes;  // as each entry key is read
    };
    // One shape more than there are strokes, since Enter is read too. For the frequency the cursor
    // is 1 before each of the first four digits, 0 before the ignored 5 and before the backspace,
    // 1 again before the 6 and 0 at Enter.
    const Case cases[] = {
        {kAltF, {"1", "2", "3", "4", "5", key::backspace, "6"}, {1, 1, 1, 1, 0, 0, 1, 0}},
        {kAltJ, {"1", "2", "3", key::backspace, "4"}, {1, 1, 1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        Desk d;
        Session& s = d.s;
        std::vector<int> shapes;
        s.fake.input.on_read_key = [&] { shapes.push_back(s.ctx.con.cursor_shape()); };
        s.fake.input.key(c.menu_key);
        script(s.fake.input, c.strokes);
        s.fake.input.key(key::enter);
        d.run_menu();
        shapes.erase(shapes.begin());  // the menu's key
        EXPECT_EQ(shapes, c.shapes);
        EXPECT_EQ(s.ctx.con.cursor_shape(), 0);
    }
}

TEST(ParameterEntry, ANewValueTakesEffectAtOnce) {
    Desk d;
    Session& s = d.s;
    s.fake.input.key(kAltF);
    s.fake.input.type("600\r");
    EXPECT_EQ(d.run_menu(), Move{State::idle_menu_bar});
    s.fake.input.key(kAltJ);
    s.fake.input.type("50\r");
    EXPECT_EQ(d.run_menu(), Move{State::idle_menu_bar});
    EXPECT_EQ(s.bells(), 2);
    EXPECT_TRUE(s.ctx.params.changed());

    // Tones carry absolute times on the fake clock, so the start is read just before sounding. E
    // is a single dot, one unit long, which gives 50 ms at 600 Hz. Bells are counted apart and
    // don't appear among the tones.
    const std::uint64_t start = s.fake.speaker.now_ms;
    sound_character(s.ctx, s.ctx.params, 'E');
    EXPECT_EQ(s.fake.speaker.tones(), (std::vector<Tone>{{start, 50, 600}}));
}

TEST(ParameterEntry, ResetBeepsOnlyOnAChange) {
    struct Case {
        std::int16_t frequency, unit;
        int bells;
    };
    // One differing value is enough for a bell, and two still give only one, as with -3 and 0.
    // Those also show that reset replaces values that make no sense as settings.
    for (const Case& c : {Case{800, 100, 0}, Case{600, 100, 1}, Case{800, 50, 1}, Case{-3, 0, 1}}) {
        SCOPED_TRACE(std::to_string(c.frequency) + "/" + std::to_string(c.unit));
        Desk d;
        Session& s = d.s;
        s.ctx.params.frequency_hz = c.frequency;
        s.ctx.params.unit_ms = c.unit;
        s.fake.input.key(kAltR);
        EXPECT_EQ(d.run_menu(), Move{State::idle_menu_bar});
        EXPECT_EQ(s.ctx.params.frequency_hz, 800);
        EXPECT_EQ(s.ctx.params.unit_ms, 100);
        EXPECT_EQ(s.bells(), c.bells);
        EXPECT_EQ(d.difference(1, 2, 80, 24), "");
        EXPECT_EQ(d.status(), d.status_of(" [ ] Povrat parametara na 'tvornicke' vrijednosti", true));
    }
}

// A user's session: change the frequency, hear it, change it back and leave
// without being asked; change it again, leave, save, and find it at the next start.
TEST(ParametersStory, ChangedValuesAreOfferedForSavingAndLoadedAtTheNextStart) {
    Session first;
    FakeInput& in = first.fake.input;
    bool save_question_seen = false;
    std::vector<Tone> heard;
    int keys_read = 0;
    in.on_read_key = [&] {
        ++keys_read;
        // The first six reads are Alt+P, Enter, 6, 0, 0 and Enter, so the seventh is the second
        // Alt+P, read at the menu bar with 600 Hz in force. Adding keys to the script before that
        // point shifts this number.
        if (keys_read == 7) {  // back at the menu bar after the first change
            const std::uint64_t start = first.fake.speaker.now_ms;
            sound_character(first.ctx, first.ctx.params, 'E');
            heard = first.fake.speaker.tones();
            EXPECT_EQ(heard, (std::vector<Tone>{{start, 100, 600}}));
        }
        // The question is 57 characters long and is on the screen only while it waits for an
        // answer, so it is looked for at every key read.
        if (first.text(12, 11, 57) == "Zelite li sacuvati trenutne vrijednosti parametara (d/n)?")
            save_question_seen = true;
    };
    in.keys({key::alt_p, key::enter});
    in.type("600\r");
    in.keys({key::alt_p, key::enter});
    in.type("800\r");
    in.key(key::alt_k);
    in.type("d");  // leave: nothing changed, so no save question follows
    EXPECT_EQ(first.run().status, 0);
    EXPECT_FALSE(save_question_seen);
    EXPECT_EQ(heard.size(), 1u);
    // One bell for 800 to 600 and one for the way back: the second entry restores the default but
    // still changes the current value.
    EXPECT_EQ(first.bells(), 2);
    // The settings file exists with the default values even though this user was never asked to
    // save.
    EXPECT_EQ(first.fake.files.files.at("/pisko.cfg"), "[Pisko ver. 1.0T]\nFq(Hz)=800\nsgnl(delay)=100");

    Session second;
    // Handing over the files plays the part of a disk that outlives the program; nothing else
    // passes from one session to the next.
    second.fake.files.files = first.fake.files.files;
    second.fake.input.keys({key::alt_p, key::enter});
    second.fake.input.type("600\r");
    second.fake.input.key(key::alt_k);
    second.fake.input.type("dd");  // leave, then save
    second.fake.input.on_read_key = [&] {
        if (second.text(12, 11, 57) == "Zelite li sacuvati trenutne vrijednosti parametara (d/n)?")
            save_question_seen = true;
    };
    EXPECT_EQ(second.run().status, 0);
    EXPECT_TRUE(save_question_seen);
    EXPECT_EQ(second.fake.files.files.at("/pisko.cfg"), "[Pisko ver. 1.0T]\nFq(Hz)=600\nsgnl(delay)=100");

    Session third;
    third.fake.files.files = second.fake.files.files;
    third.fake.input.key(key::alt_k);
    third.fake.input.type("d");
    // A single d is enough to leave, as the loaded 600 counts as the saved value too and there is
    // no change to ask about.
    EXPECT_EQ(third.run().status, 0);
    EXPECT_EQ(third.ctx.params.frequency_hz, 600);
    EXPECT_EQ(third.ctx.params.saved_frequency_hz, 600);
}

}  // namespace
}  // namespace pisko::test
