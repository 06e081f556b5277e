// The LV2 bundle driven through the format's interface in the order hosts use: instantiated,
// its state restored (a session reopened) or not (an insert), activated, then run. The host keeps
// no values of its own: it learns them from the patch:Set messages on the plug-in's control output.

#include "Lv2TestHost.h"
#include "ScratchHome.h"

#include "engine/ParameterTable.h"
#include "tests/support/ValuesOutOfRange.h"

#include <lv2/atom/atom.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

namespace
{
using lv2host::Bundle;
using lv2host::Instance;
using lv2host::Report;

constexpr double rate = 48000.0;
constexpr int block = 256;
// Values travel as single-precision floats, unchanged.
constexpr float tolerance = 1.0e-6f;

std::string uriOf (const char* id)
{
    return std::string (TALLOWFEN_LV2_URI) + ":" + id;
}

float normalisedDefault (const ParameterSpec& spec)
{
    return (spec.defaultValue - spec.minimum) / (spec.maximum - spec.minimum);
}


// Non-default values for every parameter, HQ included.
const std::map<std::string, float> userValues {
    { "HQ", 1.0f },      { "POWER", 0.0f }, { "LEVEL", 0.25f }, { "TONELO", 0.75f }, { "DIST", 0.875f }, { "IGAIN", 0.625f },
    { "OGAIN", 0.375f }, { "MIX", 0.5f },   { "COMP", 0.125f }, { "MODS", 0.5f },    { "OUTAMP", 1.0f },
};

class Lv2HostOrder : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        useScratchHome ("lv2-host-home");
        bundle = std::make_unique<Bundle> (TALLOWFEN_LV2_BUNDLE);
    }

    static void TearDownTestSuite() { bundle.reset(); }

    void SetUp() override { ASSERT_EQ (bundle->error(), ""); }

    std::unique_ptr<Instance> makeInstance()
    {
        auto instance = std::make_unique<Instance> (*bundle, urids, rate, block);
        EXPECT_TRUE (instance->ok());
        return instance;
    }

    // What a host learns from the reports: the last value of each parameter, by ID; and that each
    // value came as a float, the type the description's numbers and Ardour's property cache take.
    std::map<std::string, float> learned (const std::vector<Report>& reports)
    {
        std::map<std::string, float> values;
        for (const auto& report : reports)
        {
            EXPECT_EQ (report.type, urids.map (LV2_ATOM__Float)) << report.property;
            for (const auto& spec : parameterTable)
                if (report.property == uriOf (spec.id))
                    values[spec.id] = report.value;
        }
        return values;
    }

    // Every parameter reported, with the value given (IDs missing from `expected`: the default).
    void expectEveryValue (const std::map<std::string, float>& values, const std::map<std::string, float>& expected)
    {
        for (const auto& spec : parameterTable)
        {
            const auto found = values.find (spec.id);
            if (found == values.end())
            {
                ADD_FAILURE() << spec.id << " never reported";
                continue;
            }
            const auto want = expected.count (spec.id) != 0 ? expected.at (spec.id) : normalisedDefault (spec);
            EXPECT_NEAR (found->second, want, tolerance) << spec.id;
        }
    }

    // The state of an instance that the host gave every one of `values`, as a session saves it.
    lv2host::State savedWith (const std::map<std::string, float>& values, LV2_URID switchType)
    {
        auto first = makeInstance();
        first->activate();
        first->run();
        for (const auto& spec : parameterTable)
            if (const auto found = values.find (spec.id); found != values.end())
                first->hostSets (uriOf (spec.id), spec.isSwitch ? switchType : urids.map (LV2_ATOM__Float), found->second);
        first->run (2);
        return first->save();
    }

    static inline std::unique_ptr<Bundle> bundle;
    lv2host::UridMap urids;
};

TEST_F (Lv2HostOrder, InsertTellsTheHostEveryValueOnce)
{
    auto instance = makeInstance();
    instance->activate();
    const auto reports = instance->run();

    expectEveryValue (learned (reports), {});
    EXPECT_EQ (reports.size(), parameterTable.size());
    EXPECT_TRUE (instance->run (3).empty()) << "reported again with nothing changed";
}

// A session reopened restores before activating; a host that loads a saved state into a running
// plug-in (a preset of its own, a copied insert) restores between blocks.
TEST_F (Lv2HostOrder, RestoreTellsTheHostEverySavedValue)
{
    const auto saved = savedWith (userValues, urids.map (LV2_ATOM__Bool));
    ASSERT_FALSE (saved.empty());

    for (const bool running : { false, true })
    {
        SCOPED_TRACE (running ? "restored while running" : "restored before activation");
        auto instance = makeInstance();
        if (running)
        {
            instance->activate();
            instance->run();
        }
        ASSERT_EQ (instance->restore (saved), LV2_STATE_SUCCESS);
        if (! running)
            instance->activate();

        expectEveryValue (learned (instance->run()), userValues);
        EXPECT_TRUE (instance->run (2).empty()) << "reported again with nothing changed";
        EXPECT_EQ (instance->save(), saved);
    }
}

