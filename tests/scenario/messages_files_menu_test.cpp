/*
 * Checks the two-row dropdown by opening it, queuing a key or a pointer report, running a step and
 * comparing the move, the selected row, the pointer and the screen. One table drives the step with
 * the mouse, another with the keyboard. A move back to files_menu asks for the dropdown to be
 * drawn again, while no move means that polling went on until the script ended. The selected row
 * is kept in the context between steps, and opening resets it, so a test sets it afterwards.
 */
#include <gtest/gtest.h>

#include "screens/messages/files_menu.h"
#include "support/session.h"

namespace pisko::test {
namespace {

constexpr std::uint8_t kDesktop = 0xB0;

// The dropdown open, as the menu bar's Alt+D leaves it.
struct MenuSession : Session {
    explicit MenuSession(std::uint8_t row = 0) {
        desktop();
        EXPECT_EQ(open_files_menu(ctx), Move{State::files_menu});
        // Has to follow the opening, which would put the row back to 0.
        ctx.memory.files.row = row;
        // A resting place that none of the hover rules acts on for this row.
        mouse_move(ctx, 0, row == 0 ? 0 : 24);
    }
};

TEST(FilesMenu, OpensWithTheFirstRowSelectedAndDrawsTheBox) {
    Session s;
    s.desktop();
    // Stands for a row left from earlier use, to show that opening selects the first one again.
    s.ctx.memory.files.row = 1;
    EXPECT_EQ(s.step({State::open_files_menu}), Move{State::files_menu});
    EXPECT_EQ(s.ctx.memory.files.row, 0);
    EXPECT_FALSE(s.step({State::files_menu}));  // polls until the script runs out

    EXPECT_EQ(s.text(28, 1, 10), " Datoteke ");
    EXPECT_EQ(s.attr(29, 1), 0x24);  // title highlighted: red hot letter on green
    EXPECT_EQ(s.attr(30, 1), 0x20);
    EXPECT_EQ(s.attr(10, 1), 0x78);  // the other hot letters dimmed
    const std::string edge(16, '\xC4');
    EXPECT_EQ(s.text(28, 2, 22), " \xDA" + edge + "\xBF \xB0\xB0");
    EXPECT_EQ(s.text(28, 3, 22), " \xB3 Pisanje poruke \xB3 \xB2\xB2");
    EXPECT_EQ(s.text(28, 4, 22), " \xB3 Citanje poruke \xB3 \xB2\xB2");
    EXPECT_EQ(s.text(28, 5, 22), " \xC0" + edge + "\xD9 \xB2\xB2");
    EXPECT_EQ(s.text(28, 6, 22), "\xB0\xB0" + std::string(20, '\xB2'));
    EXPECT_EQ(s.attr(30, 3), 0x24);  // selected row on green, " P" red
    EXPECT_EQ(s.attr(32, 3), 0x20);
    EXPECT_EQ(s.attr(45, 3), 0x20);
    EXPECT_EQ(s.attr(31, 4), 0x74);  // the other row on light grey
    EXPECT_EQ(s.attr(32, 4), 0x70);
    EXPECT_EQ(s.text(1, 25, 54), " [ ] Pisanje, snimanje i signalizacija poruka         ");
    EXPECT_TRUE(s.ctx.mouse.visible());
}

TEST(FilesMenu, ClosingShowsPlainDesktopOverWhateverStoodThere) {
    Session s;
    s.desktop();
    Console& con = s.ctx.con;
    con.goto_xy(28, 4);
    // These 27 characters run from column 28 to 54, past the dropdown's last column, 49. Closing
    // must fill the dropdown's own area with desktop instead of bringing this text back.
    con.put_text("remains of another dropdown");
    const CellGrid before = con.grid;
    open_files_menu(s.ctx);
    s.fake.input.key(key::esc);
    EXPECT_EQ(s.step({State::files_menu}), Move{State::idle_menu_bar});
    for (int row = 2; row <= 6; ++row)
        for (int col = 28; col <= 49; ++col) EXPECT_EQ(con.grid.at(col, row).ch, kDesktop) << col << "," << row;
    // The column just left of the dropdown must not be touched by that fill.
    EXPECT_EQ(con.grid.at(27, 4), before.at(27, 4));
    EXPECT_FALSE(s.ctx.mouse.visible());
}

struct PointerCase {
    std::uint8_t row;  // selected before
    // The position is in pixels, eight to a cell: y 16 is row 3, y 24 is row 4 and x 216 is column
    // 28. In buttons, 1 is left, 2 right and 3 both.
    int x, y, buttons;
    std::optional<State> move;  // none: the dropdown keeps polling
    std::uint8_t row_after;
};

TEST(FilesMenu, PointerTestsInOrder) {
    // The right button is tested first, then the neighbouring title at columns 9 to 27 of row 1,
    // then a left click on an entry's row, then the hover. Hovering above row 4 selects the first
    // entry and from row 4 down the second, and it gives a move only when the selection changes. A
    // click opens its entry without changing the selected row.
    const PointerCase cases[] = {
        {0, 600, 160, 2, State::idle_menu_bar, 0},          // right button anywhere
        {0, 64, 0, 2, State::idle_menu_bar, 0},             // right button comes first
        {0, 64, 0, 0, State::open_parameters_menu, 0},      // onto the title, no click
        {1, 208, 0, 0, State::open_parameters_menu, 1},
        {0, 216, 0, 0, std::nullopt, 0},                    // elsewhere on row 1
        {1, 56, 0, 0, State::files_menu, 0},                // ... only selects row 0
        {0, 0, 16, 1, State::open_message_editor, 0},       // click anywhere on row 3
        {1, 624, 16, 1, State::open_message_editor, 1},
        {0, 0, 24, 1, State::open_file_browser, 0},         // and on row 4
        {0, 624, 24, 1, State::open_file_browser, 0},
        {0, 232, 16, 3, std::nullopt, 0},                   // both buttons are no click
        {0, 232, 24, 3, State::files_menu, 1},              // ... only a hover
        {1, 232, 16, 0, State::files_menu, 0},
        {1, 232, 8, 0, State::files_menu, 0},
        {1, 232, 24, 0, std::nullopt, 1},
        {0, 232, 24, 0, State::files_menu, 1},
        {0, 0, 184, 0, State::files_menu, 1},
        {0, 232, 16, 0, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        MenuSession s(c.row);
        s.fake.input.mouse_px(c.x, c.y, c.buttons);
        auto move = s.step({State::files_menu});
        std::string where = std::to_string(c.row) + " " + std::to_string(c.x) + "," + std::to_string(c.y) + " b" +
                            std::to_string(c.buttons);
        if (c.move) {
            EXPECT_EQ(move, Move{*c.move}) << where;
            EXPECT_FALSE(s.ctx.mouse.visible()) << where;
        } else {
            EXPECT_FALSE(move) << where;
        }
        EXPECT_EQ(s.ctx.memory.files.row, c.row_after) << where;
    }
}

// How the screen looks after a move out: the dropdown's area and the title.
enum class After { box_kept, repainted_dimmed, repainted_title_plain, repainted };

struct KeyCase {
    std::uint8_t row;
    std::uint16_t key;
    State move;
    std::uint8_t row_after;
    std::optional<std::pair<int, int>> pointer;  // where the key put the pointer
    After after;
};

TEST(FilesMenu, Keys) {
    constexpr std::uint16_t P = 0x1950, p = 0x1970, C = 0x2E43, c = 0x2E63, D = 0x2044, d = 0x2064;
    constexpr std::uint16_t alt_c = 0x2E00, x = 0x2D78, f1 = 0x3B00;
    // Column 30 of rows 3 and 4, inside the box, is where a key that selects an entry puts the
    // pointer.
    const std::pair<int, int> row3{232, 16}, row4{232, 24};
    // A plain P or C only selects, while Alt+P and Alt+C open at once and leave the row as it was.
    // With two entries, Up and Down both go to the other one. Left also puts the pointer on the
    // neighbouring title, at column 64 / 8 + 1 = 9.
    const KeyCase cases[] = {
        {0, key::esc, State::idle_menu_bar, 0, {}, After::repainted},
        {1, key::alt_d, State::idle_menu_bar, 1, {}, After::repainted},
        {0, D, State::idle_menu_bar, 0, {}, After::repainted},
        {0, d, State::idle_menu_bar, 0, {}, After::repainted},
        {1, key::alt_p, State::open_message_editor, 1, {}, After::repainted_dimmed},
        {1, P, State::files_menu, 0, row3, After::box_kept},
        {0, p, State::files_menu, 0, row3, After::box_kept},  // already selected: the pointer still moves
        {0, alt_c, State::open_file_browser, 0, {}, After::repainted_dimmed},
        {0, C, State::files_menu, 1, row4, After::box_kept},
        {1, c, State::files_menu, 1, row4, After::box_kept},
        {0, key::enter, State::open_message_editor, 0, {}, After::repainted_dimmed},
        {1, key::enter, State::open_file_browser, 1, {}, After::repainted_dimmed},
        {0, key::up, State::files_menu, 1, row4, After::box_kept},
        {1, key::up, State::files_menu, 0, row3, After::box_kept},
        {0, key::down, State::files_menu, 1, row4, After::box_kept},
        {1, key::down, State::files_menu, 0, row3, After::box_kept},
        {1, key::left, State::open_parameters_menu, 1, std::pair{64, 0}, After::box_kept},
        {0, key::right, State::open_chart, 0, {}, After::repainted_title_plain},
        {1, x, State::files_menu, 1, {}, After::box_kept},
        {0, f1, State::files_menu, 0, {}, After::box_kept},
        {1, key::D_stroke, State::files_menu, 1, {}, After::box_kept},
        {0, key::c_caron, State::files_menu, 0, {}, After::box_kept},
    };
    for (const auto& k : cases) {
        MenuSession s(k.row);
        // Read after the constructor, which moves the pointer itself. A case that names no
        // position expects the pointer to stay here.
        const auto pointer_before = std::pair{s.ctx.mouse.pointer_x, s.ctx.mouse.pointer_y};
        s.fake.input.key(k.key);
        std::string what = std::to_string(k.row) + " key " + std::to_string(k.key);
        EXPECT_EQ(s.step({State::files_menu}), Move{k.move}) << what;
        EXPECT_EQ(s.ctx.memory.files.row, k.row_after) << what;
        EXPECT_EQ(std::pair(s.ctx.mouse.pointer_x, s.ctx.mouse.pointer_y), k.pointer.value_or(pointer_before)) << what;
        EXPECT_FALSE(s.ctx.mouse.visible()) << what;
        const bool repainted = k.after != After::box_kept;
        // Column 31 of row 3 holds the P of the first entry for as long as the box stands.
        EXPECT_EQ(s.ctx.con.grid.at(31, 3).ch, repainted ? kDesktop : 'P') << what;
        // The idle bar redraws the title itself; the screens' moves draw it plain.
        if (k.move != State::files_menu && k.move != State::idle_menu_bar) {
            EXPECT_EQ(s.attr(30, 1), 0x70) << what;
            // 0x78 is the dimmed hot letter and 0x74 the red one; moves to the editor and the file
            // browser leave it dimmed.
            EXPECT_EQ(s.attr(29, 1), k.after == After::repainted_dimmed ? 0x78 : 0x74) << what;
        }
    }
}

TEST(FilesMenu, RedrawShowsTheSelectionAndItsStatusAndPointerKeepsIt) {
    MenuSession s;
    s.fake.input.key(0x2E43);  // C
    EXPECT_EQ(s.step({State::files_menu}), Move{State::files_menu});
    // The C key moved the pointer from row 1 to row 4. Had it stayed, the hover rule in this step
    // would select the first entry again and undo the key.
    EXPECT_FALSE(s.step({State::files_menu}));  // the pointer now rests on row 4: the selection stays
    EXPECT_EQ(s.ctx.memory.files.row, 1);
    EXPECT_EQ(s.attr(31, 4), 0x24);
    EXPECT_EQ(s.attr(31, 3), 0x74);
    EXPECT_EQ(s.text(1, 25, 54), " [ ] Citanje i signalizacija vec snimljenih poruka    ");
}

}  // namespace
}  // namespace pisko::test
