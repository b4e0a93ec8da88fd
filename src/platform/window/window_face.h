#pragma once
#include <memory>
#include <string>
#include <vector>

#include "devices/text_output.h"
#include "platform/window/sdl_window.h"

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
// the rest reads as it does without them.
WindowRequest take_window_request(std::vector<std::string>& args);

// The window face ready to open: fonts read and SDL started. nullptr when it
// cannot be, with one line on err saying why.
std::unique_ptr<SdlWindow> make_window(const WindowRequest& request, TextOutput& err);

}  // namespace pisko
