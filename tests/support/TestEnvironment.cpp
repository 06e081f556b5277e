#include "support/TestEnvironment.h"

TemporaryFolder::TemporaryFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("tallowfen-test-" + juce::Uuid().toString()))
{
    folder.createDirectory();
}

TemporaryFolder::~TemporaryFolder()
{
    folder.deleteRecursively();
}

ProcessorEnvironment isolatedEnvironment (const juce::File& baseFolder)
{
    ProcessorEnvironment environment;
    environment.baseFolder = baseFolder;
    environment.newsEnabled = false;
    return environment;
}

IsolatedProcessor::IsolatedProcessor()
    : processor (std::make_unique<BrasswickAudioProcessor> (isolatedEnvironment (base.folder)))
{
}

PreparedProcessor::PreparedProcessor (double sampleRate, int blockSize, int numChannels)
{
    if (numChannels == 1)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::mono());
        processor->setBusesLayout (layout);
    }
    processor->prepareToPlay (sampleRate, blockSize);
}

std::vector<float> parameterValues (BrasswickAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}
