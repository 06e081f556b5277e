#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

// The LV2 wrapper offers hosts every program as a preset; the one program changes nothing, so the
// LV2 has none. Choosing a program, as some hosts do while they load a session, keeps the values.
TEST (Processor, ProgramsByWrapper)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType wrapper;
        int programs;
    };
    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_LV2, 0 },
        { juce::AudioProcessor::wrapperType_VST3, 1 },
        { juce::AudioProcessor::wrapperType_Standalone, 1 },
        { juce::AudioProcessor::wrapperType_Undefined, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.wrapper);
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        IsolatedProcessor p;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (p->wrapperType, c.wrapper);
        p->prepareToPlay (48000.0, 256);

        EXPECT_EQ (p->getNumPrograms(), c.programs);
        EXPECT_EQ (p->getCurrentProgram(), 0);
        if (c.programs > 0)
        {
            EXPECT_EQ (p->getProgramName (0), "Tallowfen");
        }

        // Values a user set, each away from its default.
        std::vector<float> set;
        for (int i = 0; i < numParameters; ++i)
        {
            const auto value = p->parameter (i).getDefaultValue() < 0.5f ? 1.0f : 0.0f;
            p->parameter (i).setValueNotifyingHost (value);
            set.push_back (p->parameter (i).getValue());
        }
        p->setCurrentProgram (0);
        for (int i = 0; i < numParameters; ++i)
            EXPECT_EQ (p->parameter (i).getValue(), set[(size_t) i]) << p->parameter (i).getName (32);
    }
}

TEST (Processor, IntroducesItselfToTheNewsServiceByNameAndVersion)
{
    EXPECT_EQ (ProcessorEnvironment::fromBuild().news.userAgent, "Tallowfen/1.2.1");
    EXPECT_EQ (isolatedEnvironment (juce::File()).news.userAgent, "Tallowfen/1.2.1");
}

TEST (Processor, Identity)
{
    EXPECT_STREQ (JucePlugin_Name, "Tallowfen");
    EXPECT_STREQ (JucePlugin_Manufacturer, "Corvane");
    EXPECT_EQ (JucePlugin_ManufacturerCode, 0x4372566e); // 'CrVn'
    EXPECT_EQ (JucePlugin_PluginCode, 0x764f5239);       // 'vOR9'
    EXPECT_STREQ (JucePlugin_VersionString, "1.2.1");
    EXPECT_EQ (JucePlugin_VersionCode, 0x10201);
    EXPECT_EQ (JucePlugin_AAXCategory, 0x2040); // Harmonic | Effect
    EXPECT_EQ (JucePlugin_IsSynth, 0);
    EXPECT_EQ (JucePlugin_WantsMidiInput, 0);
    EXPECT_EQ (JucePlugin_ProducesMidiOutput, 0);
    EXPECT_EQ (JucePlugin_IsMidiEffect, 0);
    EXPECT_EQ (JucePlugin_AAXDisableBypass, 0);
    EXPECT_EQ (JucePlugin_AAXDisableMultiMono, 0);

    IsolatedProcessor p;
    EXPECT_EQ (p->getName(), "Tallowfen");
    EXPECT_EQ (p->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
    EXPECT_FALSE (p->isMidiEffect());
    EXPECT_FALSE (p->supportsMPE());
    EXPECT_TRUE (p->hasEditor());
    EXPECT_EQ (p->getBypassParameter(), nullptr);
    EXPECT_EQ (p->getNumPrograms(), 1);
    EXPECT_EQ (p->getCurrentProgram(), 0);
    p->setCurrentProgram (5);
    EXPECT_EQ (p->getCurrentProgram(), 0);
    EXPECT_EQ (p->getProgramName (0), "Tallowfen"); // hosts and validators list the program by name

    EXPECT_EQ (p->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p->getBusCount (true), 1);
    EXPECT_EQ (p->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p->getMainBusNumOutputChannels(), 2);
    EXPECT_EQ (p->getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
}

TEST (Processor, FreshInstance)
{
    IsolatedProcessor p;
    EXPECT_EQ (p->currentPresetIndex, 0.0f);
    EXPECT_TRUE (p->getCurrentPresetName().isEmpty());
    EXPECT_EQ (p->requestedCircuit.load(), 0);
    EXPECT_EQ (ProcessorTestAccess::audioPath (*p).currentCircuit, -1);
    EXPECT_EQ (p->newCurrentWidth.load(), 700);
    EXPECT_EQ (p->newCurrentHeight.load(), 540);
    EXPECT_TRUE (ProcessorTestAccess::firstPreparePending (*p).load());
    EXPECT_FALSE (ProcessorTestAccess::stateLoaded (*p).load());
    EXPECT_TRUE (p->getCircuitName().isEmpty());
    EXPECT_LE (juce::Time::getMillisecondCounter() - p->constructionTime, 5000u);
}

TEST (Processor, BusLayouts)
{
    IsolatedProcessor p;
    using Set = juce::AudioChannelSet;
    const auto surroundPair = Set::channelSetWithChannels ({ Set::leftSurround, Set::rightSurround });
    const auto leftOnly = Set::channelSetWithChannels ({ Set::left });
    const struct { Set in, out; bool ok; } cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::disabled(), Set::disabled(), false },
        { Set::disabled(), Set::stereo(), false },
        // The channel counts of an accepted layout, other speakers: taken as a pair or as mono.
        { surroundPair, surroundPair, true },
        { Set::stereo(), surroundPair, true },
        { Set::discreteChannels (2), Set::discreteChannels (2), true },
        { leftOnly, leftOnly, true },
        { Set::mono(), leftOnly, true },
        { Set::discreteChannels (1), Set::discreteChannels (1), true },
        { surroundPair, Set::mono(), false },
        { leftOnly, Set::stereo(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p->checkBusesLayoutSupported (layout), c.ok)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

namespace
{
std::vector<float> defaultsOf (BrasswickAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getDefaultValue());
    return values;
}

struct ChangeCounter final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override {}
    int changes = 0;
};
} // namespace

TEST (Processor, FirstPrepareTakeOver)
{
    // A value set before the first prepare without going through the listener path: a fresh
    // instance forgets it, an instance that loaded a document or heard from the host keeps it.
    {
        IsolatedProcessor fresh;
        ChangeCounter counter;
        for (auto* param : fresh->getParameters())
            param->addListener (&counter);
        fresh->parameter (distIndex).value.store (0.9f); // no listener, no mark
        fresh->prepareToPlay (48000.0, 256);
        EXPECT_EQ (parameterValues (*fresh), defaultsOf (*fresh));
        // Only the value that changed is announced: a VST3 wrapper would report the others, stale,
        // over a state that a host restores after preparing.
        EXPECT_EQ (counter.changes, 1);
        EXPECT_FALSE (ProcessorTestAccess::firstPreparePending (*fresh).load());
        for (auto* param : fresh->getParameters())
            param->removeListener (&counter);
    }
    {
        IsolatedProcessor hostSet;
        hostSet->parameter (distIndex).setValue (0.9f); // as a VST3 host restoring a session
        hostSet->prepareToPlay (48000.0, 256);
        EXPECT_EQ (hostSet->parameter (distIndex).getValue(), 0.9f);
    }
    {
        IsolatedProcessor loaded;
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (R"(<Tallowfen_Preset Dist="0.7"/>)"), block);
        loaded->setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_TRUE (ProcessorTestAccess::stateLoaded (*loaded).load());
        loaded->prepareToPlay (48000.0, 256);
        EXPECT_EQ (loaded->parameter (distIndex).getValue(), 0.7f);
    }
    {
        // After the first prepare a later one at another rate keeps the values.
        IsolatedProcessor later;
        later->prepareToPlay (44100.0, 256);
        later->parameter (levelIndex).setValue (0.2f);
        later->prepareToPlay (96000.0, 512);
        EXPECT_EQ (later->parameter (levelIndex).getValue(), 0.2f);
        EXPECT_EQ (ProcessorTestAccess::audioPath (*later).dspSampleRate, 96000.0);
    }
}

