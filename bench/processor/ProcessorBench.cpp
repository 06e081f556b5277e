// processBlock of a whole instance on the synthesised guitar phrase.
//
// Every callback is timed by hand (steady clock around processBlock only; feeding the next
// stretch of the phrase stays outside). Counters: ns_per_sample = processing time per
// channel-sample; realtime = block duration / processing time; median, p99 and worst callback;
// clock_ghz = the core clock during the run, cycles_per_sample = ns_per_sample at that clock.
// The switch benchmarks time the callback that applies a circuit or HQ switch against an
// ordinary callback of the same instance right after it. Medians are the figures to read: in a
// virtual machine, timer interrupts land in about one callback in a hundred.

#include "engine/BrasswickAudioProcessor.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"
#include "support/dsp/CircuitChannels.h"
#include "tools/signal/TestPhrase.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct Instance
{
    Instance (double sampleRate, int blockSize, int numChannels)
        : processor (sampleRate, blockSize, numChannels), rate (sampleRate), block (blockSize), channels (numChannels)
    {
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

    PreparedProcessor processor;
    double rate;
    int block;
    int channels;
    std::vector<std::vector<float>> phrase;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    int position = 0;
};

// The core clock the machine gives right now, in GHz, from a chain of dependent integer
// additions (one per cycle). The host of a virtual machine moves it by tens of percent from
// minute to minute, so every timing benchmark reports it next to its figures.
double measureClockGHz()
{
#if defined(__x86_64__)
    constexpr long additions = 2000000;
    long x = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < additions; ++i)
        asm volatile ("add $1, %0" : "+r"(x));
    const auto end = std::chrono::steady_clock::now();
    return (double) additions / (double) std::chrono::duration_cast<std::chrono::nanoseconds> (end - start).count();
#else
    return 0.0;
#endif
}

void setClockCounters (benchmark::State& state, double clockBefore, double nsPerSample)
{
    const double clock = 0.5 * (clockBefore + measureClockGHz());
    state.counters["clock_ghz"] = clock;
    state.counters["cycles_per_sample"] = nsPerSample * clock;
}

// Times every callback; sets the counters and the per-iteration time.
template <typename BeforeEach>
void timeCallbacks (benchmark::State& state, Instance& instance, BeforeEach&& beforeEach)
{
    std::vector<double> times;
    times.reserve (1u << 20);
    double totalNs = 0.0;
    const double clockBefore = measureClockGHz();

    for (auto _ : state)
    {
        beforeEach();
        const double ns = instance.timedProcess();
        state.SetIterationTime (ns * 1.0e-9);
        totalNs += ns;
        if (times.size() < times.capacity())
            times.push_back (ns);
    }

    const double iterations = (double) state.iterations();
    const double meanNs = totalNs / iterations;
    state.counters["ns_per_sample"] = meanNs / ((double) instance.block * instance.channels);
    setClockCounters (state, clockBefore, state.counters["ns_per_sample"]);
    state.counters["realtime"] = ((double) instance.block / instance.rate) * 1.0e9 / meanNs;

    std::sort (times.begin(), times.end());
    const auto percentile = [&] (double p) { return times[(size_t) (p * (double) (times.size() - 1))]; };
    state.counters["median_ns"] = percentile (0.5);
    state.counters["p99_ns"] = percentile (0.99);
    state.counters["worst_ns"] = times.back();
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
    timeCallbacks (state, instance, [] {});
}

// args: circuit, HQ; stereo, 48 kHz, 128 samples, gate off
void everyCircuit (benchmark::State& state)
{
    Instance instance (48000.0, 128, 2);
    instance.set (circuitIndex, (float) state.range (0) / 11.0f);
    instance.set (hqIndex, (float) state.range (1));
    settle (instance);
    timeCallbacks (state, instance, [] {});
    state.SetLabel (tallowfen::circuitNames[(size_t) state.range (0)]);
}

enum class Switch
{
    none,
    circuit,
    hqOn,
    hqOff
};

