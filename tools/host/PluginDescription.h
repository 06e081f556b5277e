#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What a host learns from the instance it builds only to describe the plug-in: identity,
// layouts, latency and the parameter list, as printable text.
juce::String describePlugin (juce::AudioProcessor& processor);
