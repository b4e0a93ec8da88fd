#pragma once
#include <string>

#include "screens/common/context.h"

namespace pisko {

// Ends the program: thrown from where the end is decided and caught in main,
// so the terminal is always given back and tests can run a session to its end.
struct ProgramEnd {
    int status = 0;
    // Text the user must still read after the terminal is given back.
    std::string farewell;
};

// Makes the start directory current again, as every end of the program does.
void return_to_start_place(Context& ctx);

// How every orderly end leaves things: the whole screen black with light grey
// text, the normal cursor, the start directory current.
void black_screen_at_start_place(Context& ctx);

}  // namespace pisko
