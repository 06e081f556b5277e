#pragma once

#include <vector>

namespace tallowfen
{

// A few seconds of synthesised plucked guitar at DI level: four single notes, then a strummed
// E major chord that rings out. Plain C++, no JUCE. The same rate and channel count give the same
// samples on every run; the second channel is plucked slightly differently from the first.
struct TestPhrase
{
    static constexpr double lengthSeconds = 4.0;
    static constexpr double peakLevelDb = -9.0; // highest |sample| of all channels, dBFS
    static constexpr double minSampleRate = 8000.0;
    static constexpr double maxSampleRate = 768000.0;

    static bool isSupported (double sampleRate, int numChannels);
    static int lengthInSamples (double sampleRate);

    // One vector per channel, each lengthInSamples() long; empty when !isSupported().
    static std::vector<std::vector<float>> render (double sampleRate, int numChannels);
};

} // namespace tallowfen
