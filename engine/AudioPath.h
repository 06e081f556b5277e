#pragma once

#include <array>
#include <memory>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/dsp/CircuitBlockPath.h"
#include "engine/dsp/CircuitModel.h"
#include "engine/dsp/CircuitTableCache.h"
#include "engine/dsp/DryDelayLine.h"
#include "engine/dsp/NoiseGate.h"
#include "engine/dsp/OnePole.h"
#include "engine/dsp/OutputFilterBank.h"
#include "platform/foleys_LevelMeterSource.h"

// The work of one instance's audio thread: the gains, the oversampler, the circuits, the output
// filters, the dry path with its mix and the gate. Everything here belongs to the audio thread
// (and to prepareToPlay, which the host calls under its callback lock); the processor owns it
// privately and hands it the parameters' values.
class AudioPath
{
public:
    // The framework's half-band IIR stages, twice: 4x.
    static constexpr int oversamplingStages = 2;
    static constexpr int oversamplingFactor = 1 << oversamplingStages;
    // Each half of the output's fade around an HQ switch (raised cosine): long enough that the
    // fade itself makes no click, short enough to compare the two modes by ear.
    static constexpr double hqSwitchFadeMs = 5.0;

    // Knob values as the parameters hold them: normalised, except the two gains in dB.
    struct Controls
    {
        bool toAmp = false;
        int circuit = 0;
        float dist = 0.0f;
        float tone = 0.0f;
        float level = 0.0f;
        float inputGainDb = 0.0f;
        float outputGainDb = 0.0f;
        float gate = 0.0f;
        float mix = 0.0f;
    };

    AudioPath();

    // Sizes the buffers for `maximumBlockSize`. After the first call and after a change of rate,
    // it also takes the clipper tables for the rate and prepares every stage for `circuit`, and
    // returns true: the caller then hands over the parameters and resets.
    bool prepare (double sampleRate, int maximumBlockSize, bool first, int circuit);
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }

    // Parameter values, at the start of a block (or in prepare). The power target and the HQ
    // switch are taken every block; `circuit` is the circuit an HQ switch prepares when none has
    // been applied yet.
    void setPowerTarget (float target) noexcept { powerSmoother.target = target; }
    // A change of HQ fades the output out over hqSwitchFadeMs, switches between two samples and
    // fades it in again; asked back before the switch, it fades in without one. Right after a
    // prepare or reset, before any block, it switches at once.
    void setHq (bool wanted, int circuit);
    // True from a change of HQ until the switch has been made.
    bool isHqSwitchPending() const noexcept { return hqWanted != hqActive; }
    // Returns true when the circuit changed (it then fades into the new one).
    bool setControls (const Controls& controls);
    // The circuit the circuits' models applied last.
    int getAppliedCircuit() const noexcept { return circuits[0].circuitIndex; }

    // Clears the channels beyond the inputs and replaces what is not a number; false when there
    // is nothing to process (not prepared, or no channels).
    bool takeInput (juce::AudioBuffer<float>& buffer, int numInputs) noexcept;
    // Runs a block that takeInput accepted, in place. `numInputs` and `numOutputs` are the buses'
    // channel counts; `inputMeter` sees the input scaled by the input gain. False when the block
    // held no samples.
    bool process (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs,
                  foleys::LevelMeterSource& inputMeter);
    // Delays the input by `reportedLatency`, the latency the host was last told and
    // compensates, whatever HQ is in force.
    void processBypassed (juce::AudioBuffer<float>& buffer, int numInputs, int reportedLatency);

    // Clears every filter, smoother, gate, ring and the oversampler.
    void reset();

    int wetLatencySamples() const noexcept { return latencySamplesFor (hqActive); }
    // The latency with HQ on or off, whichever is in force: fixed at construction, so any thread
    // may ask what a switch will bring before the audio thread makes it.
    int latencySamplesFor (bool hq) const noexcept { return hq ? hqLatencySamples : 0; }

    // The clipper tables for the base rate or for 4x; nullptr before the first prepare.
    const tallowfen::CircuitTableBank* getCircuitTables (bool hqRate) const noexcept
    {
        return (hqRate ? hqRateTables : baseRateTables).get();
    }

    //==============================================================================
    double dspSampleRate = 44100.0;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampling;
    const int hqLatencySamples; // the oversampler's, to the nearest sample
    bool hqActive = false;
    int currentCircuit = -1;

    float inputGain = 1.0f;  // linear, wet path only
    float outputGain = 1.0f; // linear, wet path only
    tallowfen::OnePoleSmoother powerSmoother;
    tallowfen::OnePoleSmoother mixSmoother;
    bool gateEnabled = false;
    juce::AudioBuffer<float> dryBuffer;
    std::array<tallowfen::DryDelayLine, 2> dryDelay;
    std::array<tallowfen::CircuitModel, 2> circuits;
    std::array<tallowfen::OutputFilterBank, 2> outputFilters;
    std::array<tallowfen::NoiseGate, 2> noiseGates;
    std::array<tallowfen::OnePoleSection, 2> gateKeyFilters;

private:
    void prepareDsp (double circuitRate, int circuit);
    void switchHqNow (int circuit) noexcept;
    // Applies the HQ switch's fade to `numSamples` output samples from `startSample`.
    void applyHqSwitchFade (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    void processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int numInputs,
                       int numOutputs, foleys::LevelMeterSource& inputMeter);
    void processCircuit (juce::dsp::ProcessContextReplacing<float> context);
    void mixDryAndWet (float* const* channels, int numChannels, int numSamples);
    void applyGate (float* const* channels, int numChannels, int numSamples);
    bool channelStateIsFinite (size_t ch) const noexcept;
    void clearChannelState (size_t ch) noexcept;

    // Clipper tables for the base rate and for 4x, taken from the process's cache by prepare
    // when the rate changes, so that neither a circuit switch nor an HQ switch builds anything
    // on the audio thread.
    tallowfen::CircuitTableCache::Bank baseRateTables;
    tallowfen::CircuitTableCache::Bank hqRateTables;
    tallowfen::CircuitBlockPath circuitPath;
    juce::AudioBuffer<float> meterBuffer; // input scaled by inputGain, for the input meter
    juce::AudioBuffer<float> mixScratch;  // per channel: the dry history, then the aligned dry
    int preparedBlockSize = 0;

    // The HQ switch: wanted (from the parameter) and in force (hqActive) differ until the output
    // has faded out. The fade position counts base-rate samples from silence (0) to full level
    // (hqFadeLength).
    bool hqWanted = false;
    int hqSwitchCircuit = 0;
    int hqFadeLength = 1;
    int hqFadePosition = 1;
    bool processedSinceReset = false;
    float lastDist = 0.0f, lastTone = 0.0f, lastLevel = 0.0f; // the knobs an HQ switch applies again

    JUCE_DECLARE_NON_COPYABLE (AudioPath)
};
