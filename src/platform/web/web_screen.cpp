#include "platform/web/web_screen.h"

#include <string>

#include "base/cp437.h"
#include "base/utf8.h"
#include "platform/web/web_js.h"

namespace pisko {

namespace {
// A row's text as the screen shows it: code page 437 as Unicode, in UTF-8.
std::string row_text(const CellGrid& grid, int row) {
    std::string text;
    for (int col = 1; col <= kScreenCols; ++col) append_utf8(cp437_to_unicode(grid.at(col, row).ch), text);
    return text;
}
}  // namespace

bool WebScreen::open() {
    open_ = true;
    renderer_.invalidate();
    rows_told_.fill("\n");  // no row's text: every row is told
    return true;
}

void WebScreen::close(std::string_view farewell, bool failed) {
    if (!open_) return;
    open_ = false;
    pisko_js_leave(std::string(farewell).c_str(), failed ? 1 : 0);
}

void WebScreen::present(const ScreenView& view) {
    if (!open_) return;
    tell_rows(view.grid);
    const PixelRect r = renderer_.render(view);
    if (!r.empty()) {
        to_canvas_bytes(r);
        pisko_js_draw(canvas_bytes_.data(), r.x, r.y, r.w, r.h);
    }
    // The program's own pointer is drawn in the screen, as the mouse driver
    // drew it; the browser's arrow would be a second one.
    if (pointer_shown_ != view.pointer_visible) pisko_js_pointer_shown(view.pointer_visible);
    pointer_shown_ = view.pointer_visible;
}

void WebScreen::tell_rows(const CellGrid& grid) {
    for (int row = 1; row <= kScreenRows; ++row) {
        std::string text = row_text(grid, row);
        std::string& told = rows_told_[static_cast<std::size_t>(row - 1)];
        if (text == told) continue;
        told = std::move(text);
        pisko_js_row(row, told.c_str());
    }
}

void WebScreen::to_canvas_bytes(const PixelRect& r) {
    const std::vector<std::uint32_t>& frame = renderer_.pixels();
    canvas_bytes_.resize(frame.size());
    for (int y = r.y; y < r.y + r.h; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * kFrameWidth;
        for (std::size_t i = row + static_cast<std::size_t>(r.x); i < row + static_cast<std::size_t>(r.x + r.w); ++i) {
            const std::uint32_t v = frame[i];  // 0xRRGGBB
            // Little-endian words whose bytes are R, G, B, A.
            canvas_bytes_[i] = 0xFF000000U | (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
        }
    }
}

void WebScreen::bell() { pisko_js_bell(); }

}  // namespace pisko
