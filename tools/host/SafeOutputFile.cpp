#include "tools/host/SafeOutputFile.h"

namespace
{
constexpr int pcm24Bits = 24;
constexpr int floatBits = 32; // the WAV writer writes 32-bit samples as IEEE float

juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}
} // namespace

SafeOutputFile::SafeOutputFile (const juce::File& targetFile)
    : target (targetFile), temporary (targetFile, juce::TemporaryFile::useHiddenFile)
{
}

SafeOutputFile::~SafeOutputFile()
{
    wavWriter.reset();
}

juce::Result SafeOutputFile::writeBytes (const juce::MemoryBlock& data)
{
    if (! temporary.getFile().replaceWithData (data.getData(), data.getSize()))
        return juce::Result::fail ("cannot write " + quoted (target));

    return juce::Result::ok();
}

juce::Result SafeOutputFile::startWav (double sampleRate, int numChannels, bool pcm24)
{
    auto stream = temporary.getFile().createOutputStream();
    if (stream == nullptr || stream->failedToOpen())
        return juce::Result::fail ("cannot write output file " + quoted (target));

    wavWriter.reset (juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels,
                                                             pcm24 ? pcm24Bits : floatBits, {}, 0));
    if (wavWriter == nullptr)
        return juce::Result::fail ("cannot write a WAV file at " + juce::String (sampleRate) + " Hz with "
                                   + juce::String (numChannels) + " channels");

    wavStream = stream.release(); // now owned by the writer
    return juce::Result::ok();
}

juce::Result SafeOutputFile::writeWav (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (wavWriter == nullptr || ! wavWriter->writeFromAudioSampleBuffer (buffer, 0, numSamples))
        return juce::Result::fail ("cannot write output file " + quoted (target));

    return juce::Result::ok();
}

juce::Result SafeOutputFile::commit()
{
    if (wavWriter != nullptr)
    {
        // Writes the final header; a full disk shows in the stream's status.
        const bool headerWritten = wavWriter->flush();
        wavStream->flush();
        const bool written = headerWritten && wavStream->getStatus().wasOk();
        wavWriter.reset();
        wavStream = nullptr;
        if (! written)
            return juce::Result::fail ("cannot write output file " + quoted (target));
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot replace " + quoted (target));

    return juce::Result::ok();
}
