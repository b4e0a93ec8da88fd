// What the window face costs to draw: a whole frame of 640 x 400 pixels, a
// frame in which one cell changed, and the same two brought to SDL's window
// (the changed part blitted to the window's surface) under whichever video driver is set
// (SDL_VIDEODRIVER=offscreen without a display).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/text_mode/frame_renderer.h"
#include "platform/window/font_files.h"
#include "platform/window/sdl_window.h"

namespace {

using namespace pisko;

GlyphSource shipped_glyphs() {
    std::string error;
    return GlyphSource(load_first_font(default_font_paths(), error), load_first_font(default_fallback_font_paths(), error));
}

// Every cell a different character and colour pair: nothing drawn twice alike.
CellGrid busy_grid() {
    CellGrid grid;
    for (std::size_t i = 0; i < grid.cells.size(); ++i)
        grid.cells[i] = {static_cast<std::uint8_t>(i * 7 + 32), static_cast<std::uint8_t>(i % 128)};
    return grid;
}

void BM_WindowFullFrame(benchmark::State& state) {
    FrameRenderer renderer(shipped_glyphs());
    CellGrid grid = busy_grid();
    for (auto _ : state) {
        renderer.invalidate();
        benchmark::DoNotOptimize(renderer.render(ScreenView{grid}));
    }
}
BENCHMARK(BM_WindowFullFrame);

void BM_WindowOneChangedCell(benchmark::State& state) {
    FrameRenderer renderer(shipped_glyphs());
    CellGrid grid = busy_grid();
    renderer.render(ScreenView{grid});
    std::uint8_t ch = 0;
    for (auto _ : state) {
        grid.at(40, 12).ch = ++ch;
        benchmark::DoNotOptimize(renderer.render(ScreenView{grid}));
    }
}
BENCHMARK(BM_WindowOneChangedCell);

// The same through SDL: the changed part blitted to the window's surface and shown.
void BM_WindowPresented(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // a display, if one is set, is kept
    std::string error;
    auto window = SdlWindow::start(shipped_glyphs(), WindowOptions{}, error);
    if (!window || !window->open()) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    CellGrid grid = busy_grid();
    window->present(ScreenView{grid});
    const bool whole = state.range(0) != 0;
    std::uint8_t ch = 0;
    for (auto _ : state) {
        if (whole)
            for (Cell& c : grid.cells) c.attr ^= 0x01;
        else
            grid.at(40, 12).ch = ++ch;
        window->present(ScreenView{grid});
    }
    state.SetLabel(whole ? "full frame" : "one changed cell");
}
BENCHMARK(BM_WindowPresented)->Arg(1)->Arg(0);

}  // namespace
