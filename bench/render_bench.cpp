// What the renderer costs: a whole first frame of the desktop with a box on
// it, a frame in which one cell changed, and a frame with no change (what an
// idle program pays each time it wakes). Time per frame; the bytes sent per
// frame as the counter.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/terminal/screen_renderer.h"
#include "ui/console.h"
#include "ui/desktop.h"

namespace {

using namespace pisko;

// The desktop with the menu bar, a framed box with its shadow and a status line.
Console desktop() {
    Console con;
    con.set_back_color(7);
    paint_background(con);
    con.goto_xy(2, 1);
    con.set_text_color(4);
    con.put_text(" I");
    con.set_text_color(0);
    con.put_text("nfo   Parametri signala  Datoteke  Abeceda  Quiz!!!  Uvod i povijest   Kraj");
    con.set_window(5, 3, 75, 22);
    draw_frame(con, 70, 20);
    con.goto_xy(4, 2);
    con.put_text("A . _                   M _ _                   Y _ . _ _");
    draw_shadow(con, 5, 75, 3, 22);
    write_status(con, " [\xFE] Lista Morseovog koda");
    return con;
}

RenderOptions options_of(const benchmark::State& state) {
    return RenderOptions{state.range(0) != 0, state.range(1) != 0};
}

void label(benchmark::State& state) {
    state.SetLabel(std::string(state.range(0) ? "utf8" : "ascii") + (state.range(1) ? " truecolor" : " 16 colours"));
}

void BM_FirstFrame(benchmark::State& state) {
    const Console con = desktop();
    const ScreenView view{con.grid};
    std::string out;
    double bytes = 0;
    for (auto _ : state) {
        ScreenRenderer renderer(options_of(state));
        out.clear();
        renderer.render(view, out);
        benchmark::DoNotOptimize(out.data());
        bytes += static_cast<double>(out.size());
    }
    state.counters["bytes"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
    label(state);
}
BENCHMARK(BM_FirstFrame)->Args({1, 0})->Args({1, 1})->Args({0, 0});

void BM_OneCellChanged(benchmark::State& state) {
    Console con = desktop();
    ScreenRenderer renderer(options_of(state));
    std::string out;
    renderer.render(ScreenView{con.grid}, out);
    double bytes = 0;
    bool marked = false;
    for (auto _ : state) {
        // The chart's marker drawn and erased in turn.
        marked = !marked;
        con.grid.at(9, 4).ch = marked ? '\x10' : ' ';
        out.clear();
        renderer.render(ScreenView{con.grid}, out);
        benchmark::DoNotOptimize(out.data());
        bytes += static_cast<double>(out.size());
    }
    state.counters["bytes"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
    label(state);
}
BENCHMARK(BM_OneCellChanged)->Args({1, 0})->Args({1, 1})->Args({0, 0});

void BM_NothingChanged(benchmark::State& state) {
    const Console con = desktop();
    ScreenRenderer renderer(options_of(state));
    std::string out;
    renderer.render(ScreenView{con.grid}, out);
    for (auto _ : state) {
        out.clear();
        renderer.render(ScreenView{con.grid}, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
    label(state);
}
BENCHMARK(BM_NothingChanged)->Args({1, 0});

}  // namespace
