#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

#include "devices/display.h"
#include "platform/text_mode/frame_renderer.h"

namespace pisko {

// The PC text screen on the page's canvas, drawn by the same renderer as the
// window: only the cells that changed are copied to the canvas.
class WebScreen final : public Display {
public:
    explicit WebScreen(const GlyphSource& glyphs) : renderer_(glyphs) {}
    bool open() override;
    bool is_open() const override { return open_; }
    // The page shows the farewell's lines and a button to start again, and
    // after a failure the screen as the program left it.
    void close(std::string_view farewell, bool failed) override;
    void present(const ScreenView& view) override;
    void bell() override;

private:
    // Tells the page each row whose text changed, for its copy that a screen
    // reader reads.
    void tell_rows(const CellGrid& grid);
    // The changed rectangle as the canvas takes its pixels (R, G, B, A bytes),
    // so the page copies it as it is.
    void to_canvas_bytes(const PixelRect& r);

    FrameRenderer renderer_;
    std::vector<std::uint32_t> canvas_bytes_;
    std::array<std::string, kScreenRows> rows_told_;
    bool open_ = false;
    int pointer_shown_ = -1;
};

}  // namespace pisko
