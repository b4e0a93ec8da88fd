#include "screens/messages/message_saving.h"

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "screens/common/disk_error_record.h"
#include "screens/messages/message_box.h"
#include "screens/messages/message_path.h"
#include "ui/desktop.h"
#include "ui/entry_field.h"

namespace pisko {

namespace {

constexpr std::string_view kNamePrompt = " Unesite ime datoteke: ";
constexpr std::string_view kOpenFailure = " Greska pri otvaranju datoteke. Pokusajte s drugim imenom, pathom!";
constexpr std::size_t kLongestName = 43;

bool name_char(std::uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == ':' || c == '\\';
}

}  // namespace

Move save_message(Context& ctx) {
    Console& con = ctx.con;
    con.set_back_color(7);
    con.set_text_color(0);
    con.save_rect(5, 20, 77, 23, ctx.memory.actions.name_box_save);
    ctx.memory.actions.name_box_open = true;
    draw_shadow(con, 5, 75, 20, 22);
    con.set_window(5, 20, 75, 22);
    draw_frame(con, 70, 3);
    return {State::message_name_entry};
}

Move message_name_entry(Context& ctx) {
    Console& con = ctx.con;
    // Row 2 of the file-name box.
    con.set_back_color(7);
    con.set_text_color(0);
    con.goto_xy(3, 2);
    con.put_text(kNamePrompt);
    con.set_text_color(1);
    con.set_cursor_shape(1);

    const std::string name = enter_field(ctx, {kLongestName, name_char, FieldEnd::when_full});
    con.set_cursor_shape(0);
    con.set_text_color(0);

    if (!name.empty()) {
        std::string contents(ctx.text.buffer.begin(), ctx.text.buffer.begin() + ctx.text.length);
        contents += '\0';
        std::optional<std::string> path = message_file_path(name);
        // Nothing that names no drive of ours can be opened.
        FileResult written = path ? ctx.dev.files.replace_file(*path, contents) : FileResult{ENOENT};
        if (!written.ok()) {
            // A failed write or close is a disk error too, so a file that was not
            // written whole is never taken for saved.
            if (is_disk_error(written, DiskOperation::write)) {
                record_disk_error(ctx, written, DiskOperation::write);
                return {State::disk_error_recovery};
            }
            beep(ctx);
            con.goto_xy(3, 2);
            con.put_text(kOpenFailure);
            read_key(ctx);  // the whole key, so no half of it lands in the next name
            con.goto_xy(3, 2);
            con.put_text(std::string(kOpenFailure.size(), ' '));
            return {State::message_name_entry};
        }
        ctx.text.unsaved = false;
    }
    set_message_box_window(con);
    con.restore_rect(5, 20, 77, 23, ctx.memory.actions.name_box_save);
    ctx.memory.actions.name_box_open = false;
    return {State::message_actions};
}

}  // namespace pisko
