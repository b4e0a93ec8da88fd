#pragma once
#include <string>
#include <vector>

// The window face's options, read without SDL: the terminal program reads
// them too, to hand --window on.
namespace pisko {

// What the command line asks of the window face.
struct WindowRequest {
    bool wanted = false;     // --window
    int scale = 0;           // --scale N (else the largest that fits)
    std::string script;      // --keys "STEPS": a session played into the window
    std::string screenshot;  // --screenshot FILE.png: taken when the steps are done, then the end
    std::string error;       // an option that could not be read
};

// Takes the window face's options out of args, wherever they stand, so that
// the rest reads as it does without them. In pisko-window (in_window) the
// window is wanted without --window.
WindowRequest take_window_request(std::vector<std::string>& args, bool in_window = false);

}  // namespace pisko
