#pragma once

#include <memory>
#include <vector>

#include "engine/BrasswickAudioProcessor.h"

// A unique folder under the system's temporary folder, removed with everything in it.
struct TemporaryFolder
{
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    juce::File folder;
};

// Environment that keeps an instance away from the real folders and the network.
ProcessorEnvironment isolatedEnvironment (const juce::File& baseFolder);

// A processor on its own temporary base folder, news off.
struct IsolatedProcessor
{
    IsolatedProcessor();

    TemporaryFolder base;
    std::unique_ptr<BrasswickAudioProcessor> processor;

    BrasswickAudioProcessor* operator->() const { return processor.get(); }
    BrasswickAudioProcessor& operator*() const { return *processor; }
};

// An isolated processor with one or two channels in and out, prepared as a host prepares it.
struct PreparedProcessor : IsolatedProcessor
{
    PreparedProcessor (double sampleRate, int blockSize, int numChannels = 2);
};

// Normalised values of every parameter, in list order.
std::vector<float> parameterValues (BrasswickAudioProcessor& processor);
