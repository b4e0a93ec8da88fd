#include "screens/messages/files_menu.h"

#include <array>
#include <cstdint>

#include "base/keys.h"
#include "ui/desktop.h"

namespace pisko {

namespace {

// What an input does in the dropdown.
enum class Act : std::uint8_t {
    close,              // repaint the area; idle menu bar
    parameters,         // title plain; parameters dropdown (it covers the area at once)
    parameters_left,    // the same, with the pointer put on that title first
    editor,             // repaint, title plain, dim letters; message editor
    browser,            // the same; file browser
    selected,           // the editor or the browser, by the selected row
    chart,              // title plain, repaint; Morse chart
    select_0_pointer,   // row 0, pointer onto it; redraw
    select_1_pointer,   // row 1, pointer onto it; redraw
    toggle,             // the other row, pointer onto it; redraw
    hover_0,            // row 0; redraw
    hover_1,            // row 1; redraw
    redraw,
};

struct Row {
    const char* hot;
    const char* rest;
    const char* status;
};

constexpr int kRowCol = 30;
constexpr int kFirstRow = 3;
constexpr int kPointerX = 232;  // column 30
constexpr std::array<int, 2> kRowPointerY = {16, 24};

constexpr std::array<Row, 2> kRows = {{
    {" P", "isanje poruke ", " [ ] Pisanje, snimanje i signalizacija poruka         "},
    {" C", "itanje poruke ", " [ ] Citanje i signalizacija vec snimljenih poruka    "},
}};

// The pointer tests of one pass, in order; the first that applies acts.
struct MouseTest {
    bool (*applies)(const MouseState& m, std::uint8_t row);
    Act act;
};

constexpr std::array<MouseTest, 6> kMouseTests = {{
    {[](const MouseState& m, std::uint8_t) { return m.buttons == 2; }, Act::close},
    {[](const MouseState& m, std::uint8_t) { return m.y == 0 && m.x >= 64 && m.x <= 208; }, Act::parameters},
    {[](const MouseState& m, std::uint8_t) { return m.y == 16 && m.buttons == 1; }, Act::editor},
    {[](const MouseState& m, std::uint8_t) { return m.y == 24 && m.buttons == 1; }, Act::browser},
    {[](const MouseState& m, std::uint8_t row) { return row == 1 && m.y <= 16; }, Act::hover_0},
    {[](const MouseState& m, std::uint8_t row) { return row == 0 && m.y >= 24; }, Act::hover_1},
}};

struct KeyAct {
    std::uint16_t key;
    Act act;
};

constexpr std::array<KeyAct, 15> kKeys = {{
    {key::esc, Act::close},            // Esc
    {key::alt('D'), Act::close},            // Alt+D
    {key::letter('D'), Act::close},            // D
    {key::letter('d'), Act::close},            // d
    {key::alt('P'), Act::editor},           // Alt+P
    {key::letter('P'), Act::select_0_pointer}, // P
    {key::letter('p'), Act::select_0_pointer}, // p
    {key::alt('C'), Act::browser},          // Alt+C
    {key::letter('C'), Act::select_1_pointer}, // C
    {key::letter('c'), Act::select_1_pointer}, // c
    {key::enter, Act::selected},         // Enter
    {key::up, Act::toggle},           // Up
    {key::down, Act::toggle},           // Down
    {key::left, Act::parameters_left},  // Left
    {key::right, Act::chart},            // Right
}};

void draw_title(Console& con, bool highlighted) {
    con.set_back_color(highlighted ? 10 : 7);
    con.goto_xy(28, 1);
    con.set_text_color(4);
    con.put_text(" D");
    con.set_text_color(0);
    con.put_text("atoteke ");
    con.set_back_color(7);
}

void repaint_area(Context& ctx) { ctx.con.restore_rect(28, 2, 49, 6, ctx.screen_save); }

void draw_rows(Context& ctx) {
    Console& con = ctx.con;
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        con.set_back_color(i == ctx.memory.files.row ? 10 : 7);
        con.goto_xy(kRowCol, kFirstRow + static_cast<int>(i));
        con.set_text_color(4);
        con.put_text(kRows[i].hot);
        con.set_text_color(0);
        con.put_text(kRows[i].rest);
    }
    con.set_back_color(7);
    con.set_text_color(0);
    write_status(con, kRows[ctx.memory.files.row].status);
}

// Leaving for a screen of its own: the dropdown goes and the bar is dimmed.
Move open_screen(Context& ctx, State next) {
    repaint_area(ctx);
    draw_title(ctx.con, false);
    dim_menu_letters(ctx.con);
    return {next};
}

Move select_row(Context& ctx, std::uint8_t row, bool move_pointer) {
    ctx.memory.files.row = row;
    if (move_pointer) mouse_move(ctx, kPointerX, kRowPointerY[row]);
    return {State::files_menu};
}

// The pointer is already hidden.
Move perform(Context& ctx, Act act) {
    switch (act) {
        case Act::close:
            repaint_area(ctx);
            return {State::idle_menu_bar};
        case Act::parameters:
            draw_title(ctx.con, false);
            return {State::open_parameters_menu};
        case Act::parameters_left:
            draw_title(ctx.con, false);
            mouse_move(ctx, 64, 0);
            return {State::open_parameters_menu};
        case Act::editor:
            return open_screen(ctx, State::open_message_editor);
        case Act::browser:
            return open_screen(ctx, State::open_file_browser);
        case Act::selected:
            return open_screen(ctx, ctx.memory.files.row == 0 ? State::open_message_editor : State::open_file_browser);
        case Act::chart:
            draw_title(ctx.con, false);
            repaint_area(ctx);
            return {State::open_chart};
        case Act::select_0_pointer:
            return select_row(ctx, 0, true);
        case Act::select_1_pointer:
            return select_row(ctx, 1, true);
        case Act::toggle:
            return select_row(ctx, ctx.memory.files.row == 0 ? 1 : 0, true);
        case Act::hover_0:
            return select_row(ctx, 0, false);
        case Act::hover_1:
            return select_row(ctx, 1, false);
        case Act::redraw:
            break;
    }
    return {State::files_menu};
}

}  // namespace

Move open_files_menu(Context& ctx) {
    Console& con = ctx.con;
    dim_menu_letters(con);
    draw_title(con, true);
    // Plain desktop from ten rows lower: closing paints it over whatever
    // dropdown stood here.
    con.save_rect(28, 12, 49, 16, ctx.screen_save);
    con.set_window(28, 2, 47, 5);
    draw_frame(con, 19, 4);
    draw_shadow(con, 28, 47, 2, 5);
    ctx.memory.files.row = 0;
    return {State::files_menu};
}

Move files_menu(Context& ctx) {
    draw_rows(ctx);
    mouse_show(ctx);
    for (;;) {
        mouse_poll(ctx);
        for (const MouseTest& test : kMouseTests) {
            if (test.applies(ctx.mouse, ctx.memory.files.row)) {
                mouse_hide(ctx);
                return perform(ctx, test.act);
            }
        }
        if (key_waiting(ctx)) break;
    }
    std::uint16_t key = read_key(ctx);
    mouse_hide(ctx);
    for (const KeyAct& k : kKeys)
        if (k.key == key) return perform(ctx, k.act);
    return perform(ctx, Act::redraw);
}

}  // namespace pisko
