#include "engine/dsp/NoiseGate.h"
#include "engine/dsp/OnePole.h"
#include "engine/dsp/OutputFilterBank.h"
#include "support/dsp/TestNoise.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

using namespace tallowfen;

namespace
{
constexpr int blockSize = 512;
constexpr double benchRate = 48000.0;

// Noise bursts with quiet gaps, so the gate opens and closes.
std::array<float, blockSize> makeInput()
{
    std::array<float, blockSize> input {};
    test::TestNoise noise (1u);

    for (int i = 0; i < blockSize; ++i)
    {
        const float level = (i / 128) % 2 == 0 ? 0.5f : 1.0e-4f;
        input[static_cast<size_t> (i)] = level * noise.next();
    }

    return input;
}

void reportPerSample (benchmark::State& state)
{
    const auto samples = static_cast<int64_t> (state.iterations()) * blockSize;
    state.SetItemsProcessed (samples);
    state.counters["time_per_sample"] = benchmark::Counter (static_cast<double> (samples),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void onePoleSection (benchmark::State& state)
{
    const auto input = makeInput();
    OnePoleSection section;
    section.rate = benchRate;
    section.setCutoff (1000.0);

    for (auto _ : state)
        for (const float x : input)
            benchmark::DoNotOptimize (section.processLowPass (x));

    reportPerSample (state);
}

void onePoleSmoother (benchmark::State& state)
{
    OnePoleSmoother smoother;
    smoother.setRate (benchRate);
    smoother.target = 0.7f;

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize (smoother.next());

        smoother.target = 0.7f - smoother.target;
    }

    reportPerSample (state);
}

void outputFilterBank (benchmark::State& state)
{
    const auto input = makeInput();
    OutputFilterBank bank;
    bank.prepare (static_cast<double> (state.range (0)));

    for (auto _ : state)
        for (const float x : input)
            benchmark::DoNotOptimize (bank.process (x));

    reportPerSample (state);
}

// The processor's gate pass: key filter and gate per sample.
void noiseGate (benchmark::State& state)
{
    const auto input = makeInput();
    NoiseGate gate;
    gate.prepare (benchRate);
    gate.threshold = noiseGateThreshold (0.5f);
    OnePoleSection keyFilter;
    prepareGateKeyFilter (keyFilter, benchRate);

    for (auto _ : state)
        for (const float x : input)
            benchmark::DoNotOptimize (gate.processSample (keyFilter.processHighPass (x), x));

    reportPerSample (state);
}
} // namespace

BENCHMARK (onePoleSection);
BENCHMARK (onePoleSmoother);
BENCHMARK (outputFilterBank)->Arg (48000)->Arg (192000);
BENCHMARK (noiseGate);
