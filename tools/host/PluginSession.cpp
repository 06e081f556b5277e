#include "tools/host/PluginSession.h"

PluginSession::PluginSession (const ProcessorEnvironment& environment)
    : processor (std::make_unique<BrasswickAudioProcessor> (environment))
{
}

PluginSession::~PluginSession()
{
    closeEditor();
    if (preparedBlockSize > 0)
        processor->releaseResources();
}

juce::Result PluginSession::setChannels (int numChannels)
{
    const auto channels = juce::AudioChannelSet::canonicalChannelSet (numChannels);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);

    if (! processor->setBusesLayout (layout))
        return juce::Result::fail ("the plug-in does not accept " + juce::String (numChannels) + " channels");

    return juce::Result::ok();
}

void PluginSession::restoreState (const juce::MemoryBlock& state)
{
    processor->setStateInformation (state.getData(), (int) state.getSize());
}

void PluginSession::loadPreset (const juce::File& presetFile)
{
    processor->loadPresetFile (presetFile);
}

juce::AudioProcessorParameterWithID* PluginSession::findParameter (const juce::String& paramID) const
{
    for (auto* parameter : processor->getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (withID->paramID == paramID)
                return withID;

    return nullptr;
}

juce::Result PluginSession::checkParameterIDs (const juce::Array<HostOptions::ParameterValue>& values) const
{
    for (const auto& value : values)
        if (findParameter (value.paramID) == nullptr)
            return juce::Result::fail ("unknown parameter ID '" + value.paramID + "'");

    return juce::Result::ok();
}

void PluginSession::setParameters (const juce::Array<HostOptions::ParameterValue>& values)
{
    for (const auto& value : values)
        if (auto* parameter = findParameter (value.paramID))
            parameter->setValueNotifyingHost (value.normalisedValue);
}

void PluginSession::prepare (double sampleRate, int blockSize)
{
    const juce::ScopedLock lock (processor->getCallbackLock());
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    preparedSampleRate = sampleRate;
    preparedBlockSize = blockSize;
}

juce::Result PluginSession::openEditor()
{
    if (! processor->hasEditor())
        return juce::Result::ok();

    // The AAX wrapper holds the callback lock while it builds the editor.
    const juce::ScopedLock lock (processor->getCallbackLock());
    editor.reset (processor->createEditorIfNeeded());
    if (editor == nullptr)
        return juce::Result::fail ("the plug-in did not create its editor");

    return juce::Result::ok();
}

void PluginSession::closeEditor()
{
    editor.reset();
}

void PluginSession::process (juce::AudioBuffer<float>& buffer, bool bypassed, bool reprepareWhenLarger)
{
    const juce::ScopedLock lock (processor->getCallbackLock());

    if (reprepareWhenLarger && buffer.getNumSamples() > preparedBlockSize)
    {
        processor->setRateAndBufferSizeDetails (preparedSampleRate, buffer.getNumSamples());
        processor->prepareToPlay (preparedSampleRate, buffer.getNumSamples());
        preparedBlockSize = buffer.getNumSamples();
    }

    midi.clear();
    if (bypassed)
        processor->processBlockBypassed (buffer, midi);
    else
        processor->processBlock (buffer, midi);
}

juce::MemoryBlock PluginSession::saveState()
{
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    return state;
}
