// The VST3 bundle driven through the format's interfaces in the orders real hosts use.

#include "Vst3TestHost.h"

#include "ScratchHome.h"

#include "tests/support/ValuesOutOfRange.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

namespace
{
using vst3host::Instance;
using vst3host::Module;
using vst3host::ParamID;

constexpr double rate = 48000.0;
constexpr int block = 256;
// Normalised values as a host stores them in single precision.
constexpr double tolerance = 1.0e-6;


class Vst3HostOrder : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        useScratchHome ("vst3-host-home");
        module = std::make_unique<Module> (TALLOWFEN_VST3_BUNDLE);
    }

    static void TearDownTestSuite() { module.reset(); }

    void SetUp() override { ASSERT_EQ (module->error(), ""); }

    static std::unique_ptr<Instance> makeInstance()
    {
        auto instance = std::make_unique<Instance> (*module);
        EXPECT_TRUE (instance->ok()) << instance->error();
        return instance;
    }

    // The latency a new instance reports with `state` restored before its first prepare, where
    // the state's values are taken over.
    static Steinberg::uint32 latencyOfRestored (const std::vector<char>& state)
    {
        auto reference = makeInstance();
        EXPECT_TRUE (reference->setState (state));
        reference->prepare (rate, block);
        return reference->latencySamples();
    }

    static ParamID idOf (const Instance& instance, const std::string& title)
    {
        const auto found = instance.parameters().find (title);
        EXPECT_NE (found, instance.parameters().end()) << title;
        return found == instance.parameters().end() ? 0 : found->second;
    }

    static std::string titleOf (const Instance& instance, ParamID id)
    {
        for (const auto& [title, candidate] : instance.parameters())
            if (candidate == id)
                return title;
        return std::to_string (id);
    }

    // Every reported change must carry the value the parameter holds.
    static void expectOutputsMatch (const Instance& instance, const std::map<ParamID, double>& expected)
    {
        for (const auto& [id, value] : instance.outputs)
        {
            if (const auto found = expected.find (id); found != expected.end())
            {
                EXPECT_NEAR (value, found->second, tolerance) << "output change of " << titleOf (instance, id);
            }
        }
        for (const auto& [id, value] : instance.handler.edits)
        {
            if (const auto found = expected.find (id); found != expected.end())
            {
                EXPECT_NEAR (value, found->second, tolerance) << "edit of " << titleOf (instance, id);
            }
        }
    }

    static void expectValues (const Instance& instance, const std::map<ParamID, double>& expected)
    {
        for (const auto& [id, value] : expected)
            EXPECT_NEAR (instance.controllerValue (id), value, tolerance) << titleOf (instance, id);
    }

    static inline std::unique_ptr<Module> module;
};

// Non-default values for every parameter, HQ included.
const std::map<std::string, double> userValues {
    { "HQ", 1.0 },           { "Power", 0.0 },        { "Level", 0.25 },        { "Tone", 0.75 },
    { "Dist", 0.875 },       { "Input Gain", 0.625 }, { "Output Gain", 0.375 }, { "Mix", 0.5 },
    { "Noise Gate", 0.125 }, { "Circuit Type", 0.5 }, { "To Amp", 1.0 },
};

TEST_F (Vst3HostOrder, StateRestoredAfterPrepareHoldsThroughBlocksAndSaves)
{
    std::vector<char> saved;
    std::map<ParamID, double> expected;
    {
        auto first = makeInstance();
        first->prepare (rate, block);
        first->setProcessing (true);
        first->process (2);
        for (const auto& [title, value] : userValues)
        {
            expected[idOf (*first, title)] = value;
            first->hostSets (idOf (*first, title), value);
        }
        first->process (4);
        expectValues (*first, expected);
        saved = first->getState();
    }
    ASSERT_FALSE (saved.empty());

    // A session reopened: the host prepares, then restores, then runs.
    auto reopened = makeInstance();
    reopened->prepare (rate, block);
    ASSERT_TRUE (reopened->setState (saved));
    reopened->setProcessing (true);
    reopened->process (40);

    expectValues (*reopened, expected);
    expectOutputsMatch (*reopened, expected);
    EXPECT_EQ (reopened->getState(), saved);

    // A later prepare at another rate keeps them too.
    reopened->setProcessing (false);
    reopened->unprepare();
    reopened->prepare (2 * rate, 2 * block);
    reopened->setProcessing (true);
    reopened->process (10);

    expectValues (*reopened, expected);
    expectOutputsMatch (*reopened, expected);
    EXPECT_EQ (reopened->getState(), saved);
}

