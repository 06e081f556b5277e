#include "tools/host/InputSignal.h"

#include "services/RegularFile.h"
#include "tools/host/HostOptions.h"
#include "tools/signal/TestPhrase.h"

namespace
{
constexpr int wavHeaderBytes = 12;

juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

bool hasWavSignature (juce::InputStream& stream)
{
    char header[wavHeaderBytes] = {};
    if (stream.read (header, wavHeaderBytes) != wavHeaderBytes || ! stream.setPosition (0))
        return false;

    const auto riff = juce::String (header, 4);
    return (riff == "RIFF" || riff == "RF64") && juce::String (header + 8, 4) == "WAVE";
}

bool isSupportedSampleFormat (const juce::AudioFormatReader& reader)
{
    switch (reader.bitsPerSample)
    {
        case 8: case 16: case 24: return ! reader.usesFloatingPointData;
        case 32: return true;
        default: return false;
    }
}

class WavFileInput : public InputSignal
{
public:
    explicit WavFileInput (std::unique_ptr<juce::AudioFormatReader> readerToUse) : reader (std::move (readerToUse)) {}

    int getNumChannels() const override { return (int) reader->numChannels; }
    double getSampleRate() const override { return reader->sampleRate; }
    juce::int64 getLengthInSamples() const override { return reader->lengthInSamples; }

    juce::Result readNext (juce::AudioBuffer<float>& buffer, int numSamples) override
    {
        if (! reader->read (&buffer, 0, numSamples, position, true, true))
            return juce::Result::fail ("cannot read the input file at sample " + juce::String (position));

        position += numSamples;
        return juce::Result::ok();
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 position = 0;
};

class TestPhraseInput : public InputSignal
{
public:
    TestPhraseInput (double rate, std::vector<std::vector<float>> samplesToPlay)
        : sampleRate (rate), samples (std::move (samplesToPlay))
    {
    }

    int getNumChannels() const override { return (int) samples.size(); }
    double getSampleRate() const override { return sampleRate; }
    juce::int64 getLengthInSamples() const override { return (juce::int64) samples.front().size(); }

    juce::Result readNext (juce::AudioBuffer<float>& buffer, int numSamples) override
    {
        const auto available = (int) juce::jmin ((juce::int64) numSamples, getLengthInSamples() - (juce::int64) position);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto* destination = buffer.getWritePointer (ch);
            const auto& source = samples[(size_t) juce::jmin (ch, getNumChannels() - 1)];
            std::copy_n (source.begin() + (std::ptrdiff_t) position, juce::jmax (0, available), destination);
            std::fill (destination + juce::jmax (0, available), destination + numSamples, 0.0f);
        }

        position += (size_t) juce::jmax (0, available);
        return juce::Result::ok();
    }

private:
    double sampleRate;
    std::vector<std::vector<float>> samples;
    size_t position = 0;
};
} // namespace

std::unique_ptr<InputSignal> InputSignal::openWavFile (const juce::File& file, juce::Result& result)
{
    auto fail = [&result] (const juce::String& message) -> std::unique_ptr<InputSignal>
    {
        result = juce::Result::fail (message);
        return nullptr;
    };

    if (! file.existsAsFile())
        return fail ("input file not found: " + quoted (file));

    // A FIFO or a device would make the host wait or read without end.
    if (! RegularFile::isRegular (file))
        return fail ("input file is not a regular file: " + quoted (file));

    auto stream = RegularFile::open (file);
    if (stream == nullptr)
        return fail ("cannot open input file " + quoted (file));

    const auto fileBytes = stream->getTotalLength();
    if (! hasWavSignature (*stream))
        return fail ("input file is not a WAV file: " + quoted (file));

    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return fail ("unsupported or damaged WAV format in " + quoted (file)
                     + " (8/16/24/32-bit PCM or 32-bit float are supported)");

    if (! isSupportedSampleFormat (*reader))
        return fail ("unsupported WAV sample format (" + juce::String (reader->bitsPerSample) + "-bit) in " + quoted (file)
                     + " (8/16/24/32-bit PCM or 32-bit float are supported)");

    if (reader->numChannels < 1 || reader->numChannels > 2)
        return fail ("input file has " + juce::String (reader->numChannels) + " channels, only 1 or 2 are supported: "
                     + quoted (file));

    if (! (reader->sampleRate >= HostOptions::minSampleRate && reader->sampleRate <= HostOptions::maxSampleRate))
        return fail ("input file's sample rate " + juce::String (reader->sampleRate) + " Hz is outside 8000 to 768000 Hz: "
                     + quoted (file));

    if (reader->lengthInSamples <= 0)
        return fail ("input file holds no audio: " + quoted (file));

    // The reader pads a short data chunk with silence; a file cut short is damaged, not quiet.
    const auto bytesPerFrame = (juce::int64) reader->numChannels * (juce::int64) reader->bitsPerSample / 8;
    if (reader->lengthInSamples * bytesPerFrame > fileBytes)
        return fail ("input file is truncated: " + quoted (file));

    result = juce::Result::ok();
    return std::make_unique<WavFileInput> (std::move (reader));
}

std::unique_ptr<InputSignal> InputSignal::makeTestPhrase (double sampleRate, int numChannels, juce::Result& result)
{
    if (! tallowfen::TestPhrase::isSupported (sampleRate, numChannels))
    {
        result = juce::Result::fail ("the test phrase cannot be made at " + juce::String (sampleRate) + " Hz with "
                                     + juce::String (numChannels) + " channels");
        return nullptr;
    }

    result = juce::Result::ok();
    return std::make_unique<TestPhraseInput> (sampleRate, tallowfen::TestPhrase::render (sampleRate, numChannels));
}
