#include "engine/AudioPath.h"

#include "engine/dsp/Exp10.h"
#include "engine/dsp/FiniteSamples.h"

#include <cmath>

namespace
{
constexpr float silentGainDb = -100.0f;
constexpr double gateOnThreshold = 0.001;

inline float linearGain (float dB) noexcept
{
    return dB <= silentGainDb ? 0.0f : tallowfen::exp10Single (0.05f * dB);
}

std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler()
{
    auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> (2);
    for (int stage = 0; stage < AudioPath::oversamplingStages; ++stage)
        oversampler->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, 0.05f, -90.0f, 0.05f,
                                           -90.0f);
    return oversampler;
}
} // namespace

AudioPath::AudioPath()
    : oversampling (makeOversampler()),
      hqLatencySamples (juce::roundToInt (oversampling->getLatencyInSamples()))
{
}

bool AudioPath::prepare (double sampleRate, int maximumBlockSize, bool first, int circuit)
{
    const bool rateChanged = sampleRate != dspSampleRate;
    dspSampleRate = sampleRate;

    preparedBlockSize = juce::jmax (1, maximumBlockSize);
    dryBuffer.setSize (2, preparedBlockSize);
    meterBuffer.setSize (2, preparedBlockSize);
    mixScratch.setSize (4, preparedBlockSize + (int) oversampling->getLatencyInSamples() + 2);
    oversampling->initProcessing ((size_t) preparedBlockSize);
    hqFadeLength = juce::jmax (1, juce::roundToInt (sampleRate * hqSwitchFadeMs * 0.001));
    hqFadePosition = juce::jmin (hqFadePosition, hqFadeLength);

    if (! (first || rateChanged))
        return false;

    hqFadePosition = hqFadeLength;
    processedSinceReset = false;

    // Everything a circuit switch or an HQ switch needs, built here and never on the audio
    // thread.
    if (baseRateTables == nullptr || baseRateTables->getRate() != sampleRate)
    {
        const auto banks = tallowfen::CircuitTableCache::acquire ({ sampleRate, sampleRate * oversamplingFactor });
        baseRateTables = banks[0];
        hqRateTables = banks[1];
    }
    for (auto& line : dryDelay)
        line.allocate (sampleRate * oversamplingFactor);

    prepareDsp (sampleRate * (hqActive ? oversamplingFactor : 1), circuit);
    return true;
}

void AudioPath::prepareDsp (double circuitRate, int circuit)
{
    const double baseRate = hqActive ? dspSampleRate : circuitRate;
    const auto& tables = hqActive ? *hqRateTables : *baseRateTables;
    jassert (tables.getRate() == circuitRate);

    for (size_t ch = 0; ch < 2; ++ch)
    {
        dryDelay[ch].prepare (circuitRate);
        tallowfen::prepareGateKeyFilter (gateKeyFilters[ch], baseRate);
        noiseGates[ch].prepare (baseRate);
        circuits[ch].prepare (tables, circuit);
        outputFilters[ch].prepare (circuitRate);
    }

    for (auto* smoother : { &powerSmoother, &mixSmoother })
    {
        smoother->setRate (baseRate);
        smoother->state = 0.0f;
    }
}

void AudioPath::setHq (bool wanted, int circuit)
{
    hqWanted = wanted;
    hqSwitchCircuit = circuit;

    // Nothing has been played since the restart: there is nothing to fade out.
    if (isHqSwitchPending() && ! processedSinceReset)
        switchHqNow (circuit);
}

void AudioPath::switchHqNow (int circuit) noexcept
{
    hqActive = hqWanted;
    oversampling->reset();

    // Only what runs at the circuit rate starts again; the gates, the dry mix and the power
    // cross-fade run at the base rate and carry on.
    const double circuitRate = dspSampleRate * (hqActive ? oversamplingFactor : 1);
    const auto& tables = hqActive ? *hqRateTables : *baseRateTables;
    const int applied = currentCircuit >= 0 ? currentCircuit : circuit;
    for (size_t ch = 0; ch < 2; ++ch)
    {
        dryDelay[ch].prepare (circuitRate);
        circuits[ch].prepare (tables, applied);
        circuits[ch].setKnobs (lastDist, lastTone, lastLevel);
        outputFilters[ch].prepare (circuitRate);
    }
}

bool AudioPath::setControls (const Controls& controls)
{
    for (auto& circuit : circuits)
        circuit.toAmp = controls.toAmp;

    const bool circuitChanged = controls.circuit != currentCircuit;
    if (circuitChanged)
    {
        for (auto& model : circuits)
            model.setCircuit (controls.circuit);

        currentCircuit = controls.circuit;

        for (auto& model : circuits)
            model.startFade();
    }

    for (auto& model : circuits)
        model.setKnobs (controls.dist, controls.tone, controls.level);
    lastDist = controls.dist;
    lastTone = controls.tone;
    lastLevel = controls.level;

    inputGain = linearGain (controls.inputGainDb);
    outputGain = linearGain (controls.outputGainDb);

    gateEnabled = (double) controls.gate > gateOnThreshold;
    const float threshold = tallowfen::noiseGateThreshold (controls.gate);
    for (auto& gate : noiseGates)
        gate.threshold = threshold;

    mixSmoother.target = controls.mix;
    return circuitChanged;
}