// A host reads the latency when it activates the plug-in, or when told of a change, and may
// render at once (an offline export): a restored state's latency must be there before its first
// block, whatever the order of restore and activation. Ardour prepares, restores, then activates
// again at the same rate; the LV2 reads it after the run that follows a restore.
TEST_F (Vst3HostOrder, RestoredStateReportsItsLatencyBeforeTheFirstBlock)
{
    std::vector<char> hqOn, hqOff;
    {
        auto source = makeInstance();
        source->prepare (rate, block);
        source->setProcessing (true);
        const auto hq = idOf (*source, "HQ");
        source->hostSets (idOf (*source, "Dist"), 0.875);
        source->hostSets (hq, 1.0);
        source->process (4);
        hqOn = source->getState();
        source->hostSets (hq, 0.0);
        source->process (4);
        hqOff = source->getState();
    }
    ASSERT_FALSE (hqOn.empty());
    ASSERT_NE (hqOn, hqOff);

    const auto hqLatency = latencyOfRestored (hqOn);
    ASSERT_GT (hqLatency, 0u) << "HQ on reports no latency: the cases below would prove nothing";

    enum class Step
    {
        restoreHqOn,
        restoreHqOff,
        prepare,
        unprepare,
        run
    };
    struct Case
    {
        const char* order;
        std::vector<Step> steps;
        Steinberg::uint32 expected;
    };
    const Case cases[] = {
        { "restored, then prepared", { Step::restoreHqOn, Step::prepare }, hqLatency },
        { "prepared, then restored", { Step::prepare, Step::restoreHqOn }, hqLatency },
        { "prepared, restored, activated again",
          { Step::prepare, Step::restoreHqOn, Step::unprepare, Step::prepare },
          hqLatency },
        { "prepared, run, then restored", { Step::prepare, Step::run, Step::restoreHqOn }, hqLatency },
        { "restored to HQ off while running with it on",
          { Step::prepare, Step::restoreHqOn, Step::run, Step::restoreHqOff },
          0u },
        { "restored to HQ off, activated again",
          { Step::prepare, Step::restoreHqOn, Step::run, Step::unprepare, Step::restoreHqOff, Step::prepare },
          0u },
    };

    for (const auto& c : cases)
    {
        auto instance = makeInstance();
        bool processing = false;
        for (const auto step : c.steps)
        {
            switch (step)
            {
                case Step::restoreHqOn:
                    ASSERT_TRUE (instance->setState (hqOn)) << c.order;
                    break;
                case Step::restoreHqOff:
                    ASSERT_TRUE (instance->setState (hqOff)) << c.order;
                    break;
                case Step::prepare:
                    instance->prepare (rate, block);
                    break;
                case Step::unprepare:
                    instance->setProcessing (false);
                    processing = false;
                    instance->unprepare();
                    break;
                case Step::run:
                    if (! processing)
                        instance->setProcessing (true);
                    processing = true;
                    instance->process (4);
                    break;
            }
        }
        EXPECT_EQ (instance->latencySamples(), c.expected) << c.order;

        // The blocks that follow work with the latency reported.
        if (! processing)
            instance->setProcessing (true);
        instance->process (4);
        EXPECT_EQ (instance->latencySamples(), c.expected) << c.order << ", after four blocks";
    }
}

