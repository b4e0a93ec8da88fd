// How fast the tone synth renders: samples per second (items_per_second),
// and what a wait of 10, 100 or 300 ms costs to render (Time), computed or
// reused.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/synth/tone_synth.h"

namespace {

using pisko::ToneSynth;

// A steady stream of dots: every wait renders a tone or a gap with its ramps,
// or (second argument 1) copies what the same wait rendered before, as the
// WAV export does.
void BM_RenderDots(benchmark::State& state) {
    const auto unit_ms = static_cast<std::uint32_t>(state.range(0));
    const bool reusing = state.range(1) != 0;
    auto advance = [reusing](ToneSynth& s, std::uint32_t ms, std::vector<std::int16_t>& out) {
        if (reusing)
            s.advance_ms_reusing(ms, out);
        else
            s.advance_ms(ms, out);
    };
    ToneSynth synth;
    std::vector<std::int16_t> out;
    std::int64_t samples = 0;
    for (auto _ : state) {
        out.clear();
        synth.tone_on(800);
        advance(synth, unit_ms, out);
        synth.tone_off();
        advance(synth, unit_ms, out);
        benchmark::DoNotOptimize(out.data());
        samples += static_cast<std::int64_t>(out.size());
    }
    state.SetItemsProcessed(samples);  // items: samples
    state.SetLabel("an iteration is two waits");
}
BENCHMARK(BM_RenderDots)->ArgsProduct({{10, 100, 300}, {0, 1}});

// Silence between characters and words: the cheap path.
void BM_RenderSilence(benchmark::State& state) {
    ToneSynth synth;
    std::vector<std::int16_t> out;
    for (auto _ : state) {
        out.clear();
        synth.advance_ms(100, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 4800);
    state.SetLabel("an iteration is one wait");
}
BENCHMARK(BM_RenderSilence);

}  // namespace
