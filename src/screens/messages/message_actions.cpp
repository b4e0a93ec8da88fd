/*
 * Runs the three buttons under a message box and the sounding of its text. message_actions draws
 * the row, then polls the pointer and the keyboard until a click, the right button or a key
 * decides; act_on_key turns a key into the next state. The focus lives in ctx.memory.actions, so a
 * key that only moves it returns message_actions again and the next entry redraws the row.
 * sound_message borrows the same two screen rows and then hands back to the buttons, while
 * leave_buttons puts back the saved screen.
 */
#include "screens/messages/message_actions.h"

#include <array>
#include <string>

#include "base/keys.h"
#include "screens/messages/message_box.h"
#include "ui/desktop.h"

namespace pisko {

namespace {

// Columns are absolute and one-based, eight pixels each: label column 22 begins at x = (22 - 1) *
// 8 = 168, the min_x of the first button. Moving a label means changing its side, bottom and pixel
// values too.
struct Button {
    ActionFocus focus;
    const char* hot;
    const char* rest;
    int label_col;   // row 15
    int side_col;    // row 15
    int bottom_col;  // row 16
    int bottom_len;
    int min_x, max_x;  // the label columns, in pixels
    State click;       // what a click on row 15 starts; the idle bar: leave the buttons
};

constexpr int kButtonRow = 15;
constexpr int kClickY = 112;  // row 15

constexpr std::array<Button, 3> kButtons = {{
    {ActionFocus::signaliziraj, " S", "ignaliziraj ", 22, 36, 23, 14, 168, 272, State::sound_message},
    {ActionFocus::pohrani, " P", "ohrani ", 38, 47, 39, 9, 296, 360, State::save_message},
    {ActionFocus::izlaz, " I", "zlaz! ", 49, 57, 50, 8, 384, 440, State::idle_menu_bar},
}};

// The two if_text acts change nothing while the message is empty; the buttons just come up again.
enum class KeyAct : std::uint8_t { leave, focus_izlaz, save_if_text, focus_pohrani, by_focus, sound_if_text, left, right };

struct ButtonKey {
    std::uint16_t key;
    KeyAct act;
};

// Every other key puts the focus on Signaliziraj.
constexpr std::array<ButtonKey, 11> kButtonKeys = {{
    {key::esc, KeyAct::leave},          // Esc
    {key::alt('I'), KeyAct::leave},          // Alt+I
    {key::letter('I'), KeyAct::focus_izlaz},    // I
    {key::letter('i'), KeyAct::focus_izlaz},    // i
    {key::alt('P'), KeyAct::save_if_text},   // Alt+P
    {key::letter('P'), KeyAct::focus_pohrani},  // P
    {key::letter('p'), KeyAct::focus_pohrani},  // p
    {key::enter, KeyAct::by_focus},       // Enter
    {key::alt('S'), KeyAct::sound_if_text},  // Alt+S
    {key::left, KeyAct::left},           // Left
    {key::right, KeyAct::right},          // Right
}};

// Its 41 characters from column 20 fill exactly the cells message_actions blanks on entry, so a
// longer line would leave a tail behind.
constexpr std::string_view kSoundingLine = "Bilo koja tipka za prekid signaliziranja.";

// Writes at an absolute screen position inside the active window.
void put_at_screen(Console& con, int col, int row, std::string_view text) {
    // goto_xy counts from 1 inside the window: with the box's corner at 5, 3, column 22 of row 15
    // becomes 18, 13.
    con.goto_xy(col - con.window().left + 1, row - con.window().top + 1);
    con.put_text(text);
}

void set_focus(Context& ctx, ActionFocus focus) {
    ctx.memory.actions.focus = focus;
    // The file browser puts a loaded message's focus on Signaliziraj only while this flag is
    // false.
    ctx.memory.actions.focus_used = true;
}

void draw_buttons(Context& ctx) {
    Console& con = ctx.con;
    for (const Button& b : kButtons) {
        bool focused = b.focus == ctx.memory.actions.focus;
        con.set_back_color(focused ? 10 : 7);
        con.set_text_color(4);
        put_at_screen(con, b.label_col, kButtonRow, b.hot);
        con.set_text_color(0);
        con.put_text(b.rest);
        con.set_back_color(7);
        // The edge to the right and below belongs to the focused button alone; the spaces wipe it
        // from the one that lost the focus.
        put_at_screen(con, b.side_col, kButtonRow, focused ? "\xDC" : " ");
        put_at_screen(con, b.bottom_col, kButtonRow + 1, std::string(static_cast<std::size_t>(b.bottom_len), focused ? '\xDF' : ' '));
    }
}

// The editor and the browser both fill screen_save from corner 5, 3 to column 77, so the rectangle
// restored here must keep that corner and width.
Move leave_buttons(Context& ctx) {
    ctx.con.set_window(1, 1, 80, 25);
    // The cells saved when the box opened (columns 5-77 from row 3).
    ctx.con.restore_rect(5, 3, 77, 18, ctx.screen_save);
    return {State::idle_menu_bar};
}

Move start(Context& ctx, State action) {
    return action == State::idle_menu_bar ? leave_buttons(ctx) : Move{action};
}

ActionFocus step_focus(ActionFocus focus, int step) {
    // The + 3 keeps the sum from going negative, where % would give a negative result: from 0 a
    // step of -1 gives (0 - 1 + 3) % 3 = 2.
    return static_cast<ActionFocus>((static_cast<int>(focus) + step + 3) % 3);
}

Move act_on_key(Context& ctx, std::uint16_t key) {
    const bool has_text = ctx.text.length != 0;
    const ButtonKey* found = nullptr;
    for (const ButtonKey& k : kButtonKeys)
        if (k.key == key) found = &k;
    if (found == nullptr) {
        set_focus(ctx, ActionFocus::signaliziraj);
        return {State::message_actions};
    }
    switch (found->act) {
        case KeyAct::leave:
            return leave_buttons(ctx);
        case KeyAct::focus_izlaz:
            set_focus(ctx, ActionFocus::izlaz);
            break;
        case KeyAct::focus_pohrani:
            set_focus(ctx, ActionFocus::pohrani);
            break;
        case KeyAct::save_if_text:
        case KeyAct::sound_if_text:
            if (has_text) {
                bool save = found->act == KeyAct::save_if_text;
                set_focus(ctx, save ? ActionFocus::pohrani : ActionFocus::signaliziraj);
                // Drawn here because the next state is not message_actions, which would otherwise
                // show the new focus.
                draw_buttons(ctx);
                return {save ? State::save_message : State::sound_message};
            }
            break;
        case KeyAct::by_focus:
            if (has_text && ctx.memory.actions.focus == ActionFocus::signaliziraj) return {State::sound_message};
            if (has_text && ctx.memory.actions.focus == ActionFocus::pohrani) return {State::save_message};
            // Reached with the focus on Izlaz, and with an empty message whatever the focus.
            return leave_buttons(ctx);
        case KeyAct::left:
            set_focus(ctx, step_focus(ctx.memory.actions.focus, -1));
            break;
        case KeyAct::right:
            set_focus(ctx, step_focus(ctx.memory.actions.focus, +1));
            break;
    }
    return {State::message_actions};
}

}  // namespace

Move message_actions(Context& ctx) {
    Console& con = ctx.con;
    set_message_box_window(con);  // the editor and the loader both leave it so
    con.set_back_color(7);
    con.set_text_color(0);
    put_at_screen(con, 20, kButtonRow, std::string(41, ' '));
    draw_buttons(ctx);
    mouse_show(ctx);
    // A reference, so that the tests below see what each poll puts into ctx.mouse.
    const MouseState& m = ctx.mouse;
    do {
        mouse_poll(ctx);
        if (m.buttons == 2) {
            mouse_hide(ctx);
            return leave_buttons(ctx);
        }
        for (const Button& b : kButtons) {
            // Only the column counts, not the row: x = 300 gives Pohrani the focus at any height.
            // The focus comparison keeps a resting pointer from redrawing the row on every pass.
            if (m.x >= b.min_x && m.x <= b.max_x && ctx.memory.actions.focus != b.focus) {
                mouse_hide(ctx);
                set_focus(ctx, b.focus);
                draw_buttons(ctx);
                mouse_show(ctx);
            }
        }
        if (m.buttons == 1 && m.y == kClickY) {
            for (const Button& b : kButtons) {
                if (m.x >= b.min_x && m.x <= b.max_x) {
                    mouse_hide(ctx);
                    return start(ctx, b.click);
                }
            }
        }
    } while (!key_waiting(ctx));
    mouse_hide(ctx);
    return act_on_key(ctx, read_key(ctx));
}

Move sound_message(Context& ctx) {
    Console& con = ctx.con;
    set_message_box_window(con);
    con.set_back_color(7);
    con.set_text_color(0);
    put_at_screen(con, 20, kButtonRow, kSoundingLine);
    // Wipes the bottom edges of the buttons, which the line above does not cover.
    put_at_screen(con, 22, kButtonRow + 1, std::string(41, ' '));
    con.set_window(9, 5, 71, 13);
    // The keyboard is looked at between characters only; a key that stops the
    // sounding stays waiting for the buttons.
    for (int i = 0; i < ctx.text.length && !key_waiting(ctx); ++i) {
        const auto ch = ctx.text.buffer[static_cast<std::size_t>(i)];
        // The character is shown in red while it sounds, then written again in black on the same
        // cell; that second write moves the cursor on to the next one.
        int col = con.cursor_col(), row = con.cursor_row();
        con.set_text_color(4);
        con.put_formatted("%c", ch);
        signal_char(ctx, static_cast<std::uint16_t>(i));
        con.goto_xy(col, row);
        con.set_text_color(0);
        con.put_formatted("%c", ch);
    }
    set_message_box_window(con);
    set_focus(ctx, ActionFocus::signaliziraj);
    return {State::message_actions};
}

}  // namespace pisko
