#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "AudioPathTestSupport.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"
#include "support/ValuesOutOfRange.h"

namespace
{
QV_FloatParameterBase& byId (BrasswickAudioProcessor& p, const juce::String& id)
{
    for (auto* param : p.getParameters())
        if (auto* q = dynamic_cast<QV_FloatParameterBase*> (param); q != nullptr && q->paramID == id)
            return *q;
    throw std::runtime_error ("no parameter " + id.toStdString());
}
} // namespace

TEST (Parameters, ListOrderDefaultsAndFlags)
{
    IsolatedProcessor p;

    struct Expected { const char* id; const char* name; float normalisedDefault; const char* defaultText; int steps; bool randomisable; };
    const int many = juce::AudioProcessor::getDefaultNumParameterSteps();
    const Expected expected[] = {
        { "HQ", "HQ", 0.0f, "Off", 2, false },
        { "POWER", "Power", 1.0f, "On", 2, false },
        { "LEVEL", "Level", 0.5f, "50.0 %", many, true },
        { "TONELO", "Tone", 0.5f, "50.0 %", many, true },
        { "DIST", "Dist", 0.5f, "50.0 %", many, true },
        { "IGAIN", "Input Gain", 0.5f, "0.0 dB", many, false },
        { "OGAIN", "Output Gain", 0.5f, "0.0 dB", many, false },
        { "MIX", "Mix", 1.0f, "100.0 %", many, false },
        { "COMP", "Noise Gate", 0.0f, "0.0 %", many, false },
        { "MODS", "Circuit Type", 0.0f, "Default", many, true },
        { "OUTAMP", "To Amp", 0.0f, "0.0 ", many, true },
    };

    const auto& params = p->getParameters();
    ASSERT_EQ (params.size(), 11);

    for (int i = 0; i < 11; ++i)
    {
        SCOPED_TRACE (expected[i].id);
        auto* q = dynamic_cast<QV_NewFloatParameter*> (params[i]);
        ASSERT_NE (q, nullptr);
        EXPECT_EQ (q->paramID, expected[i].id);
        EXPECT_EQ (q->getName (4), expected[i].name); // the length limit is ignored
        EXPECT_EQ (q->getValue(), expected[i].normalisedDefault);
        EXPECT_EQ (q->getDefaultValue(), expected[i].normalisedDefault);
        EXPECT_EQ (q->getText (q->getValue(), 2), expected[i].defaultText);
        EXPECT_EQ (q->getNumSteps(), expected[i].steps);
        EXPECT_EQ (q->isDiscrete(), expected[i].steps == 2);
        EXPECT_EQ (q->randomisable, expected[i].randomisable);
        EXPECT_TRUE (q->getLabel().isEmpty());
        EXPECT_TRUE (q->isAutomatable());
        EXPECT_FALSE (q->isMetaParameter());
        EXPECT_FALSE (q->locked.load());
    }
}

// Each named pointer is the parameter of its own row (the compiler checks that there is one per row).
TEST (Parameters, NamedPointersFollowTheTable)
{
    IsolatedProcessor p;
    const std::pair<juce::AudioProcessorParameterWithID*, const char*> named[] = {
        { p->hqParameter, "HQ" },
        { p->powerParameter, "POWER" },
        { p->levelParameter, "LEVEL" },
        { p->toneParameter, "TONELO" },
        { p->distParameter, "DIST" },
        { p->inputGainParameter, "IGAIN" },
        { p->outputGainParameter, "OGAIN" },
        { p->mixParameter, "MIX" },
        { p->gateParameter, "COMP" },
        { p->circuitParameter, "MODS" },
        { p->toAmpParameter, "OUTAMP" },
    };
    ASSERT_EQ (std::size (named), parameterTable.size());

    for (size_t i = 0; i < std::size (named); ++i)
    {
        SCOPED_TRACE (named[i].second);
        EXPECT_EQ (named[i].first, p->getParameters()[(int) i]);
        ASSERT_NE (named[i].first, nullptr);
        EXPECT_EQ (named[i].first->paramID, named[i].second);
    }
}

