#include "screens/disk_errors/disk_errors.h"

namespace pisko {

// pisko.cfg's own write answers its disk errors where it fails
// (save_parameters): no recovery state follows it, so only a drive read in
// the browser and a message's save come here.
Move disk_error_recovery(Context& ctx) {
    Console& con = ctx.con;
    const std::string& text = ctx.memory.disk_error_text;
    if (ctx.disk_error_context == DiskErrorContext::browser_drive) {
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

}  // namespace pisko
