#pragma once

#include <atomic>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/LatencyReporter.h"
#include "engine/ParameterTable.h"
#include "engine/PresetDocument.h"
#include "engine/ProcessorEnvironment.h"
#include "engine/QV_FloatParameter.h"
#include "services/PluginSettings.h"
#include "services/QV_NewsfeedProcessor.h"
#include "engine/dsp/CircuitBlockPath.h"
#include "engine/dsp/CircuitModel.h"
#include "engine/dsp/CircuitTableCache.h"
#include "engine/dsp/DryDelayLine.h"
#include "engine/dsp/NoiseGate.h"
#include "engine/dsp/OnePole.h"
#include "engine/dsp/OutputFilterBank.h"
#include "platform/foleys_LevelMeter.h"

// One plug-in instance: owns the parameters, the DSP state, the meter feeds, the settings record
// and the news objects, and turns its state into the preset document and back.
class BrasswickAudioProcessor : public juce::AudioProcessor
{
public:
    BrasswickAudioProcessor();
    explicit BrasswickAudioProcessor (const ProcessorEnvironment& environment);
    ~BrasswickAudioProcessor() override;

    //==============================================================================
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    // Clears every filter, smoother, gate, ring and the oversampler: the next block starts from
    // silence, as after the first prepare.
    void reset() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // The one program carries the product's name: hosts list it, and a name such as "Default"
    // would promise a reset that choosing it does not do.
    const juce::String getProgramName (int) override { return getName(); }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Preset document, on the message thread.
    void writePresetXml (juce::XmlElement& xml);
    void writePresetXml (juce::XmlElement& xml, PresetDocument::Purpose purpose);
    void readPresetXml (const juce::XmlElement& xml);
    void loadPresetFile (const juce::File& file);

    QV_FloatParameterBase& parameter (int index) const { return *parameterObjects[(size_t) index]; }

    juce::String getCurrentPresetName() const;
    void setCurrentPresetName (const juce::String& newName);

    // The clipper tables the circuits read at the base rate or at 4x; nullptr before the first
    // prepareToPlay. Instances prepared at one rate share them.
    const tallowfen::CircuitTableBank* getCircuitTables (bool hqRate) const noexcept
    {
        return (hqRate ? hqRateTables : baseRateTables).get();
    }

    // Name of the circuit that the audio thread applied last (empty before the first one).
    juce::String getCircuitName() const;

    //==============================================================================
    // Declared first so that it goes last; the news objects, declared last, go first.
    std::unique_ptr<PluginSettings> settings;
    float currentPresetIndex = 0.0f;
    std::atomic<bool> firstPreparePending { true };
    std::atomic<bool> stateLoaded { false };
    std::atomic<int> newCurrentWidth { 700 };
    std::atomic<int> newCurrentHeight { 540 };

    juce::AudioProcessorParameterWithID* hqParameter = nullptr;
    juce::AudioProcessorParameterWithID* powerParameter = nullptr;
    juce::AudioProcessorParameterWithID* levelParameter = nullptr;
    juce::AudioProcessorParameterWithID* toneParameter = nullptr;
    juce::AudioProcessorParameterWithID* distParameter = nullptr;
    juce::AudioProcessorParameterWithID* inputGainParameter = nullptr;
    juce::AudioProcessorParameterWithID* outputGainParameter = nullptr;
    juce::AudioProcessorParameterWithID* mixParameter = nullptr;
    juce::AudioProcessorParameterWithID* gateParameter = nullptr;
    juce::AudioProcessorParameterWithID* circuitParameter = nullptr;
    juce::AudioProcessorParameterWithID* toAmpParameter = nullptr;

    std::atomic<int> requestedCircuit { 0 };
    int currentCircuit = -1; // audio thread only
    std::atomic<bool> circuitChanged { false };
    std::atomic<float> powerTarget { 1.0f };
    std::atomic<bool> parametersChanged { true };
    std::atomic<bool> savingUserPreset { false };

    double dspSampleRate = 44100.0;
    std::atomic<juce::uint32> stateRestoreTime { 0 };
    const juce::uint32 constructionTime;
    int loadedVersion[3] { 0, 0, 0 };

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampling;
    bool hqActive = false;

    // Block processing state: audio thread only (and prepareToPlay under the callback lock).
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
    foleys::LevelMeterSource inputMeterSource;
    foleys::LevelMeterSource outputMeterSource;

    corvane::QV_NewsfeedProcessor newsfeedProcessor;
    bool newsfeedEnabled = true;

private:
    friend class QV_NewFloatParameter;

    void createParameters();
    void resetParametersTo (bool keepCurrentValues);
    void prepareDsp (double circuitRate);
    void updateParameters();
    void processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void processCircuit (juce::dsp::ProcessContextReplacing<float> context);
    void mixDryAndWet (float* const* channels, int numChannels, int numSamples);
    void applyGate (float* const* channels, int numChannels, int numSamples);
    bool channelStateIsFinite (size_t ch) const noexcept;
    void clearChannelState (size_t ch) noexcept;
    int wetLatencySamples() const noexcept; // audio thread
    void noteParameterSet() noexcept;

    const ProcessorEnvironment environment;
    std::array<QV_FloatParameterBase*, numParameters> parameterObjects {};

    // Set when someone other than the constructor sets a value before the first prepare: such a
    // value is kept there like a loaded document.
    std::atomic<bool> valuesSetBeforePrepare { false };
    bool constructing = true;
    std::atomic<bool> stateRestoredOnce { false };

    std::atomic<int> circuitNameIndex { -1 };

    // Clipper tables for the base rate and for 4x, taken from the process's cache by
    // prepareToPlay when the rate changes, so that neither a circuit switch nor an HQ switch
    // builds anything on the audio thread.
    tallowfen::CircuitTableCache::Bank baseRateTables;
    tallowfen::CircuitTableCache::Bank hqRateTables;
    tallowfen::CircuitBlockPath circuitPath;
    juce::AudioBuffer<float> meterBuffer; // input scaled by inputGain, for the input meter
    juce::AudioBuffer<float> mixScratch;  // per channel: the dry history, then the aligned dry
    int preparedBlockSize = 0;
    mutable juce::SpinLock presetNameLock;
    juce::String currentPresetName;
    LatencyReporter latencyReporter { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrasswickAudioProcessor)
};
