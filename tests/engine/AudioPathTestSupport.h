#pragma once

#include "support/TestEnvironment.h"
#include "tools/signal/TestPhrase.h"

#include <functional>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Runs the message loop on this (the message) thread until `done` or `timeoutMs` has passed.
inline bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

// A prepared processor fed block by block, as a host feeds it.
struct AudioRig
{
    using Signal = std::vector<std::vector<float>>; // one vector per channel

    AudioRig (double sampleRate, int blockSize, int numChannels = 2)
        : p (sampleRate, blockSize, numChannels), rate (sampleRate), block (blockSize), channels (numChannels)
    {
    }

    void set (int parameterIndex, float normalisedValue)
    {
        p->parameter (parameterIndex).setValueNotifyingHost (normalisedValue);
    }

    // Runs `input` through processBlock (or processBlockBypassed) in blocks of `blockSize`.
    Signal run (const Signal& input, bool bypassed = false, int blockSize = 0)
    {
        blockSize = blockSize > 0 ? blockSize : block;
        const auto length = (int) input[0].size();
        Signal output ((size_t) channels, std::vector<float> ((size_t) length));
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += blockSize)
        {
            const int n = juce::jmin (blockSize, length - start);
            buffer.setSize (channels, n, false, false, true);
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, 0, input[(size_t) ch].data() + start, n);

            if (bypassed)
                p->processBlockBypassed (buffer, midi);
            else
                p->processBlock (buffer, midi);

            for (int ch = 0; ch < channels; ++ch)
                std::copy_n (buffer.getReadPointer (ch), n, output[(size_t) ch].data() + start);
        }
        return output;
    }

    Signal silence (double seconds) const
    {
        return Signal ((size_t) channels, std::vector<float> ((size_t) (seconds * rate)));
    }

    Signal phrase() const { return tallowfen::TestPhrase::render (rate, channels); }

    PreparedProcessor p;
    double rate;
    int block;
    int channels;
};
