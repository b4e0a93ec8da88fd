#include "screens/messages/message_editor.h"

#include <algorithm>
#include <string>

#include "screens/messages/message_box.h"
#include "screens/messages/message_file.h"
#include "ui/desktop.h"
#include "ui/entry_field.h"

namespace pisko {

namespace {

constexpr int kAreaCols = 63;

bool accepted(std::uint8_t c) { return is_letter_or_digit(c) || c == ' '; }

}  // namespace

Move open_message_editor(Context& ctx) {
    Console& con = ctx.con;
    ctx.disk_error_context = DiskErrorContext::message;
    con.set_back_color(7);
    con.set_text_color(0);
    mark_status_open(con);
    con.save_rect(5, 3, 77, 18, ctx.screen_save);
    draw_message_box(con, true);  // leaves the text area active, cursor at its start
    con.set_cursor_shape(1);
    ctx.text.length = 0;
    ctx.text.unsaved = true;

    // 566 characters fill the area up to column 62 of its last row, so it never scrolls.
    std::string& typing = ctx.memory.editor.typing;
    const std::string typed =
        enter_field(ctx, {kTextCapacity, accepted, FieldEnd::when_full, kAreaCols, false, &typing});
    typing.clear();
    std::copy(typed.begin(), typed.end(), ctx.text.buffer.begin());
    ctx.text.length = static_cast<std::int16_t>(typed.size());

    con.set_cursor_shape(0);
    beep(ctx);
    set_message_box_window(con);
    ctx.memory.actions.focus = ActionFocus::signaliziraj;
    ctx.memory.actions.focus_used = true;
    return {State::message_actions};
}

}  // namespace pisko
