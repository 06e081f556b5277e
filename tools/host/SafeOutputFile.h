#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Writes to a temporary file beside the target; the target is replaced only by commit(), so a
// failed run leaves an existing file as it was. Without commit() the temporary file is deleted.
class SafeOutputFile
{
public:
    explicit SafeOutputFile (const juce::File& target);
    ~SafeOutputFile();

    juce::Result writeBytes (const juce::MemoryBlock& data);

    juce::Result startWav (double sampleRate, int numChannels, bool pcm24);
    juce::Result writeWav (const juce::AudioBuffer<float>& buffer, int numSamples);

    juce::Result commit();

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> wavWriter;
    juce::FileOutputStream* wavStream = nullptr; // owned by wavWriter

    JUCE_DECLARE_NON_COPYABLE (SafeOutputFile)
};