// A state that names a program by number: a preset that an earlier bundle offered, applied by a
// host, or a host that selects the first program as it loads a session. The user's values stay.
TEST_F (Lv2HostOrder, AProgramChosenByNumberKeepsTheValues)
{
    const auto saved = savedWith (userValues, urids.map (LV2_ATOM__Bool));
    auto instance = makeInstance();
    ASSERT_EQ (instance->restore (saved), LV2_STATE_SUCCESS);
    instance->activate();
    instance->run();

    const int32_t firstProgram = 0;
    lv2host::StateEntry program;
    program.value.resize (sizeof (firstProgram));
    std::memcpy (program.value.data(), &firstProgram, sizeof (firstProgram));
    program.type = urids.map (LV2_ATOM__Int);
    program.flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    ASSERT_EQ (instance->restore ({ { uriOf ("Program"), program } }), LV2_STATE_SUCCESS);

    // Whatever it reports, it reports the user's values, and it saves them.
    for (const auto& [id, value] : learned (instance->run (2)))
        EXPECT_NEAR (value, userValues.at (id), tolerance) << id;
    EXPECT_EQ (instance->save(), saved);
}

// The host compensates the latency the plug-in writes to its latency port, also while it
// bypasses the plug-in through the port designated lv2:enabled: the bypassed output must be the
// input delayed by exactly that, whatever the order of restore, activation, bypass and HQ switch.
TEST_F (Lv2HostOrder, BypassDelaysByTheLatencyOnTheLatencyPort)
{
    const auto boolean = urids.map (LV2_ATOM__Bool);
    const auto hqOn = savedWith ({ { "HQ", 1.0f } }, boolean);
    const auto hqOff = savedWith ({ { "HQ", 0.0f } }, boolean);

    float hqLatency = 0.0f;
    {
        auto reference = makeInstance();
        ASSERT_EQ (reference->restore (hqOn), LV2_STATE_SUCCESS);
        reference->activate();
        reference->run();
        hqLatency = reference->reportedLatency();
    }
    ASSERT_GT (hqLatency, 0.0f) << "HQ on reports no latency: the cases below would prove nothing";

    enum class Step
    {
        activate,
        restoreHqOn,
        restoreHqOff,
        switchHqOn,
        switchHqOff,
        disable,
        enable,
        run,
        settle // long enough for a latency the audio thread noted to reach the port
    };
    struct Case
    {
        const char* order;
        std::vector<Step> steps;
        float expected;
    };
    using S = Step;
    const Case cases[] = {
        { "a session reopened bypassed: restored with HQ on, activated, disabled",
          { S::restoreHqOn, S::activate, S::disable },
          hqLatency },
        { "running, restored with HQ on, disabled", { S::activate, S::run, S::restoreHqOn, S::disable }, hqLatency },
        { "restored with HQ on, run, restored with HQ off, disabled",
          { S::restoreHqOn, S::activate, S::run, S::restoreHqOff, S::disable },
          0.0f },
        { "running, HQ switched on, run, disabled",
          { S::activate, S::run, S::switchHqOn, S::run, S::settle, S::disable },
          hqLatency },
        { "disabled, HQ switched on while disabled", { S::activate, S::disable, S::run, S::switchHqOn }, 0.0f },
        { "disabled, restored with HQ on while disabled", { S::activate, S::disable, S::run, S::restoreHqOn }, hqLatency },
        { "HQ on, run, disabled, restored with HQ off, enabled, run, disabled",
          { S::activate, S::switchHqOn, S::run, S::disable, S::run, S::restoreHqOff, S::enable, S::run, S::settle,
            S::disable },
          0.0f },
    };

    // No period, no repeat: any other delay shows.
    const auto signal = [] (long n) { return (float) ((n * 7919 + 13) % 2003 - 1001) / 4096.0f; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.order);
        auto instance = makeInstance();
        instance->feed (signal);
        for (const auto step : c.steps)
        {
            switch (step)
            {
                case S::activate:
                    instance->activate();
                    break;
                case S::restoreHqOn:
                    ASSERT_EQ (instance->restore (hqOn), LV2_STATE_SUCCESS);
                    break;
                case S::restoreHqOff:
                    ASSERT_EQ (instance->restore (hqOff), LV2_STATE_SUCCESS);
                    break;
                case S::switchHqOn:
                    instance->hostSets (uriOf ("HQ"), boolean, 1.0f);
                    break;
                case S::switchHqOff:
                    instance->hostSets (uriOf ("HQ"), boolean, 0.0f);
                    break;
                case S::disable:
                    instance->setEnabled (false);
                    break;
                case S::enable:
                    instance->setEnabled (true);
                    break;
                case S::run:
                    instance->run (4);
                    break;
                case S::settle:
                    std::this_thread::sleep_for (std::chrono::milliseconds (300));
                    break;
            }
        }

        // The port is written after every run: what the host reads after the first bypassed block
        // must hold through the render.
        const long start = instance->samplesRun();
        instance->run();
        const float told = instance->reportedLatency();
        EXPECT_EQ (told, c.expected) << "the case does not reach the latency it is about";
        instance->run (8);
        ASSERT_EQ (instance->reportedLatency(), told) << "the latency changed while bypassed";
        const auto& later = instance->rendered();

        // From its first blocks on (before them the plug-in holds what it heard earlier), the
        // output is the input moved by exactly the latency: the samples are copied, not computed.
        const auto delay = (long) told;
        ASSERT_EQ (later.size(), 2u);
        int mismatches = 0;
        const long first = start + block;
        for (size_t ch = 0; ch < later.size(); ++ch)
            for (size_t i = 0; i < later[ch].size(); ++i)
            {
                const long n = first + (long) i;
                if (later[ch][i] != signal (n - delay) && mismatches++ == 0)
                    ADD_FAILURE() << "channel " << ch << ", sample " << n - start << " of the bypass: " << later[ch][i]
                                  << " where the input " << delay << " samples earlier was " << signal (n - delay);
            }
        EXPECT_EQ (mismatches, 0);
    }
}

