#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Audio fed to the processor, read front to back.
class InputSignal
{
public:
    virtual ~InputSignal() = default;

    virtual int getNumChannels() const = 0;
    virtual double getSampleRate() const = 0;
    virtual juce::int64 getLengthInSamples() const = 0;

    // Fills the first numSamples samples of every channel of the buffer with the next samples.
    virtual juce::Result readNext (juce::AudioBuffer<float>& buffer, int numSamples) = 0;

    // A WAV file with 1 or 2 channels of 8/16/24/32-bit PCM or 32-bit float.
    static std::unique_ptr<InputSignal> openWavFile (const juce::File& file, juce::Result& result);

    // The built-in test phrase.
    static std::unique_ptr<InputSignal> makeTestPhrase (double sampleRate, int numChannels, juce::Result& result);
};
