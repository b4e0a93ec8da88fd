/*
 * Sends one ClientMessage to a window over a display connection opened and closed within the call.
 */
#include "e2e/x_close_request.h"

#include <X11/Xlib.h>

namespace pisko::e2e {

bool send_close_request(const std::string& display, unsigned long window) {
    ::Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the X server delivers the event to the client that created the
    // window.
    const bool sent = XSendEvent(d, window, False, NoEventMask, &ev) != 0;
    XCloseDisplay(d);  // flushes the request
    return sent;
}

}  // namespace pisko::e2e
