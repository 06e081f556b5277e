// processBlock of a whole instance on the synthesised guitar phrase.
//
// Counters: ns_per_sample = processing time per channel-sample; realtime = block duration /
// processing time. The switch benchmarks time single callbacks by hand: the callback that
// applies a circuit or HQ switch, against ordinary callbacks timed the same way.

#include "engine/BrasswickAudioProcessor.h"
#include "tools/signal/TestPhrase.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace
{
// A base folder of its own, so no run touches the real folders.
struct ScratchFolder
{
    ScratchFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("tallowfen-bench-", {}, false))
    {
        folder.createDirectory();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    ProcessorEnvironment environment() const
    {
        ProcessorEnvironment result;
        result.baseFolder = folder;
        result.newsEnabled = false;
        return result;
    }

    juce::File folder;
};

struct Instance
{
    Instance (double sampleRate, int blockSize, int numChannels)
        : rate (sampleRate), block (blockSize), channels (numChannels)
    {
        processor = std::make_unique<BrasswickAudioProcessor> (folder.environment());

        if (numChannels == 1)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::mono());
            layout.outputBuses.add (juce::AudioChannelSet::mono());
            processor->setBusesLayout (layout);
        }

        processor->prepareToPlay (sampleRate, blockSize);
        phrase = tallowfen::TestPhrase::render (sampleRate, numChannels);
        buffer.setSize (numChannels, blockSize);
    }

    void set (int index, float value) { processor->parameter (index).setValueNotifyingHost (value); }

    // Copies the next stretch of the phrase into the buffer.
    void feed()
    {
        const auto length = (int) phrase[0].size();
        if (position + block > length)
            position = 0;
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, 0, phrase[(size_t) ch].data() + position, block);
        position += block;
    }

    void process()
    {
        feed();
        processor->processBlock (buffer, midi);
    }

    // Wall-clock nanoseconds of one callback.
    double timedProcess()
    {
        feed();
        const auto start = std::chrono::steady_clock::now();
        processor->processBlock (buffer, midi);
        const auto end = std::chrono::steady_clock::now();
        return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (end - start).count();
    }

    ScratchFolder folder;
    std::unique_ptr<BrasswickAudioProcessor> processor;
    double rate;
    int block;
    int channels;
    std::vector<std::vector<float>> phrase;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    int position = 0;
};

