/*
 * Draws the message box from the outside in, each frame inside the window set just before it.
 */
#include "screens/messages/message_box.h"

#include "ui/desktop.h"

namespace pisko {

void set_message_box_window(Console& con) { con.set_window(5, 3, 75, 17); }

void draw_message_box(Console& con, bool with_hint) {
    set_message_box_window(con);
    draw_frame(con, 70, 15);
    if (with_hint) {
        // Screen row 15, columns 23-55: the row where the buttons appear later.
        con.goto_xy(19, 13);
        con.put_text("<Enter> za kraj unosenja poruke!!");
    }
    draw_shadow(con, 5, 75, 3, 17);
    con.set_window(7, 4, 73, 14);
    draw_frame(con, 66, 11);
    con.set_window(9, 5, 71, 13);
}

}  // namespace pisko