bool AudioPath::takeInput (juce::AudioBuffer<float>& buffer, int numInputs) noexcept
{
    if (! buffer.hasBeenCleared())
        for (auto ch = juce::jmin (numInputs, 2); ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());

    if (preparedBlockSize == 0 || buffer.getNumChannels() == 0)
        return false;

    // Infinity or NaN from the host would stay in every recursion it reaches: the DSP, the dry
    // path included, sees only numbers.
    if (! buffer.hasBeenCleared())
        for (int ch = 0; ch < juce::jmin (buffer.getNumChannels(), 2); ++ch)
            tallowfen::replaceNonFinite (buffer.getWritePointer (ch), buffer.getNumSamples());

    return true;
}

bool AudioPath::process (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs,
                         foleys::LevelMeterSource& inputMeter)
{
    // A host may send more than it promised: the buffers are never run past their size. A
    // chunk also ends where the fade before an HQ switch reaches silence, so the switch falls
    // between two samples.
    const int numSamples = buffer.getNumSamples();
    for (int start = 0; start < numSamples;)
    {
        int chunk = juce::jmin (preparedBlockSize, numSamples - start);
        if (isHqSwitchPending())
            chunk = juce::jmin (chunk, hqFadePosition);

        if (chunk > 0)
        {
            processChunk (buffer, start, chunk, numInputs, numOutputs, inputMeter);
            applyHqSwitchFade (buffer, start, chunk);
            start += chunk;
        }

        if (isHqSwitchPending() && hqFadePosition == 0)
            switchHqNow (hqSwitchCircuit);
    }

    if (numSamples > 0)
        processedSinceReset = true;
    return numSamples > 0;
}

void AudioPath::applyHqSwitchFade (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const bool fadingOut = isHqSwitchPending();
    if (! fadingOut && hqFadePosition >= hqFadeLength)
        return;

    const int step = fadingOut ? -1 : 1;
    const auto gainAt = [this] (int position)
    { return 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * (float) position / (float) hqFadeLength); };

    int position = hqFadePosition;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        float* samples = buffer.getWritePointer (ch, startSample);
        position = hqFadePosition;
        for (int i = 0; i < numSamples; ++i)
        {
            position = juce::jlimit (0, hqFadeLength, position + step);
            samples[i] *= gainAt (position);
        }
    }
    hqFadePosition = position;
}

void AudioPath::processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int numInputs,
                              int numOutputs, foleys::LevelMeterSource& inputMeter)
{
    const bool stereo = numInputs == 2 && numOutputs == 2 && buffer.getNumChannels() >= 2;
    const int numProcessed = stereo ? 2 : 1;
    const int numMeasured = juce::jmin (buffer.getNumChannels(), 2);

    for (int ch = 0; ch < numMeasured; ++ch)
        dryBuffer.copyFrom (ch, 0, buffer, ch, startSample, numSamples);

    // Same capacity as prepared, so no reallocation.
    meterBuffer.setSize (numMeasured, numSamples, false, false, true);
    for (int ch = 0; ch < numMeasured; ++ch)
        juce::FloatVectorOperations::copyWithMultiply (meterBuffer.getWritePointer (ch), dryBuffer.getReadPointer (ch),
                                                       inputGain, numSamples);
    inputMeter.measureBlock (meterBuffer);

    float* channels[2] {};
    for (int ch = 0; ch < numProcessed; ++ch)
        channels[ch] = buffer.getWritePointer (ch, startSample);

    juce::dsp::AudioBlock<float> block (channels, (size_t) numProcessed, (size_t) numSamples);
    processCircuit (juce::dsp::ProcessContextReplacing<float> (block));

    if (! stereo)
        for (int ch = 1; ch < buffer.getNumChannels(); ++ch)
            buffer.copyFrom (ch, startSample, buffer, 0, startSample, numSamples);

    mixDryAndWet (channels, numProcessed, numSamples);

    if (gateEnabled)
        applyGate (channels, numProcessed, numSamples);

    // Numbers can still overflow on the way (a host sending 1e38 at full input gain): a channel
    // that ends the block with anything but numbers in its output or its state starts afresh,
    // silent for this block.
    bool anyRestarted = false;
    for (int ch = 0; ch < numProcessed; ++ch)
    {
        if (tallowfen::allFinite (channels[ch], numSamples) && channelStateIsFinite ((size_t) ch))
            continue;

        clearChannelState ((size_t) ch);
        juce::FloatVectorOperations::clear (channels[ch], numSamples);
        if (! stereo)
            for (int copy = 1; copy < buffer.getNumChannels(); ++copy)
                buffer.clear (copy, startSample, numSamples);
        anyRestarted = true;
    }

    // The oversampler keeps both channels in one object and restarts them together.
    if (anyRestarted && hqActive)
        oversampling->reset();
}

