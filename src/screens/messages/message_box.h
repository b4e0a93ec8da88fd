#pragma once
#include "ui/console.h"

namespace pisko {

// The message box: outer box with shadow, inner frame, and the 63 x 9 text
// area left as the active window with the cursor at its start.
void draw_message_box(Console& con, bool with_hint);

// The outer box (columns 5-75, rows 3-17), the window the message buttons work in.
void set_message_box_window(Console& con);

}  // namespace pisko
