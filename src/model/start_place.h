#pragma once
#include <string>

namespace pisko {

// Where the program was started; every orderly end goes back there.
struct StartPlace {
    std::string dir;     // without the leading "/", empty at the root
    bool named = true;   // false when the directory had no name (deleted)
    std::string path() const { return "/" + dir; }
};

}  // namespace pisko