bool AudioPath::channelStateIsFinite (size_t ch) const noexcept
{
    return circuits[ch].hasFiniteState() && outputFilters[ch].hasFiniteState() && noiseGates[ch].hasFiniteState()
           && std::isfinite (gateKeyFilters[ch].state);
}

void AudioPath::clearChannelState (size_t ch) noexcept
{
    circuits[ch].clearState();
    outputFilters[ch].clearState();
    noiseGates[ch].clearState();
    gateKeyFilters[ch].state = 0.0f;
    dryDelay[ch].clear();
}

void AudioPath::processCircuit (juce::dsp::ProcessContextReplacing<float> context)
{
    // Flush-to-zero and denormals-are-zero are on for the whole block (the processor's
    // processBlock).
    auto& outputBlock = context.getOutputBlock();
    auto circuitBlock = hqActive ? oversampling->processSamplesUp (context.getInputBlock()) : outputBlock;

    float* channels[2] {};
    const auto numChannels = (int) juce::jmin (circuitBlock.getNumChannels(), (size_t) 2);
    for (int ch = 0; ch < numChannels; ++ch)
        channels[ch] = circuitBlock.getChannelPointer ((size_t) ch);

    circuitPath.process (circuits.data(), outputFilters.data(), channels, numChannels,
                         (int) circuitBlock.getNumSamples(), inputGain, outputGain);

    if (hqActive)
        oversampling->processSamplesDown (outputBlock);
}

void AudioPath::mixDryAndWet (float* const* channels, int numChannels, int numSamples)
{
    // The dry path waits for the wet one by the oversampler's exact, fractional latency.
    const float latency = hqActive ? oversampling->getLatencyInSamples() : 0.0f;
    const int wholeSamples = (int) latency;
    const float fraction = latency - (float) wholeSamples;

    // The dry input of each channel, aligned: from the ring's latest samples followed by this
    // block's, so that x[i - j] is history[wholeSamples + 1 + i - j].
    const float* aligned[2] {};
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& line = dryDelay[(size_t) ch];
        const float* dry = dryBuffer.getReadPointer (ch);
        aligned[ch] = dry;

        if (hqActive)
        {
            float* history = mixScratch.getWritePointer (ch);
            line.copyLatest (history, wholeSamples + 1);
            std::copy (dry, dry + numSamples, history + wholeSamples + 1);

            float* delayed = mixScratch.getWritePointer (2 + ch);
            for (int i = 0; i < numSamples; ++i)
                delayed[i] = (1.0f - fraction) * history[i + 1] + fraction * history[i];
            aligned[ch] = delayed;
        }

        line.pushBlock (dry, numSamples);
    }

    const auto mix = [] (float d, float w, float m, float p) { return d * (1.0f - p) + (d * (1.0f - m) + w * m) * p; };

    // Once both smoothers have settled they are constants and the channels run on their own;
    // until then one value of each per sample, shared by the channels.
    if (mixSmoother.isSettled() && powerSmoother.isSettled())
    {
        const float m = mixSmoother.state;
        const float p = powerSmoother.state;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* d = aligned[ch];
            float* out = channels[ch];
            for (int i = 0; i < numSamples; ++i)
                out[i] = mix (d[i], out[i], m, p);
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mixSmoother.next();
        const float p = powerSmoother.next();
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] = mix (aligned[ch][i], channels[ch][i], m, p);
    }
}

void AudioPath::applyGate (float* const* channels, int numChannels, int numSamples)
{
    for (int ch = 0; ch < numChannels; ++ch)
        tallowfen::processGateBlock (noiseGates[(size_t) ch], gateKeyFilters[(size_t) ch], dryBuffer.getReadPointer (ch),
                                     channels[ch], numSamples);
}

void AudioPath::processBypassed (juce::AudioBuffer<float>& buffer, int numInputs, int reportedLatency)
{
    if (! buffer.hasBeenCleared())
        for (auto ch = numInputs; ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());

    // The host compensates the latency it was told, which may differ from the wet path's for a
    // while (a restored state, an HQ switch not yet reported): the bypassed signal must arrive
    // just as late as the host expects. The dry rings carry the input history across both
    // transitions, and across a latency that grows while bypassed, so they hear every sample.
    if (preparedBlockSize == 0)
        return;

    const int numChannels = juce::jmin (numInputs, buffer.getNumChannels(), 2);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& line = dryDelay[(size_t) ch];
        const int latency = juce::jlimit (0, line.capacity - 1, reportedLatency);
        float* samples = buffer.getWritePointer (ch);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            line.push (std::isfinite (samples[i]) ? samples[i] : 0.0f);
            if (latency > 0)
                samples[i] = line.past (latency);
        }
    }
}

void AudioPath::reset()
{
    // The output starts again: a pending HQ switch is made with the next block, without a fade.
    hqFadePosition = hqFadeLength;
    processedSinceReset = false;
    oversampling->reset();
    for (size_t ch = 0; ch < 2; ++ch)
        clearChannelState (ch);
    powerSmoother.state = 0.0f;
    mixSmoother.state = 0.0f;
}
