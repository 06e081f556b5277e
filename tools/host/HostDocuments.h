#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Checks of the documents a user hands to the host, so a wrong file is an error instead of a
// silently ignored load.

// Reads a host state chunk (the preset document in the framework's XML-to-binary wrapping).
juce::Result readStateFile (const juce::File& file, juce::MemoryBlock& state);

// A preset file must hold a preset document.
juce::Result checkPresetFile (const juce::File& file);
