#pragma once

#include <gtest/gtest.h>

#include "support/TestEnvironment.h"

// A processor whose presets folder is a fresh temporary folder. Each preset file written here
// holds only its name and a "Level" that tells it apart; everything else loads as the default.
struct PresetFolderFixture
{
    PresetFolderFixture() { processor->settings->presetsPath = presets.folder.getFullPathName() + "/"; }

    juce::File addPreset (const juce::String& relativePath, float level)
    {
        const auto file = presets.folder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        juce::XmlElement xml ("Tallowfen_Preset");
        xml.setAttribute ("presetName", file.getFileNameWithoutExtension());
        xml.setAttribute ("Level", level);
        EXPECT_TRUE (xml.writeTo (file));
        return file;
    }

    float level() const { return processor->parameter (levelIndex).getValue(); }

    IsolatedProcessor processor;
    TemporaryFolder presets;
};
