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

std::vector<float> parameterValues (BrasswickAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}