// The host compensates the latency it was last told, bypassed or not (the framework's bypass
// parameter, which Ardour's bypass and a reopened session set): the bypassed output must be the
// input delayed by exactly that, whatever the order of prepare, restore, bypass and HQ switch.
TEST_F (Vst3HostOrder, BypassDelaysByTheLatencyTheHostWasTold)
{
    // The framework's VST3 state carries its bypass: a state saved bypassed restores bypassed.
    std::vector<char> hqOn, hqOff, hqOnBypassed, hqOffBypassed;
    {
        auto source = makeInstance();
        ASSERT_TRUE (source->hasBypassParameter());
        source->prepare (rate, block);
        source->setProcessing (true);
        const auto hq = idOf (*source, "HQ");
        source->hostSets (hq, 1.0);
        source->process (4);
        hqOn = source->getState();
        source->hostBypasses (true);
        source->process (4);
        hqOnBypassed = source->getState();
        source->hostSets (hq, 0.0);
        source->process (4);
        hqOffBypassed = source->getState();
        source->hostBypasses (false);
        source->process (4);
        hqOff = source->getState();
    }
    ASSERT_NE (hqOn, hqOnBypassed) << "the bypass is not part of the state: the reopened-bypassed case proves nothing";

    const auto hqLatency = latencyOfRestored (hqOn);
    ASSERT_GT (hqLatency, 0u) << "HQ on reports no latency: the cases below would prove nothing";

    enum class Step
    {
        prepare,
        restoreHqOn,
        restoreHqOff,
        restoreHqOnBypassed,
        restoreHqOffBypassed,
        switchHqOn,
        switchHqOff,
        bypass,
        unbypass,
        run,
        settle // long enough for a latency the audio thread noted to reach the host
    };
    struct Case
    {
        const char* order;
        std::vector<Step> steps;
        Steinberg::uint32 expected;
    };
    using S = Step;
    const Case cases[] = {
        { "prepared, restored with HQ on, bypassed", { S::prepare, S::restoreHqOn, S::bypass }, hqLatency },
        { "restored with HQ on, prepared, bypassed", { S::restoreHqOn, S::prepare, S::bypass }, hqLatency },
        { "a session reopened bypassed: prepared, restored bypassed with HQ on",
          { S::prepare, S::restoreHqOnBypassed },
          hqLatency },
        { "prepared, restored with HQ on, run, restored with HQ off, bypassed",
          { S::prepare, S::restoreHqOn, S::run, S::restoreHqOff, S::bypass },
          0u },
        { "prepared, restored with HQ on, run, restored bypassed with HQ off",
          { S::prepare, S::restoreHqOn, S::run, S::restoreHqOffBypassed },
          0u },
        { "prepared, restored bypassed with HQ on, run, restored bypassed with HQ off",
          { S::prepare, S::restoreHqOnBypassed, S::run, S::restoreHqOffBypassed },
          0u },
        { "prepared, run, HQ switched on, run, bypassed",
          { S::prepare, S::run, S::switchHqOn, S::run, S::settle, S::bypass },
          hqLatency },
        { "prepared, run, HQ on, run, HQ off, run, bypassed",
          { S::prepare, S::run, S::switchHqOn, S::run, S::settle, S::switchHqOff, S::run, S::settle, S::bypass },
          0u },
        { "prepared, run, bypassed, HQ switched on while bypassed",
          { S::prepare, S::run, S::bypass, S::run, S::switchHqOn },
          0u },
        { "prepared, HQ on, run, bypassed, HQ switched off while bypassed",
          { S::prepare, S::switchHqOn, S::run, S::settle, S::bypass, S::run, S::switchHqOff },
          hqLatency },
        { "prepared, run, bypassed, run, restored bypassed with HQ on",
          { S::prepare, S::run, S::bypass, S::run, S::restoreHqOnBypassed },
          hqLatency },
        { "bypassed, HQ on while bypassed, bypass off, run, bypassed again",
          { S::prepare, S::bypass, S::run, S::switchHqOn, S::run, S::unbypass, S::run, S::settle, S::bypass },
          hqLatency },
    };

    // No period, no repeat: any other delay shows.
    const auto signal = [] (long n) { return (float) ((n * 7919 + 13) % 2003 - 1001) / 4096.0f; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.order);
        auto instance = makeInstance();
        instance->feed (signal);
        const auto hq = idOf (*instance, "HQ");
        bool processing = false;
        const auto run = [&] (int blocks)
        {
            if (! processing)
                instance->setProcessing (true);
            processing = true;
            instance->process (blocks);
        };

        for (const auto step : c.steps)
        {
            switch (step)
            {
                case S::prepare:
                    instance->prepare (rate, block);
                    break;
                case S::restoreHqOn:
                    ASSERT_TRUE (instance->setState (hqOn));
                    break;
                case S::restoreHqOff:
                    ASSERT_TRUE (instance->setState (hqOff));
                    break;
                case S::restoreHqOnBypassed:
                    ASSERT_TRUE (instance->setState (hqOnBypassed));
                    break;
                case S::restoreHqOffBypassed:
                    ASSERT_TRUE (instance->setState (hqOffBypassed));
                    break;
                case S::switchHqOn:
                    instance->hostSets (hq, 1.0);
                    break;
                case S::switchHqOff:
                    instance->hostSets (hq, 0.0);
                    break;
                case S::bypass:
                    instance->hostBypasses (true);
                    break;
                case S::unbypass:
                    instance->hostBypasses (false);
                    break;
                case S::run:
                    run (4);
                    break;
                case S::settle:
                    std::this_thread::sleep_for (std::chrono::milliseconds (300));
                    break;
            }
        }

        const auto told = instance->latencySamples();
        EXPECT_EQ (told, c.expected) << "the case does not reach the latency it is about";

        const long start = instance->samplesProcessed();
        run (8);
        ASSERT_EQ (instance->latencySamples(), told) << "the latency changed while bypassed";

        // The output is the input moved by exactly `told`, from the first sample on: the plug-in
        // has heard every sample since the prepare, bypassed or not (before it, silence). The
        // samples are copied, not computed.
        const auto& out = instance->rendered();
        ASSERT_EQ (out.size(), 2u);
        const auto heard = [&] (long n) { return n < 0 ? 0.0f : signal (n); };
        int mismatches = 0;
        for (size_t ch = 0; ch < out.size(); ++ch)
            for (size_t i = 0; i < out[ch].size(); ++i)
                if (out[ch][i] != heard (start + (long) i - (long) told) && mismatches++ == 0)
                    ADD_FAILURE() << "channel " << ch << ", sample " << i << ": " << out[ch][i] << " where the input "
                                  << told << " samples earlier was " << heard (start + (long) i - (long) told);
        EXPECT_EQ (mismatches, 0);
    }
}

