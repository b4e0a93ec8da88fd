#include "platform/web/web_screen.h"

#include <string>

#include "platform/web/web_js.h"

namespace pisko {

bool WebScreen::open() {
    open_ = true;
    renderer_.invalidate();
    return true;
}

void WebScreen::leave(std::string_view farewell, int status) {
    if (!open_) return;
    open_ = false;
    pisko_js_leave(std::string(farewell).c_str(), status);
}

void WebScreen::present(const ScreenView& view) {
    if (!open_) return;
    const PixelRect r = renderer_.render(view);
    if (!r.empty()) pisko_js_draw(renderer_.pixels().data(), r.x, r.y, r.w, r.h);
    // The program's own pointer is drawn in the screen, as the mouse driver
    // drew it; the browser's arrow would be a second one.
    if (pointer_shown_ != view.pointer_visible) pisko_js_pointer_shown(view.pointer_visible);
    pointer_shown_ = view.pointer_visible;
}

void WebScreen::bell() { pisko_js_bell(); }

}  // namespace pisko
