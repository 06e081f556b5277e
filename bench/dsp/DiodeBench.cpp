#include "engine/dsp/DiodeClipper.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using namespace tallowfen;

constexpr int blockSize = 512;

void DiodeClipperProcess (benchmark::State& state)
{
    const auto table = buildClipperTable (diodeSets::D1, diodeSets::D1, 48000.0);
    DiodeClipper clipper;
    clipper.prepare (48000.0);
    clipper.setTable (&table);

    // Swings past the clamp at both ends.
    std::vector<float> input (blockSize), output (blockSize);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 6.0f * std::sin (0.05f * static_cast<float> (i));

    for (auto _ : state)
    {
        for (size_t i = 0; i < input.size(); ++i)
            output[i] = clipper.process (input[i]);
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (DiodeClipperProcess);

// One clipper table: two model tables and their combination. Range 0: D1 / D1 at 48 kHz.
// Range 1: D2 / D2 at 44.1 kHz, where about 80 entries per model need the bracketed search.
void DiodeBuildClipperTable (benchmark::State& state)
{
    const bool worstCase = state.range (0) == 1;
    const auto& set = worstCase ? diodeSets::D2 : diodeSets::D1;
    const double rate = worstCase ? 44100.0 : 48000.0;

    for (auto _ : state)
        benchmark::DoNotOptimize (buildClipperTable (set, set, rate));

    state.SetItemsProcessed (state.iterations());
    state.SetLabel (worstCase ? "D2/D2 44.1 kHz" : "D1/D1 48 kHz");
}
BENCHMARK (DiodeBuildClipperTable)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

void DiodeSeriesEquivalent (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (seriesEquivalent (diodeSets::D5, diodeSets::D2));

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (DiodeSeriesEquivalent);

void DiodeQuadSeriesEquivalent (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (quadSeriesEquivalent (diodeSets::D1));

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (DiodeQuadSeriesEquivalent);

} // namespace