// A VST3 host takes an edit as the user's: it marks the session modified and, armed, writes
// automation. Neither an insert nor a session reopened may send one.
TEST_F (Vst3HostOrder, InsertAndRestoreSendTheHostNoEdit)
{
    std::vector<char> saved;
    {
        auto first = makeInstance();
        first->prepare (rate, block);
        first->setProcessing (true);
        first->process (4);
        EXPECT_TRUE (first->handler.edits.empty()) << "edits on insert: " << first->handler.edits.size();
        for (const auto& [title, value] : userValues)
            first->hostSets (idOf (*first, title), value);
        first->process (2);
        saved = first->getState();
    }

    for (const bool prepareFirst : { true, false })
    {
        SCOPED_TRACE (prepareFirst ? "restored after prepare" : "restored before prepare");
        auto reopened = makeInstance();
        if (prepareFirst)
            reopened->prepare (rate, block);
        ASSERT_TRUE (reopened->setState (saved));
        if (! prepareFirst)
            reopened->prepare (rate, block);
        reopened->setProcessing (true);
        reopened->process (10);
        EXPECT_TRUE (reopened->handler.edits.empty()) << "edits on restore: " << reopened->handler.edits.size();
        EXPECT_EQ (reopened->getState(), saved);
    }
}

TEST_F (Vst3HostOrder, ValueSetRightAfterInsertHolds)
{
    auto instance = makeInstance();
    instance->prepare (rate, block);
    instance->setProcessing (true);

    const auto dist = idOf (*instance, "Dist");
    instance->hostSets (dist, 0.8);
    instance->process (40);

    EXPECT_NEAR (instance->controllerValue (dist), 0.8, tolerance);
    expectOutputsMatch (*instance, { { dist, 0.8 } });
}