TEST (Parameters, TextsAndTextToValue)
{
    IsolatedProcessor p;
    auto& level = byId (*p, "LEVEL");
    auto& hq = byId (*p, "HQ");
    auto& toAmp = byId (*p, "OUTAMP");
    auto& inputGain = byId (*p, "IGAIN");
    auto& outputGain = byId (*p, "OGAIN");

    EXPECT_EQ (level.getText (0.5f, 2), "50.0 %");
    EXPECT_EQ (hq.getText (0.5f, 2), "On");
    EXPECT_EQ (hq.getText (0.0f, 2), "Off");
    EXPECT_EQ (hq.getText (std::numeric_limits<float>::quiet_NaN(), 2), "On");
    EXPECT_EQ (toAmp.getText (0.0f, 2), "0.0 ");
    EXPECT_EQ (toAmp.getText (1.0f, 2), "1.0 ");
    EXPECT_EQ (inputGain.getText (0.0f, 2), "-24.0 dB");

    EXPECT_FLOAT_EQ (outputGain.getValueForText ("30"), 1.0f);
    EXPECT_FLOAT_EQ (outputGain.getValueForText ("-6 dB"), 0.375f);
    EXPECT_FLOAT_EQ (outputGain.getValueForText (""), 0.5f);
    EXPECT_FLOAT_EQ (level.getValueForText ("On"), 0.0f);
    EXPECT_FLOAT_EQ (level.getValueForText ("25 %"), 0.25f);
}

// Text typed into a host's field: what is not a finite number leaves the value as it is, numbers
// too large for double are clamped like any other, and the switches take their own texts.
TEST (Parameters, TypedTextGivesOnlyValuesThatCanBeSaved)
{
    struct Case
    {
        const char* id;
        float current;
        const char* text;
        float expected;
    };
    const Case cases[] = {
        { "DIST", 0.3f, "nan", 0.3f },
        { "DIST", 0.3f, "-nan", 0.3f },
        { "MIX", 0.3f, "NaN%", 0.3f },
        { "IGAIN", 0.3f, "inf", 0.3f },
        { "OGAIN", 0.3f, "-infinity dB", 0.3f },
        { "COMP", 0.3f, "  +nan ", 0.3f },
        { "LEVEL", 0.3f, "1e4294967297", 1.0f },
        { "LEVEL", 0.3f, "-1e4294967297", 0.0f },
        { "TONELO", 0.3f, ".5e999999", 1.0f },
        { "TONELO", 0.3f, "1e-999999", 0.0f },
        { "OGAIN", 0.3f, "-6 dB", 0.375f },
        { "OGAIN", 0.3f, "--6 dB", 0.5f },
        { "LEVEL", 0.3f, "abc", 0.0f },
        { "POWER", 0.0f, "On", 1.0f },
        { "POWER", 1.0f, " off ", 0.0f },
        { "HQ", 0.0f, "ON", 1.0f },
        { "HQ", 1.0f, "0", 0.0f },
        { "HQ", 0.0f, "nan", 0.0f },
    };

    IsolatedProcessor p;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " typed \"" + c.text + "\"");
        auto& parameter = byId (*p, c.id);
        parameter.setValue (c.current);
        const auto value = parameter.getValueForText (c.text);
        EXPECT_TRUE (std::isfinite (value));
        EXPECT_NEAR (value, c.expected, 1.0e-6f);
    }
}