// The callback that applies a switch (for HQ, the one that makes it after the fade-out), against
// an ordinary callback of the same instance eight callbacks later (same circuit, same rate), both
// timed alone. args: the switch, HQ before it.
// Stereo, 48 kHz, 128 samples.
void switchCallback (benchmark::State& state)
{
    const auto kind = (Switch) state.range (0);
    const bool hq = state.range (1) != 0;
    Instance instance (48000.0, 128, 2);
    instance.set (hqIndex, hq ? 1.0f : 0.0f);
    settle (instance);

    std::vector<double> switches, ordinary;
    switches.reserve (1u << 20);
    ordinary.reserve (1u << 20);
    int circuit = 0;
    const double clockBefore = measureClockGHz();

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

        double ns = instance.timedProcess();
        // HQ changes once the output has faded out, a callback or two later: that one is timed.
        const bool hqWanted = kind == Switch::hqOn || (kind != Switch::hqOff && hq);
        for (int more = 0; more < 16 && ProcessorTestAccess::audioPath (*instance.processor).hqActive != hqWanted; ++more)
            ns = instance.timedProcess();
        state.SetIterationTime (ns * 1.0e-9);
        for (int i = 0; i < 7; ++i)
            instance.process();
        const double ordinaryNs = instance.timedProcess();
        if (switches.size() < switches.capacity())
        {
            switches.push_back (ns);
            ordinary.push_back (ordinaryNs);
        }

        // Back to the starting rate for the next switch.
        if (kind == Switch::hqOn || kind == Switch::hqOff)
        {
            instance.set (hqIndex, hq ? 1.0f : 0.0f);
            for (int i = 0; i < 8; ++i)
                instance.process();
        }
    }

    const auto median = [] (std::vector<double>& times)
    {
        std::sort (times.begin(), times.end());
        return times[times.size() / 2];
    };
    const double worst = *std::max_element (switches.begin(), switches.end());
    state.counters["switch_median_ns"] = median (switches);
    state.counters["ordinary_median_ns"] = median (ordinary);
    state.counters["switch_over_ordinary"] = state.counters["switch_median_ns"] / state.counters["ordinary_median_ns"];
    state.counters["switch_worst_ns"] = worst;
    setClockCounters (state, clockBefore, state.counters["switch_median_ns"] / (128.0 * 2.0));
}

// The circuit models and output filter banks of both channels over 128-sample blocks at a
// circuit rate (48 kHz, or 192 kHz as in HQ): the block path against the per-sample chain it
// reproduces. args: rate, block path (1) or per-sample chain (0).
void circuitPath (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    const tallowfen::CircuitTableBank tables (rate);
    tallowfen::test::CircuitChannels circuit (tables, 0, 0.5f, 0.5f, 0.5f);
    auto& models = circuit.models;
    auto& filters = circuit.filters;

    auto path = std::make_unique<tallowfen::CircuitBlockPath>();
    const auto phrase = tallowfen::TestPhrase::render (rate, 2);
    constexpr int block = 128;
    std::vector<float> left (block), right (block);
    float* channels[2] { left.data(), right.data() };
    size_t position = 0;
    const juce::ScopedNoDenormals noDenormals;

    // Copying the next stretch of the phrase (1 kB) stays inside the timing: a pause would
    // cost more than it.
    for (auto _ : state)
    {
        if (position + block > phrase[0].size())
            position = 0;
        std::copy_n (phrase[0].begin() + (long) position, block, left.begin());
        std::copy_n (phrase[1].begin() + (long) position, block, right.begin());
        position += block;

        if (state.range (1) != 0)
            path->process (models.data(), filters.data(), channels, 2, block, 1.0f, 1.0f);
        else
            tallowfen::CircuitBlockPath::processReference (models.data(), filters.data(), channels, 2, block, 1.0f, 1.0f);
    }

    state.counters["ns_per_sample"] = benchmark::Counter (2.0 * block * 1.0e-9, benchmark::Counter::kIsIterationInvariantRate
                                                                                  | benchmark::Counter::kInvert);
}

