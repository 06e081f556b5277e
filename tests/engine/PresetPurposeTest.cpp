#include <gtest/gtest.h>

#include "support/TestEnvironment.h"

// A host saving state while a preset file is being written still gets the whole host state.
TEST (PresetDocument, PurposeDecidesTheHostOnlyAttributes)
{
    IsolatedProcessor p;
    p->parameter (hqIndex).setValue (1.0f);
    p->newCurrentWidth = 1050;

    juce::XmlElement presetFile ("Tallowfen_Preset");
    p->writePresetXml (presetFile, PresetDocument::Purpose::presetFile);
    EXPECT_EQ (presetFile.getNumAttributes(), 15);
    EXPECT_FALSE (presetFile.hasAttribute ("isHQ"));

    p->savingUserPreset = true; // raised by anyone: the host's save does not look at it
    juce::MemoryBlock state;
    p->getStateInformation (state);
    const auto hostState = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (hostState, nullptr);
    EXPECT_EQ (hostState->getNumAttributes(), 18);
    EXPECT_EQ (hostState->getIntAttribute ("newCurrentWidth"), 1050);
    EXPECT_EQ (hostState->getDoubleAttribute ("isHQ"), 1.0);

    juce::XmlElement forHost ("Tallowfen_Preset");
    p->writePresetXml (forHost, PresetDocument::Purpose::hostState);
    EXPECT_EQ (forHost.getNumAttributes(), 18);
}