TEST (Parameters, CircuitTextsFollowTheValueAskedAbout)
{
    IsolatedProcessor p;
    auto& mods = byId (*p, "MODS");
    const juce::StringArray names { "Default", "Bronco", "Brown", "Stinky", "Tube", "BSM",
                                    "316 Mod", "Verrant", "Flat", "Quibb LED", "Quibb OP", "Quibb MR" };

    for (int i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE (names[i]);
        const float v = mods.getValueForText (names[i]);
        EXPECT_EQ (mods.getText (v, 2), names[i]);
        mods.setValue (v);
        EXPECT_EQ (p->requestedCircuit.load(), i);
        EXPECT_EQ (mods.getValueForText (names[i].toUpperCase()), v);
    }

    // Every value between two circuit values names the lower one (truncation).
    EXPECT_EQ (mods.getText (0.99f, 2), "Quibb OP");
    EXPECT_EQ (mods.getText (1.0f, 2), "Quibb MR");
    EXPECT_EQ (mods.getText (0.5f, 2), "BSM");
    EXPECT_EQ (mods.getValueForText ("no such circuit"), 0.0f);
}

TEST (Parameters, SetValueSideEffects)
{
    IsolatedProcessor p;
    auto& mods = byId (*p, "MODS");
    auto& power = byId (*p, "POWER");
    auto& level = byId (*p, "LEVEL");

    const std::pair<float, int> circuitCases[] = { { 7.0f / 11.0f, 7 }, { 1.0f, 11 }, { 0.99f, 10 },
                                                   { 0.0f, 0 }, { 1.5f, 11 }, { -0.5f, 0 },
                                                   { std::numeric_limits<float>::quiet_NaN(), 0 } };
    for (auto [value, circuit] : circuitCases)
    {
        mods.setValue (value);
        EXPECT_EQ (p->requestedCircuit.load(), circuit) << value;
    }

    power.setValue (0.0f);
    EXPECT_EQ (ProcessorTestAccess::powerTarget (*p).load(), 0.0f);

    // Stored within range, and the flag rises even when nothing changes.
    level.setValue (1.25f);
    EXPECT_EQ (level.getValue(), 1.0f);
    EXPECT_FLOAT_EQ (level.getDenormalisedValue(), 100.0f);
    ProcessorTestAccess::parametersChanged (*p).store (false);
    level.setValue (1.25f);
    EXPECT_TRUE (ProcessorTestAccess::parametersChanged (*p).load());
}

// The framework's wrappers hand a host's value to the parameter's own setter and then tell the
// parameter's listeners (the wrapper among them) the value they passed: the processor sounds and
// saves as with the value the parameter lands on, and its listeners hear that value after it.
TEST (Parameters, ValueOutOfRangeLandsInRange)
{
    struct Listener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (index == watched)
                last = value;
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { }

        int watched = -1;
        std::optional<float> last;
    };

    constexpr double rate = 48000.0;
    AudioRig::Signal tone (2, std::vector<float> ((size_t) (rate / 10)));
    for (auto& channel : tone)
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] = 0.1f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (double) i / rate);

    for (const auto& c : valuesoutofrange::cases())
    {
        SCOPED_TRACE (c.label());
        const auto index = (int) (&c.spec - parameterTable.data());
        Listener host;
        host.watched = index;
        AudioRig wild (rate, 256), landed (rate, 256);
        wild.p->addListener (&host);

        wild.set (index, c.sent);
        landed.set (index, c.lands);
        EXPECT_EQ (wild.p->parameter (index).getValue(), c.lands);

        // The same processing of the same input: the same samples, bit for bit, or the processor
        // used another value.
        EXPECT_TRUE (wild.run (tone) == landed.run (tone));

        juce::MemoryBlock wildState, landedState;
        wild.p->getStateInformation (wildState);
        landed.p->getStateInformation (landedState);
        // Past the framework's 8-byte header the state is the document's text.
        const auto textOf = [] (const juce::MemoryBlock& state)
        { return juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8, (int) state.getSize() - 8); };
        EXPECT_TRUE (wildState == landedState) << textOf (wildState) << "\n" << textOf (landedState);

        // The correction comes from a timer on the message thread; five seconds allow for a
        // loaded machine.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return host.last == c.lands; }))
            << "last heard " << host.last.value_or (-1.0f);
        wild.p->removeListener (&host);
    }
}