// Text typed into a host's field goes through the controller's string-to-value call.
TEST_F (Vst3HostOrder, TypedTextNeverSetsWhatCannotBeSaved)
{
    struct Case
    {
        const char* parameter;
        double start;
        std::u16string text;
        double expected;
    };
    const Case cases[] = {
        { "Dist", 0.3, u"nan", 0.3 },       { "Dist", 0.3, u"-nan", 0.3 },          { "Mix", 0.3, u"NaN%", 0.3 },
        { "Input Gain", 0.3, u"inf", 0.3 }, { "Level", 0.3, u"1e4294967297", 1.0 }, { "Tone", 0.3, u"-1e4294967297", 0.0 },
        { "Dist", 0.3, u"80", 0.8 },        { "Power", 0.0, u"On", 1.0 },           { "To Amp", 1.0, u"Off", 0.0 },
    };

    auto instance = makeInstance();
    instance->prepare (rate, block);
    instance->setProcessing (true);

    for (const auto& c : cases)
    {
        const auto id = idOf (*instance, c.parameter);
        instance->hostSets (id, c.start);
        instance->process (1);
        instance->setParamFromText (id, c.text);
        instance->process (2);
        EXPECT_NEAR (instance->controllerValue (id), c.expected, tolerance)
            << c.parameter << " typed " << std::string (c.text.begin(), c.text.end());
    }

    // What it saves, a fresh instance reads back whole.
    const auto saved = instance->getState();
    auto reopened = makeInstance();
    reopened->prepare (rate, block);
    ASSERT_TRUE (reopened->setState (saved));
    reopened->setProcessing (true);
    reopened->process (2);
    EXPECT_EQ (reopened->getState(), saved);
    EXPECT_NEAR (reopened->controllerValue (idOf (*reopened, "Level")), 1.0, tolerance);
}

// The framework's controller keeps a host's setParamNormalized within 0..1 but NaN, and passes
// what a host sends with a block unchanged: the plug-in sounds and saves as with the value it
// lands on, and the host hears that value and reads it back.
TEST_F (Vst3HostOrder, ValueOutOfRangeLandsInRange)
{
    for (const auto& c : valuesoutofrange::cases())
    {
        SCOPED_TRACE (c.label());
        const auto sentBy = [] (double value, const ParameterSpec& spec)
        {
            auto instance = makeInstance();
            instance->prepare (rate, block);
            instance->setProcessing (true);
            instance->process (1);
            instance->hostSets (idOf (*instance, spec.name), value);
            instance->process (8);
            return instance;
        };
        const auto wild = sentBy (c.sent, c.spec);
        const auto landed = sentBy (c.lands, c.spec);
        const auto id = idOf (*wild, c.spec.name);

        // The same processing of the same input: the same samples, bit for bit, or the plug-in
        // used another value.
        ASSERT_EQ (wild->rendered().size(), landed->rendered().size());
        for (size_t channel = 0; channel < wild->rendered().size(); ++channel)
            EXPECT_TRUE (wild->rendered()[channel] == landed->rendered()[channel]) << "channel " << channel;
        EXPECT_EQ (wild->getState(), landed->getState());

        // What the plug-in told the host about the parameter, by an edit from its message thread
        // or with a block; it comes within one of its timer periods, five seconds allow for a
        // loaded machine.
        const auto heard = [&]
        {
            auto values = wild->handler.editsSoFar();
            values.insert (values.end(), wild->outputs.begin(), wild->outputs.end());
            std::vector<double> ofParameter;
            for (const auto& [changed, value] : values)
                if (changed == id)
                    ofParameter.push_back (value);
            return ofParameter;
        };
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while (heard().empty() && std::chrono::steady_clock::now() < giveUp)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
            wild->process (1);
        }
        EXPECT_FALSE (heard().empty()) << "the host never heard the value in use";
        for (const auto value : heard())
            EXPECT_NEAR (value, c.lands, tolerance);
        EXPECT_NEAR (wild->controllerValue (id), c.lands, tolerance);
    }
}
} // namespace

