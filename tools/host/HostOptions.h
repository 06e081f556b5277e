#pragma once

#include <juce_core/juce_core.h>

// What one run of the headless host does, as read from its command line.
struct HostOptions
{
    enum class OversizeMode
    {
        reprepare, // prepareToPlay at the larger size first, as the AAX wrapper does
        direct     // straight to processBlock, as a VST3 host may do
    };

    struct ParameterValue
    {
        juce::String paramID;
        float normalisedValue = 0.0f;
    };

    static constexpr double defaultSampleRate = 48000.0;
    static constexpr double minSampleRate = 8000.0; // for --rate and input files alike
    static constexpr double maxSampleRate = 768000.0;
    static constexpr int defaultBlockSize = 512;
    static constexpr int defaultPhraseChannels = 2;
    static constexpr int maxBlockSize = 1 << 16;
    static constexpr int maxOversizeBlockSize = 1 << 20;

    juce::File inputFile;  // none: the built-in test phrase
    juce::File outputFile; // none: no audio written
    bool pcm24 = false;    // else 32-bit float
    double sampleRate = defaultSampleRate;
    bool sampleRateGiven = false;
    int phraseChannels = defaultPhraseChannels;
    bool phraseChannelsGiven = false;
    int blockSize = defaultBlockSize;
    int oversizeBlockSize = 0; // 0: every block has blockSize samples
    OversizeMode oversizeMode = OversizeMode::reprepare;
    bool bypass = false;
    juce::Array<ParameterValue> parameterValues;
    juce::File presetFile;
    juce::File stateInFile;
    juce::File stateOutFile;
    bool openEditor = false;
    juce::File baseFolder; // none: the framework's default
    bool noNews = false;
    bool describe = false;
    bool showHelp = false;

    // The real instance runs when there is audio or state to write.
    bool runsRealInstance() const { return outputFile != juce::File() || stateOutFile != juce::File(); }

    // Fails with a one-line message naming the offending argument.
    static juce::Result parse (const juce::StringArray& arguments, HostOptions& options);
    static juce::String getUsage();
};
