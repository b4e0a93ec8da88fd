#include "screens/disk_errors/disk_errors.h"

namespace pisko {

namespace {

// The text at the drive letter's place in the browser box, the bell, a key.
void show_in_browser(Context& ctx) {
    Console& con = ctx.con;
    con.goto_xy(21, 4);
    con.put_text(ctx.memory.disk_error_text);
    beep(ctx);
    wait_for_key(ctx);
    // A save that met the error is abandoned: its file-name box goes, so no
    // piece of it stays below the browser.
    if (ctx.memory.actions.name_box_open) {
        con.restore_rect(5, 20, 77, 23, ctx.memory.actions.name_box_save);
        ctx.memory.actions.name_box_open = false;
    }
    con.set_text_color(0);
}

// A directory that cannot be read is left for the start directory, which
// the browser then lists; when that is the one that failed, or it cannot be
// entered, the browser closes, so the error is shown once and never traps
// the user in a browser that cannot be drawn.
Move leave_unreadable_directory(Context& ctx) {
    FileSystem& files = ctx.dev.files;
    const std::string failed = files.current_dir();
    if (files.change_to_start_dir().ok() && (failed.empty() || files.current_dir() != failed))
        return {State::show_directory_screen};
    return {State::leave_file_browser};
}

}  // namespace

// pisko.cfg's own write answers its disk errors where it fails
// (save_parameters): no recovery state follows it.
Move disk_error_recovery(Context& ctx) {
    Console& con = ctx.con;
    const std::string& text = ctx.memory.disk_error_text;
    switch (ctx.memory.disk_error_where) {
        case DiskErrorWhere::listing:
            show_in_browser(ctx);
            return leave_unreadable_directory(ctx);
        case DiskErrorWhere::loading:
            // Back to choosing the file to load, in the directory that could be listed.
            show_in_browser(ctx);
            return {State::show_directory_screen};
        case DiskErrorWhere::saving:
            break;
    }
    if (ctx.disk_error_context == DiskErrorContext::browser_drive) {
        // A save after a drive was chosen in the browser goes back to the browser for drive C:,
        // the one file tree, which is always current.
        show_in_browser(ctx);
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