namespace
{
using Steinberg::Vst::SpeakerArrangement;
namespace Speakers = Steinberg::Vst::SpeakerArr;
constexpr SpeakerArrangement leftOnly = Steinberg::Vst::kSpeakerL;

double rmsOf (const std::vector<float>& samples)
{
    double sum = 0.0;
    for (const auto sample : samples)
        sum += (double) sample * sample;
    return samples.empty() ? 0.0 : std::sqrt (sum / (double) samples.size());
}

float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return INFINITY;
    float largest = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));
    return largest;
}

constexpr int renderBlocks = 40;

// What an instance left on the stereo buses it starts with gives for the test host's tone.
std::vector<std::vector<float>> renderedOnStereoBuses (Module& module)
{
    Instance reference (module);
    reference.prepare (rate, block);
    reference.setProcessing (true);
    reference.process (renderBlocks);
    return reference.rendered();
}

std::string arrangementName (SpeakerArrangement arrangement)
{
    switch (arrangement)
    {
        case Speakers::kMono:
            return "mono";
        case Speakers::kStereo:
            return "stereo";
        case Speakers::kStereoSurround:
            return "LsRs";
        case Speakers::kStereoCenter:
            return "LcRc";
        case leftOnly:
            return "L only";
        case Speakers::k51:
            return "5.1";
        default:
            return std::to_string (arrangement);
    }
}

struct BusRequest
{
    SpeakerArrangement input, output;

    std::string name() const { return arrangementName (input) + " in, " + arrangementName (output) + " out"; }
};

struct HeldAndAsked // the pair held, and the pair then asked for
{
    SpeakerArrangement held;
    BusRequest request;
};

// Channels of an arrangement: one bit per speaker.
int channelsOf (SpeakerArrangement arrangement)
{
    return Steinberg::Vst::SpeakerArr::getChannelCount (arrangement);
}

// An instance on the buses its host holds: asked for stereo/stereo on creation, as Ardour does,
// then for the held pair.
std::unique_ptr<Instance> instanceHolding (Module& module, const BusRequest& held)
{
    auto instance = std::make_unique<Instance> (module);
    EXPECT_TRUE (instance->ok()) << instance->error();
    EXPECT_EQ (instance->requestBuses (held.input, held.output), Steinberg::kResultTrue) << held.name();
    instance->passChannels (channelsOf (held.output));
    return instance;
}

// The buses read back are the held ones, and the host's buffers of that size sound as on an
// instance that was never asked anything else (a one-channel instance as the reference's first
// channel).
void expectHeldBusesSound (Instance& instance, const BusRequest& held, const std::vector<std::vector<float>>& stereo)
{
    EXPECT_EQ (arrangementName (instance.busArrangement (Steinberg::Vst::kInput)), arrangementName (held.input));
    EXPECT_EQ (arrangementName (instance.busArrangement (Steinberg::Vst::kOutput)), arrangementName (held.output));

    instance.prepare (rate, block);
    instance.setProcessing (true);
    instance.process (renderBlocks);

    const auto channels = static_cast<size_t> (channelsOf (held.output));
    ASSERT_EQ (instance.rendered().size(), channels);
    for (size_t channel = 0; channel < channels; ++channel)
        EXPECT_LE (largestDifference (instance.rendered()[channel], stereo[channel]), 1.0e-6f)
            << "channel " << channel << " (rms " << rmsOf (instance.rendered()[channel]) << ")";
}

void expectRefusalKeepsTheHeldBuses (Module& module, const HeldAndAsked& c, const std::vector<std::vector<float>>& stereo)
{
    SCOPED_TRACE ("holding " + arrangementName (c.held) + ", asked for " + c.request.name());
    const BusRequest held { c.held, c.held };
    auto instance = instanceHolding (module, held);
    EXPECT_EQ (instance->requestBuses (c.request.input, c.request.output), Steinberg::kResultFalse);
    expectHeldBusesSound (*instance, held, stereo);
}
} // namespace