// prepareToPlay of a new instance, timed alone (construction and destruction stay outside).
// args: rate, HQ, second instance. A first instance at a rate no one holds builds the rate's
// clipper tables (base rate and 4x); a second instance, with the first still alive, takes them
// from the cache. HQ on switches the circuit to 4x inside the same prepare.
void prepareToPlay (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    const bool hq = state.range (1) != 0;
    const bool second = state.range (2) != 0;
    const TemporaryFolder folder;
    const auto environment = isolatedEnvironment (folder.folder);

    std::unique_ptr<BrasswickAudioProcessor> first;
    if (second)
    {
        first = std::make_unique<BrasswickAudioProcessor> (environment);
        first->prepareToPlay (rate, 128);
    }

    for (auto _ : state)
    {
        auto processor = std::make_unique<BrasswickAudioProcessor> (environment);
        processor->parameter (hqIndex).setValueNotifyingHost (hq ? 1.0f : 0.0f);

        const auto start = std::chrono::steady_clock::now();
        processor->prepareToPlay (rate, 128);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime (std::chrono::duration<double> (end - start).count());

        if (ProcessorTestAccess::audioPath (*processor).hqActive != hq)
            state.SkipWithError ("HQ not applied by the prepare");
    }
}

// Both banks of a rate built the way a prepare did before the cache: one table after another.
void tableBanksOneByOne (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    for (auto _ : state)
    {
        const tallowfen::CircuitTableBank base (rate);
        const tallowfen::CircuitTableBank hq (rate * 4);
        benchmark::DoNotOptimize (base.getNumTables() + hq.getNumTables());
    }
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
        const TemporaryFolder folder;
        const auto environment = isolatedEnvironment (folder.folder);
        const double before = heapBytes();
        auto processor = std::make_unique<BrasswickAudioProcessor> (environment);
        const double constructed = heapBytes();
        processor->prepareToPlay ((double) state.range (0), (int) state.range (1));
        const double prepared = heapBytes();

        state.counters["constructed_bytes"] = constructed - before;
        state.counters["prepared_bytes"] = prepared - before;
        state.counters["prepare_adds_bytes"] = prepared - constructed;
        state.counters["processor_object_bytes"] = (double) sizeof (BrasswickAudioProcessor);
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

BENCHMARK (processBlock)->Apply (gridArguments)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (everyCircuit)->ArgsProduct ({ benchmark::CreateDenseRange (0, 11, 1), { 0, 1 } })
    ->ArgNames ({ "circuit", "hq" })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (switchCallback)
    ->Args ({ (int) Switch::none, 0 })
    ->Args ({ (int) Switch::circuit, 0 })
    ->Args ({ (int) Switch::hqOn, 0 })
    ->Args ({ (int) Switch::circuit, 1 })
    ->Args ({ (int) Switch::hqOff, 1 })
    ->ArgNames ({ "switch", "hq" })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (circuitPath)->ArgsProduct ({ { 48000, 192000 }, { 0, 1 } })->ArgNames ({ "rate", "block_path" });
BENCHMARK (prepareToPlay)
    ->ArgsProduct ({ { 48000 }, { 0, 1 }, { 0, 1 } })
    ->ArgNames ({ "rate", "hq", "second" })
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);
BENCHMARK (tableBanksOneByOne)->Arg (48000)->ArgName ("rate")->Unit (benchmark::kMillisecond);
BENCHMARK (instanceMemory)
    ->Args ({ 48000, 128 })
    ->Args ({ 48000, 2048 })
    ->Args ({ 96000, 512 })
    ->ArgNames ({ "rate", "block" })
    ->Iterations (1);

// The CPU's model name with its family and model numbers, for the record.
std::string cpuModel()
{
    std::ifstream cpuinfo ("/proc/cpuinfo");
    std::string name = "unknown", family, model;
    const auto valueOf = [] (const std::string& line) { return line.substr (line.find (':') + 2); };

    // The first processor's entry ends at the first empty line.
    for (std::string line; std::getline (cpuinfo, line) && ! line.empty();)
    {
        if (line.rfind ("model name", 0) == 0)
            name = valueOf (line);
        else if (line.rfind ("cpu family", 0) == 0)
            family = valueOf (line);
        else if (line.rfind ("model", 0) == 0)
            model = valueOf (line);
    }
    return family.empty() ? name : name + " (family " + family + ", model " + model + ")";
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    std::string command;
    for (int i = 0; i < argc; ++i)
        command += (i > 0 ? " " : "") + std::string (argv[i]);
    benchmark::AddCustomContext ("cpu_model", cpuModel());
    benchmark::AddCustomContext ("command", command);

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
