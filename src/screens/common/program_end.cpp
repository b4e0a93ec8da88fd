/*
 * Gives the program's ends one shared routine that leaves the screen and current directory in
 * order; throwing ProgramEnd stays with the callers.
 */
#include "screens/common/program_end.h"

namespace pisko {

void return_to_start_place(Context& ctx) { ctx.dev.files.change_to_start_dir(); }

void black_screen_at_start_place(Context& ctx) {
    Console& con = ctx.con;
    con.set_window(1, 1, 80, 25);
    con.set_back_color(0);
    con.set_text_color(7);
    con.clear_window();
    con.set_cursor_shape(2);
    return_to_start_place(ctx);
}

}  // namespace pisko