TEST (Processor, ParametersAndStateFromAnotherThreadWhileProcessing)
{
    IsolatedProcessor p;
    p->prepareToPlay (48000.0, 128);
    juce::MemoryBlock state;
    p->getStateInformation (state);

    std::atomic<bool> running { true };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        juce::Random random (1);
        while (running.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 128; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
            const juce::ScopedLock lock (p->getCallbackLock());
            p->processBlock (buffer, midi);
        }
    });

    juce::Random random (2);
    for (int round = 0; round < 300; ++round)
    {
        for (int i = 0; i < numParameters; ++i)
            p->parameter (i).setValueNotifyingHost (random.nextFloat());
        if (round % 10 == 0)
            p->setStateInformation (state.getData(), (int) state.getSize());
        juce::MemoryBlock saved;
        p->getStateInformation (saved);
        (void) p->getCircuitName();
    }

    running = false;
    audio.join();
    SUCCEED();
}

TEST (Processor, InstancesAtOneRateShareTheirClipperTables)
{
    IsolatedProcessor first, second, third;
    EXPECT_EQ (first->getCircuitTables (false), nullptr);

    first->prepareToPlay (48000.0, 128);
    second->prepareToPlay (48000.0, 512);
    third->prepareToPlay (44100.0, 128);

    for (const bool hq : { false, true })
    {
        SCOPED_TRACE (hq ? "4x" : "base rate");
        ASSERT_NE (first->getCircuitTables (hq), nullptr);
        EXPECT_EQ (first->getCircuitTables (hq), second->getCircuitTables (hq));
        EXPECT_NE (first->getCircuitTables (hq), third->getCircuitTables (hq));
        EXPECT_EQ (third->getCircuitTables (hq)->getRate(), 44100.0 * (hq ? 4 : 1));
    }

    // A new rate moves an instance to the banks of that rate.
    second->prepareToPlay (44100.0, 512);
    EXPECT_EQ (second->getCircuitTables (false), third->getCircuitTables (false));
    EXPECT_EQ (second->getCircuitTables (true), third->getCircuitTables (true));
}