// The description declares the switches booleans, which hosts step (Ardour sends them as such);
// a host that sends numbers sets them all the same.
TEST_F (Lv2HostOrder, SwitchesTakeBooleansAndFloats)
{
    struct Case
    {
        const char* id;
        const char* type;
        float value;
    };
    const Case cases[] = {
        { "HQ", LV2_ATOM__Bool, 1.0f },     { "HQ", LV2_ATOM__Float, 1.0f },     { "POWER", LV2_ATOM__Bool, 0.0f },
        { "POWER", LV2_ATOM__Float, 0.0f }, { "OUTAMP", LV2_ATOM__Float, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " as " + c.type);
        const auto saved = savedWith ({ { c.id, c.value } }, urids.map (c.type));

        auto reopened = makeInstance();
        ASSERT_EQ (reopened->restore (saved), LV2_STATE_SUCCESS);
        reopened->activate();
        expectEveryValue (learned (reopened->run()), { { c.id, c.value } });
    }
}

// A host, a script or a foreign state may send any number (Ardour's scripting gives a control
// 87.5 as it is), and a Bool's body is an int32 that may hold any: the plug-in sounds and saves
// as with the value it lands on, and tells the host that value.
TEST_F (Lv2HostOrder, ValueOutOfRangeLandsInRange)
{
    const auto atomFloat = urids.map (LV2_ATOM__Float);
    const auto atomBool = urids.map (LV2_ATOM__Bool);

    for (const auto& c : valuesoutofrange::cases())
    {
        for (const auto type : { atomFloat, atomBool })
        {
            // As a Bool, only a switch's value, and only one that a body holds out of range.
            const bool asBool = type == atomBool;
            if (asBool && ! (c.spec.isSwitch && std::abs (c.sent) < 1.0e9f && std::abs (std::trunc (c.sent) - 0.5f) > 0.5f))
                continue;
            const auto sent = asBool ? std::trunc (c.sent) : c.sent;
            SCOPED_TRACE (c.label() + (asBool ? " as a Bool" : ""));

            auto wild = makeInstance();
            auto landed = makeInstance();
            std::vector<Report> reports;
            for (auto* instance : { wild.get(), landed.get() })
            {
                const bool isWild = instance == wild.get();
                instance->activate();
                instance->run();
                instance->hostSets (uriOf (c.spec.id), isWild ? type : atomFloat, isWild ? sent : c.lands);
                const auto got = instance->run (8);
                if (isWild)
                    reports = got;
            }

            // The same processing of the same input: the same samples, bit for bit, or the
            // plug-in used another value.
            ASSERT_EQ (wild->rendered().size(), landed->rendered().size());
            for (size_t channel = 0; channel < wild->rendered().size(); ++channel)
                EXPECT_TRUE (wild->rendered()[channel] == landed->rendered()[channel]) << "channel " << channel;
            EXPECT_EQ (wild->save(), landed->save());

            // The correction reaches the host from the plug-in's message thread, within one of its
            // timer periods; five seconds allow for a loaded machine.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (5);
            while (learned (reports).count (c.spec.id) == 0 && std::chrono::steady_clock::now() < giveUp)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
                const auto more = wild->run();
                reports.insert (reports.end(), more.begin(), more.end());
            }
            const auto values = learned (reports);
            if (values.count (c.spec.id) == 0)
                ADD_FAILURE() << "never reported";
            else
                EXPECT_NEAR (values.at (c.spec.id), c.lands, tolerance);
        }
    }
}
} // namespace
