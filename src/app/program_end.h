#pragma once
#include <string>

namespace pisko {

// Ends the program: thrown from where the end is decided and caught in main,
// so the terminal is always given back and tests can run a session to its end.
struct ProgramEnd {
    int status = 0;
    // Text the user must still read after the terminal is given back.
    std::string farewell;
};

}  // namespace pisko