void setCounters (benchmark::State& state, const Instance& instance)
{
    const double samples = (double) instance.block * instance.channels;
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1.0e-9, benchmark::Counter::kIsIterationInvariantRate
                                                                               | benchmark::Counter::kInvert);
    state.counters["realtime"] = benchmark::Counter ((double) instance.block / instance.rate,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

void settle (Instance& instance)
{
    for (int i = 0; i < (int) (instance.rate / instance.block); ++i) // one second
        instance.process();
}

// args: channels, rate, block, HQ, gate
void processBlock (benchmark::State& state)
{
    Instance instance ((double) state.range (1), (int) state.range (2), (int) state.range (0));
    instance.set (hqIndex, (float) state.range (3));
    instance.set (gateIndex, state.range (4) != 0 ? 0.3f : 0.0f);
    settle (instance);

    for (auto _ : state)
        instance.process();

    setCounters (state, instance);
}

// args: circuit, HQ; stereo, 48 kHz, 128 samples, gate off
void everyCircuit (benchmark::State& state)
{
    Instance instance (48000.0, 128, 2);
    instance.set (circuitIndex, (float) state.range (0) / 11.0f);
    instance.set (hqIndex, (float) state.range (1));
    settle (instance);

    for (auto _ : state)
        instance.process();

    setCounters (state, instance);
    state.SetLabel (tallowfen::circuitNames[(size_t) state.range (0)]);
}

enum class Switch
{
    none,
    circuit,
    hqOn,
    hqOff
};

// The callback that applies a switch, timed alone; ordinary callbacks run in between. args:
// the switch, HQ. Stereo, 48 kHz, 128 samples.
void switchCallback (benchmark::State& state)
{
    const auto kind = (Switch) state.range (0);
    const bool hq = state.range (1) != 0 || kind == Switch::hqOff;
    Instance instance (48000.0, 128, 2);
    instance.set (hqIndex, hq ? 1.0f : 0.0f);
    settle (instance);

    int circuit = 0;
    double worstNs = 0.0;
    double totalNs = 0.0;

    for (auto _ : state)
    {
        switch (kind)
        {
            case Switch::none: break;
            case Switch::circuit:
                circuit = (circuit + 5) % 12; // visits every circuit, every kind of clipper change
                instance.set (circuitIndex, (float) circuit / 11.0f);
                break;
            case Switch::hqOn: instance.set (hqIndex, 1.0f); break;
            case Switch::hqOff: instance.set (hqIndex, 0.0f); break;
        }

        const double ns = instance.timedProcess();
        state.SetIterationTime (ns * 1.0e-9);
        worstNs = std::max (worstNs, ns);
        totalNs += ns;

        // Back to the starting state, and a few ordinary callbacks before the next switch.
        if (kind == Switch::hqOn)
            instance.set (hqIndex, 0.0f);
        else if (kind == Switch::hqOff)
            instance.set (hqIndex, 1.0f);
        for (int i = 0; i < 8; ++i)
            instance.process();
    }

    state.counters["mean_ns"] = totalNs / (double) state.iterations();
    state.counters["worst_ns"] = worstNs;
    state.counters["realtime"] = (128.0 / 48000.0) * 1.0e9 / (totalNs / (double) state.iterations());
}

// Bytes held by the allocator for one instance: after construction, and after prepareToPlay.
void instanceMemory (benchmark::State& state)
{
    const auto heapBytes = []
    {
        const auto info = mallinfo2();
        return (double) (info.uordblks + info.hblkhd);
    };

    for (auto _ : state)
    {
        const ScratchFolder folder;
        const auto environment = folder.environment();
        const double before = heapBytes();
        auto processor = std::make_unique<BrasswickAudioProcessor> (environment);
        const double constructed = heapBytes();
        processor->prepareToPlay ((double) state.range (0), (int) state.range (1));
        const double prepared = heapBytes();

        state.counters["constructed_bytes"] = constructed - before;
        state.counters["prepared_bytes"] = prepared - before;
        state.counters["prepare_adds_bytes"] = prepared - constructed;
    }
}

void gridArguments (benchmark::internal::Benchmark* b)
{
    for (const int channels : { 2, 1 })
        for (const int rate : { 44100, 48000, 96000 })
            for (int block = 32; block <= 2048; block *= 2)
                for (const int hq : { 0, 1 })
                    for (const int gate : { 0, 1 })
                        b->Args ({ channels, rate, block, hq, gate });
    b->ArgNames ({ "ch", "rate", "block", "hq", "gate" });
}
} // namespace

BENCHMARK (processBlock)->Apply (gridArguments)->Unit (benchmark::kMicrosecond);
BENCHMARK (everyCircuit)->ArgsProduct ({ benchmark::CreateDenseRange (0, 11, 1), { 0, 1 } })
    ->ArgNames ({ "circuit", "hq" })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (switchCallback)
    ->Args ({ (int) Switch::none, 0 })
    ->Args ({ (int) Switch::circuit, 0 })
    ->Args ({ (int) Switch::hqOn, 0 })
    ->Args ({ (int) Switch::none, 1 })
    ->Args ({ (int) Switch::circuit, 1 })
    ->Args ({ (int) Switch::hqOff, 1 })
    ->ArgNames ({ "switch", "hq" })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (instanceMemory)
    ->Args ({ 48000, 128 })
    ->Args ({ 48000, 2048 })
    ->Args ({ 96000, 512 })
    ->ArgNames ({ "rate", "block" })
    ->Iterations (1);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
