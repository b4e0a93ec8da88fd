#pragma once
#include <string>

namespace pisko::e2e {

// Asks the window to close as a window manager does for its close button: a
// WM_PROTOCOLS client message carrying WM_DELETE_WINDOW. False when the
// display cannot be reached.
bool send_close_request(const std::string& display, unsigned long window);

}  // namespace pisko::e2e
