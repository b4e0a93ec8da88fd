#include "app/disk_errors.h"

#include "app/parameter_file.h"
#include "app/program_end.h"

namespace pisko {

Move disk_error_recovery(Context& ctx) {
    Console& con = ctx.con;
    const std::string& text = ctx.memory.disk_error_text;
    switch (ctx.disk_error_context) {
        case 1:
            // The parameter file was being written: the program cannot go on.
            mouse_reset(ctx);
            config_error_screen(ctx);
        case 2: {
            // A drive was being read in the browser: the text stands at the drive letter.
            con.goto_xy(21, 4);
            con.put_text(text);
            beep(ctx);
            wait_for_key(ctx);
            // A save that met the error is abandoned: its file-name box goes, so no
            // piece of it stays below the browser.
            if (ctx.memory.actions.name_box_open) {
                con.restore_rect(5, 20, 77, 23, ctx.memory.actions.name_box_save);
                ctx.memory.actions.name_box_open = false;
            }
            // Drive C:, the one file tree, is already current; the browser is drawn again.
            con.set_text_color(0);
            return {State::show_directory_screen};
        }
        default: {
            // A message was being saved: the text goes on the file-name row, then the name is asked again.
            const std::string blanks(66, ' ');
            con.goto_xy(3, 2);
            con.put_text(blanks);
            con.goto_xy(27, 2);
            con.put_text(text);
            beep(ctx);
            wait_for_key(ctx);
            con.goto_xy(3, 2);
            con.put_text(blanks);
            return {State::message_name_entry};
        }
    }
}

void config_error_screen(Context& ctx) {
    Console& con = ctx.con;
    beep(ctx);
    black_screen_at_start_place(ctx);
    con.set_cursor_shape(0);
    show_parameter_file_error(ctx);
    black_screen_at_start_place(ctx);
    throw ProgramEnd{1, {}};
}

}  // namespace pisko
