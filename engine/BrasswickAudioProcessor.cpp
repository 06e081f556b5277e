#include "engine/BrasswickAudioProcessor.h"

BrasswickAudioProcessor::BrasswickAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

BrasswickAudioProcessor::~BrasswickAudioProcessor() = default;

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrasswickAudioProcessor();
}
