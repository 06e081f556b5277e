#include "engine/BrasswickAudioProcessor.h"

// The processor's audio path: preparing, taking over parameters at the start of a block, and
// processing blocks. Runs on the host's audio thread (and prepareToPlay under its callback lock).

void BrasswickAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const bool first = firstPreparePending.load();
    const bool rateChanged = sampleRate != dspSampleRate;
    dspSampleRate = sampleRate;

    oversampling->initProcessing ((size_t) juce::jmax (1, maximumExpectedSamplesPerBlock));

    if (first)
    {
        prepareDsp (sampleRate * (hqActive ? 4.0 : 1.0));
        updateParameters();
        reset();
        // A document loaded, or values a host set, before this point are kept; a fresh
        // instance returns to its defaults.
        resetParametersTo (stateLoaded.load() || valuesSetBeforePrepare.load());
        firstPreparePending.store (false);
    }
    else if (rateChanged)
    {
        prepareDsp (sampleRate * (hqActive ? 4.0 : 1.0));
        updateParameters();
        reset();
        resetParametersTo (true);
    }
}

void BrasswickAudioProcessor::resetParametersTo (bool keepCurrentValues)
{
    std::array<float, numParameters> values {};
    for (size_t i = 0; i < parameterObjects.size(); ++i)
        values[i] = keepCurrentValues ? parameterObjects[i]->getValue() : parameterObjects[i]->getDefaultValue();

    for (size_t i = 0; i < parameterObjects.size(); ++i)
    {
        parameterObjects[i]->setValue (values[i]);
        parameterObjects[i]->sendValueChangedMessageToListeners (values[i]);
    }
}

void BrasswickAudioProcessor::prepareDsp (double)
{
}

void BrasswickAudioProcessor::updateParameters()
{
    const bool hqWanted = parameterObjects[hqIndex]->getValue() >= 0.5f;
    if (hqWanted != hqActive)
    {
        hqActive = hqWanted;
        oversampling->reset();
        prepareDsp (dspSampleRate * (hqActive ? 4.0 : 1.0));
    }

    if (! parametersChanged.exchange (false, std::memory_order_acq_rel))
        return;

    const auto circuit = QV_NewFloatParameter::circuitIndexFor (
        parameterObjects[circuitIndex]->range, parameterObjects[circuitIndex]->getValue());
    if (circuit != currentCircuit)
    {
        requestedCircuit.store (circuit);
        circuitNameIndex.store (circuit);
        currentCircuit = circuit;
        circuitChanged.store (true);
    }
}

void BrasswickAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    for (auto ch = juce::jmin (getTotalNumInputChannels(), 2); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    updateParameters();
}

void BrasswickAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    for (auto ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

void BrasswickAudioProcessor::reset()
{
    oversampling->reset();
}