// Buses a host asks for and then ignores: Ardour, on a mono track with strict I/O, asks for
// stereo/stereo, then for stereo in and mono out, and passes two-channel buses whatever the
// plug-in answered. A refused pair must leave the plug-in as it was, so the sound goes through.
TEST_F (Vst3HostOrder, RefusedBusRequestLeavesTheBusesAsTheHostPassesThem)
{
    const auto expected = renderedOnStereoBuses (*module);
    ASSERT_EQ (expected.size(), 2u);
    ASSERT_GT (rmsOf (expected[0]), 0.01) << "the reference is silent";

    const HeldAndAsked refused[] = {
        { Speakers::kStereo, { Speakers::kStereo, Speakers::kMono } },
        { Speakers::kStereo, { Speakers::kMono, Speakers::kStereo } },
        { Speakers::kStereo, { Speakers::k51, Speakers::k51 } },
        { Speakers::kStereo, { Speakers::kStereo, Speakers::k51 } },
        { Speakers::kMono, { Speakers::kStereo, Speakers::kMono } },
        { Speakers::kMono, { Speakers::kMono, Speakers::kStereo } },
        { Speakers::kMono, { Speakers::k51, Speakers::k51 } },
        { Speakers::kStereo, { Speakers::kStereoSurround, Speakers::kMono } },
        { Speakers::kMono, { leftOnly, Speakers::kStereoSurround } },
    };

    for (const auto& c : refused)
        expectRefusalKeepsTheHeldBuses (*module, c, expected);
}

// Every pair the wrapper's list of channel counts lets through is granted, whatever speakers it
// names: the wrapper swaps a refused pair for its own nearest one while it reports the refusal,
// so a pair of accepted counts must never be refused. The host's buffers then take the granted
// size, and a pair sounds as stereo, one channel as the stereo render's first.
TEST_F (Vst3HostOrder, AcceptedBusRequestIsGrantedAndSounds)
{
    const auto expected = renderedOnStereoBuses (*module);

    const HeldAndAsked granted[] = {
        { Speakers::kStereo, { Speakers::kMono, Speakers::kMono } },
        { Speakers::kMono, { Speakers::kStereo, Speakers::kStereo } },
        { Speakers::kMono, { Speakers::kMono, Speakers::kMono } },
        { Speakers::kStereo, { Speakers::kStereo, Speakers::kStereo } },
        { Speakers::kMono, { Speakers::kStereoSurround, Speakers::kStereoSurround } },
        { Speakers::kMono, { Speakers::kStereoCenter, Speakers::kStereo } },
        { Speakers::kMono, { Speakers::kStereo, Speakers::kStereoSurround } },
        { Speakers::kStereo, { Speakers::kMono, leftOnly } },
        { Speakers::kStereo, { leftOnly, Speakers::kMono } },
    };

    for (const auto& c : granted)
    {
        SCOPED_TRACE ("holding " + arrangementName (c.held) + ", asked for " + c.request.name());
        auto instance = instanceHolding (*module, { c.held, c.held });
        EXPECT_EQ (instance->requestBuses (c.request.input, c.request.output), Steinberg::kResultTrue);
        instance->passChannels (channelsOf (c.request.output));
        expectHeldBusesSound (*instance, c.request, expected);
    }
}

TEST_F (Vst3HostOrder, MonoBusesAskedForAreGrantedAndSound)
{
    const auto expected = renderedOnStereoBuses (*module);

    auto instance = makeInstance();
    ASSERT_EQ (instance->requestBuses (Speakers::kMono, Speakers::kMono), Steinberg::kResultTrue);
    EXPECT_EQ (instance->busArrangement (Steinberg::Vst::kInput), Speakers::kMono);
    EXPECT_EQ (instance->busArrangement (Steinberg::Vst::kOutput), Speakers::kMono);
    instance->passChannels (1);
    instance->prepare (rate, block);
    instance->setProcessing (true);
    instance->process (renderBlocks);

    ASSERT_EQ (instance->rendered().size(), 1u);
    EXPECT_GT (rmsOf (instance->rendered()[0]), 0.01);
    EXPECT_LE (largestDifference (instance->rendered()[0], expected[0]), 1.0e-6f);
}
