#include "support/TestEnvironment.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The headless host, as a user runs it, renders the test phrase through every circuit with HQ
// off and on: each render is finite, audible, and differs from the circuit before.

TEST (HostRender, TestPhraseThroughEveryCircuit)
{
    const TemporaryFolder scratch;
    const auto output = scratch.folder.getChildFile ("render.wav");
    juce::AudioBuffer<float> previous;

    for (const char* hq : { "0", "1" })
    {
        for (int circuit = 0; circuit < 12; ++circuit)
        {
            SCOPED_TRACE (juce::String ("HQ ") + hq + ", circuit " + juce::String (circuit));
            juce::ChildProcess host;
            const juce::StringArray arguments { TALLOWFEN_HOST_BINARY, "--no-news",
                                                "--base-folder", scratch.folder.getFullPathName(),
                                                "--set", juce::String ("HQ=") + hq,
                                                "--set", "MODS=" + juce::String ((double) circuit / 11.0, 17),
                                                "-o", output.getFullPathName() };
            ASSERT_TRUE (host.start (arguments));
            const auto log = host.readAllProcessOutput();
            ASSERT_EQ (host.getExitCode(), 0u) << log;

            std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (output.createInputStream().release(), true));
            ASSERT_NE (reader, nullptr);
            juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
            ASSERT_EQ (audio.getNumChannels(), 2);

            for (int ch = 0; ch < 2; ++ch)
            {
                const float* samples = audio.getReadPointer (ch);
                EXPECT_TRUE (std::all_of (samples, samples + audio.getNumSamples(), [] (float s) { return std::isfinite (s); }));
                EXPECT_GT (audio.getRMSLevel (ch, 0, audio.getNumSamples()), 1.0e-3f);
            }

            if (previous.getNumSamples() == audio.getNumSamples())
            {
                float difference = 0.0f;
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    difference = std::max (difference, std::abs (audio.getSample (0, i) - previous.getSample (0, i)));
                EXPECT_GT (difference, 1.0e-3f) << "the circuit changed the sound";
            }
            previous = audio;
        }
    }
}
