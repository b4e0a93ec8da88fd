#pragma once
#include <memory>
#include <string>
#include <vector>

#include "devices/text_output.h"
#include "platform/window/sdl_window.h"
#include "platform/window/window_request.h"

namespace pisko {

// The window face ready to open: fonts read and SDL started; out is where
// its farewell goes. nullptr when it cannot be, with one line on err saying why.
std::unique_ptr<SdlWindow> make_window(const WindowRequest& request, TextOutput& out, TextOutput& err);

}  // namespace pisko
