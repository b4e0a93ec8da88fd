#include "screens/messages/message_editor.h"

#include "screens/messages/message_box.h"
#include "ui/desktop.h"

namespace pisko {

namespace {

constexpr int kAreaCols = 63;

bool accepted(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
}

// Removes the last character; the cursor ends on the blank it leaves.
void erase_last(Context& ctx) {
    Console& con = ctx.con;
    --ctx.text.length;
    int col = ctx.text.length % kAreaCols + 1;
    int row = ctx.text.length / kAreaCols + 1;
    con.goto_xy(col, row);
    con.put_text(" ");
    con.goto_xy(col, row);
}

}  // namespace

Move open_message_editor(Context& ctx) {
    Console& con = ctx.con;
    ctx.disk_error_context = 0;
    con.set_back_color(7);
    con.set_text_color(0);
    mark_status_open(con);
    con.save_rect(5, 3, 77, 18, ctx.screen_save);
    draw_message_box(con, true);  // leaves the text area active, cursor at its start
    con.set_cursor_shape(1);
    ctx.text.length = 0;

    // 566 characters fill the area up to column 62 of its last row, so it never scrolls.
    while (static_cast<std::size_t>(ctx.text.length) < kTextCapacity) {
        std::uint8_t c = read_char(ctx);
        if (c == 13) break;
        if (accepted(c)) {
            con.put_formatted("%c", c);
            ctx.text.buffer[static_cast<std::size_t>(ctx.text.length)] = c;
            ++ctx.text.length;
        } else if (c == 8) {
            if (ctx.text.length == 0) {
                beep(ctx);
            } else {
                erase_last(ctx);
            }
        }
    }

    con.set_cursor_shape(0);
    beep(ctx);
    set_message_box_window(con);
    ctx.memory.actions.focus = ActionFocus::signaliziraj;
    ctx.memory.actions.focus_used = true;
    return {State::message_actions};
}

}  // namespace pisko
