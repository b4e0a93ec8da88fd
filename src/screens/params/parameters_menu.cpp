/*
 * Runs the signal parameters dropdown as a state that is entered again after each change of
 * selection. open_parameters_menu draws the empty box and resets the selection; parameters_menu
 * then paints the rows and polls mouse and keyboard until something selects a row, runs one,
 * closes the box or moves on to the files menu. The selected row lives in ctx.memory.parameters,
 * so it survives between entries. Drawing uses screen coordinates and expects the whole screen as
 * the window, which draw_shadow leaves behind.
 */
#include "screens/params/parameters_menu.h"

#include <string_view>

#include "base/keys.h"
#include "ui/desktop.h"

namespace pisko {

namespace {

struct ParameterRow {
    int screen_row;
    std::string_view hot;   // a blank and the hot letter, in red
    std::string_view rest;  // 33 characters, in black
    std::string_view status;
    State action;
};

// The index of a row is what kKeys, the mouse loops and the remembered selection use, so
// reordering rows means changing the row numbers in kKeys too.
constexpr ParameterRow kRows[] = {
    {3, " F", "rekvencija                       ", " [ ] Podesavanje frekvencije", State::set_frequency},
    {4, " J", "edinicna duzina trajanja signala ", " [ ] Podesavanje jedinicne duzine signala",
     State::set_unit_length},
    {5, " R", "eset parametara                  ", " [ ] Povrat parametara na 'tvornicke' vrijednosti",
     State::reset_parameters},
};
constexpr std::uint8_t kRowCount = 3;
// With the two characters of hot, each row is 35 wide and covers columns 11 to 45, exactly the
// space between the frame's sides at 10 and 46.
static_assert(kRows[0].rest.size() == 33 && kRows[1].rest.size() == 33 && kRows[2].rest.size() == 33);

constexpr int kRowsColumn = 11;
constexpr int kPointerX = 80;  // column 11, where the keys put the pointer

constexpr int row_y(std::uint8_t row) { return (kRows[row].screen_row - 1) * 8; }

// What a key in the dropdown does.
enum class KeyAction { close, run_row, select_row, run_selected, up, down, to_files_menu };

struct KeyRule {
    std::uint16_t key;
    KeyAction action;
    std::uint8_t row = 0;
};

// Alt with a letter runs the row at once, while the plain letter just selects it and leaves the
// running to Enter.
constexpr KeyRule kKeys[] = {
    {key::esc, KeyAction::close},                 // Esc
    {key::alt('P'), KeyAction::close},                 // Alt+P
    {key::letter('P'), KeyAction::close},                 // P
    {key::letter('p'), KeyAction::close},                 // p
    {key::alt('F'), KeyAction::run_row, 0},            // Alt+F
    {key::alt('J'), KeyAction::run_row, 1},            // Alt+J
    {key::alt('R'), KeyAction::run_row, 2},            // Alt+R
    {key::letter('F'), KeyAction::select_row, 0},         // F
    {key::letter('f'), KeyAction::select_row, 0},         // f
    {key::letter('J'), KeyAction::select_row, 1},         // J
    {key::letter('j'), KeyAction::select_row, 1},         // j
    {key::letter('R'), KeyAction::select_row, 2},         // R
    {key::letter('r'), KeyAction::select_row, 2},         // r
    {key::enter, KeyAction::run_selected},          // Enter
    {key::up, KeyAction::up},                    // Up
    {key::down, KeyAction::down},                  // Down
    {key::right, KeyAction::to_files_menu},         // Right
};

constexpr Move kStay{State::parameters_menu};

// The menu-bar item Parametri signala on the given background.
void draw_menu_item(Console& con, int back_color) {
    // The console keeps three bits of a background colour, so the 10 passed for an open menu
    // becomes 2, green.
    con.set_back_color(back_color);
    con.goto_xy(9, 1);
    con.set_text_color(4);
    con.put_text(" P");
    con.set_text_color(0);
    con.put_text("arametri signala ");
    con.set_back_color(7);
}

// The saved block is plain desktop taken from rows 12 to 17, so the area
// shows clean background whatever stood there before.
Move close_menu(Context& ctx) {
    ctx.con.restore_rect(9, 2, 49, 7, ctx.screen_save);
    return {State::idle_menu_bar};
}

// Clears what the Datoteke dropdown will not cover: the left part of this
// dropdown and the bottom row of its shadow.
Move switch_to_files_menu(Context& ctx) {
    Console& con = ctx.con;
    draw_menu_item(con, 7);
    // Saved anew at 21 columns wide, because the buffer stores no row length and the restore below
    // must use the same shape. This replaces the wider block from open_parameters_menu.
    con.save_rect(9, 12, 29, 17, ctx.screen_save);
    con.restore_rect(9, 2, 29, 7, ctx.screen_save);
    con.set_text_color(1);
    // The 21 characters cover columns 29 to 49 of row 7, the rest of the shadow's bottom row.
    con.goto_xy(29, 7);
    con.put_text(std::string(21, glyph::kLightShade));
    con.set_text_color(0);
    return {State::open_files_menu};
}

// An action starts with its own row shown as selected and its status text.
Move run_row(Context& ctx, std::uint8_t row) {
    // The row may differ from the selected one, as when Alt+R is pressed with the first row
    // selected, so the rows are repainted before the action starts.
    draw_parameter_rows(ctx, row);
    return {kRows[row].action};
}

Move select_row(Context& ctx, std::uint8_t row) {
    ctx.memory.parameters.row = row;
    // The pointer must follow the selection. If it stayed on the old row, the hover test in
    // parameters_menu would select that row again at the next poll.
    mouse_move(ctx, kPointerX, row_y(row));
    return kStay;
}

}  // namespace

void draw_parameter_rows(Context& ctx, std::uint8_t selected) {
    if (selected >= kRowCount) return;
    Console& con = ctx.con;
    auto paint = [&con](const ParameterRow& row, int back_color) {
        con.set_back_color(back_color);
        con.set_text_color(4);
        con.goto_xy(kRowsColumn, row.screen_row);
        con.put_text(row.hot);
        con.set_text_color(0);
        con.put_text(row.rest);
    };
    paint(kRows[selected], 10);
    for (std::uint8_t r = 0; r < kRowCount; ++r)
        if (r != selected) paint(kRows[r], 7);
    con.set_back_color(7);
    con.set_text_color(0);
    write_status(con, kRows[selected].status);
}

Move open_parameters_menu(Context& ctx) {
    Console& con = ctx.con;
    dim_menu_letters(con);
    draw_menu_item(con, 10);
    // Takes 41 by 6 cells, the size of the box with its shadow (columns 9 to 49, rows 2 to 7), but
    // from lower down, where the desktop is uncovered.
    con.save_rect(9, 12, 49, 17, ctx.screen_save);
    con.set_window(9, 2, 47, 6);
    // The frame clears the window in the current colours, so it depends on draw_menu_item having
    // left black on light grey.
    draw_frame(con, 38, 5);
    draw_shadow(con, 9, 47, 2, 6);
    ctx.memory.parameters.row = 0;
    return kStay;
}

Move parameters_menu(Context& ctx) {
    std::uint8_t& selected = ctx.memory.parameters.row;
    draw_parameter_rows(ctx, selected);
    mouse_show(ctx);

    // The mouse is polled at least once before the keyboard is tested, and each way out hides the
    // pointer before anything is drawn.
    do {
        mouse_poll(ctx);
        const MouseState& m = ctx.mouse;
        if (m.buttons == 2) {
            mouse_hide(ctx);
            return close_menu(ctx);
        }
        if (m.buttons == 1) {
            for (std::uint8_t r = 0; r < kRowCount; ++r) {
                // Just the line is compared, so a click at any column of a row's line runs it.
                if (m.y == row_y(r)) {
                    mouse_hide(ctx);
                    return run_row(ctx, r);
                }
            }
        }
        // Pointing at columns 28 to 46 of the menu bar is enough to switch menus; no button is
        // needed.
        if (m.y == 0 && m.x >= 216 && m.x <= 360) {
            mouse_hide(ctx);
            return switch_to_files_menu(ctx);
        }
        for (std::uint8_t r = 0; r < kRowCount; ++r) {
            if (m.y == row_y(r) && r != selected) {
                // Changes the remembered row through the reference; returning kStay makes the next
                // entry repaint the rows and the status text.
                selected = r;
                mouse_hide(ctx);
                return kStay;
            }
        }
    } while (!key_waiting(ctx));

    const std::uint16_t key = read_key(ctx);
    mouse_hide(ctx);
    for (const KeyRule& rule : kKeys) {
        if (rule.key != key) continue;
        switch (rule.action) {
            case KeyAction::close:
                return close_menu(ctx);
            case KeyAction::run_row:
                return run_row(ctx, rule.row);
            case KeyAction::select_row:
                return select_row(ctx, rule.row);
            case KeyAction::run_selected:
                // No repaint is needed here, since the selected row was painted on entry.
                return selected < kRowCount ? Move{kRows[selected].action} : kStay;
            case KeyAction::up:
                // Adding kRowCount - 1 steps back without going negative: from row 0, (0 + 3 - 1)
                // % 3 = 2, the last row.
                return select_row(ctx, static_cast<std::uint8_t>((selected + kRowCount - 1) % kRowCount));
            case KeyAction::down:
                return select_row(ctx, static_cast<std::uint8_t>((selected + 1) % kRowCount));
            case KeyAction::to_files_menu:
                // Puts the pointer at the left end of the range that the mouse test above accepts
                // for the files menu.
                mouse_move(ctx, 216, 0);
                return switch_to_files_menu(ctx);
        }
    }
    return kStay;
}

}  // namespace pisko
