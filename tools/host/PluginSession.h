#pragma once

#include "engine/BrasswickAudioProcessor.h"
#include "tools/host/HostOptions.h"

#include <memory>

// The real plug-in instance, driven as an AAX host drives it. Message-thread calls except
// process(), which stands for the host's render callback.
class PluginSession
{
public:
    explicit PluginSession (const ProcessorEnvironment& environment);
    ~PluginSession();

    juce::AudioProcessor& getProcessor() noexcept { return *processor; }

    juce::Result setChannels (int numChannels);
    void restoreState (const juce::MemoryBlock& state);
    void loadPreset (const juce::File& presetFile);

    // Fails naming the first ID the processor does not have; then no value is set.
    juce::Result checkParameterIDs (const juce::Array<HostOptions::ParameterValue>& values) const;
    void setParameters (const juce::Array<HostOptions::ParameterValue>& values);

    void prepare (double sampleRate, int blockSize);

    // Does nothing when the processor has no editor.
    juce::Result openEditor();
    void closeEditor();

    // One block under the callback lock. A block larger than prepared is prepared for first when
    // reprepareWhenLarger is set, as the AAX wrapper does; otherwise it goes in as it is.
    void process (juce::AudioBuffer<float>& buffer, bool bypassed, bool reprepareWhenLarger);

    juce::MemoryBlock saveState();

private:
    juce::AudioProcessorParameterWithID* findParameter (const juce::String& paramID) const;

    std::unique_ptr<BrasswickAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::MidiBuffer midi;
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;
};
