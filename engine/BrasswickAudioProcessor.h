#pragma once

#include <atomic>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/AudioPath.h"
#include "engine/CorrectedValueReporter.h"
#include "engine/LatencyReporter.h"
#include "engine/ParameterTable.h"
#include "engine/PresetDocument.h"
#include "engine/ProcessorEnvironment.h"
#include "engine/QV_FloatParameter.h"
#include "services/PluginSettings.h"
#include "services/QV_NewsfeedProcessor.h"
#include "platform/foleys_LevelMeter.h"

// One plug-in instance: owns the parameters, the audio path, the meter feeds, the settings record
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

    // The LV2 wrapper offers every program to hosts as a preset, and choosing the one program
    // changes nothing: the LV2 offers none. Other formats keep the one program that their hosts
    // expect. Selecting a program never touches the values, so a host that selects the first
    // program as it loads a session keeps the user's sound.
    int getNumPrograms() override { return wrapperType == wrapperType_LV2 ? 0 : 1; }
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
    // False, with nothing changed, when the file is missing, unreadable or not a preset document.
    bool loadPresetFile (const juce::File& file);

    QV_FloatParameterBase& parameter (int index) const { return *parameterObjects[(size_t) index]; }

    juce::String getCurrentPresetName() const;
    void setCurrentPresetName (const juce::String& newName);

    // The clipper tables the circuits read at the base rate or at 4x; nullptr before the first
    // prepareToPlay. Instances prepared at one rate share them.
    const tallowfen::CircuitTableBank* getCircuitTables (bool hqRate) const noexcept
    {
        return audioPath.getCircuitTables (hqRate);
    }

    // Name of the circuit that the audio thread applied last (empty before the first one).
    juce::String getCircuitName() const;

    //==============================================================================
    // What hosts, the editor and services share with the instance. Atomics: any thread. Plain
    // members: the message thread only. Declared first so that the settings go last; the news
    // objects, declared last, go first.
    std::unique_ptr<PluginSettings> settings;                       // message thread
    float currentPresetIndex = 0.0f;                                // message thread
    std::atomic<int> newCurrentWidth { 700 };                       // any thread
    std::atomic<int> newCurrentHeight { 540 };                      // any thread

    // Host parameters (each value an atomic: any thread reads or sets it).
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

    std::atomic<int> requestedCircuit { 0 };      // any thread; the audio thread stores what it applies
    std::atomic<bool> circuitChanged { false };   // set by the audio thread, cleared by the editor
    std::atomic<bool> savingUserPreset { false }; // any thread
    const juce::uint32 constructionTime;          // read-only after construction

    // Fed by the audio thread, read by the editor's meters.
    foleys::LevelMeterSource inputMeterSource;
    foleys::LevelMeterSource outputMeterSource;

    corvane::QV_NewsfeedProcessor newsfeedProcessor; // message thread
    bool newsfeedEnabled = true;                     // message thread

private:
    friend class QV_NewFloatParameter;
    friend struct ProcessorTestAccess;

    void createParameters();
    void resetParametersTo (bool keepCurrentValues);
    // Hands the parameters' values to the audio path; audio thread (and prepareToPlay).
    void takeOverParameters();
    // HQ as the parameter holds it: on from half-way up.
    bool hqParameterIsOn() const noexcept;
    // The latency the next blocks work with: that of the HQ switch as the parameter holds it.
    int latencyOfParameters() const noexcept;
    void noteParameterSet() noexcept;
    // The LV2 wrapper passes a value to its host only when the value is announced, and answers no
    // request for the current ones: after an insert, a restore or a preset load its host is told
    // every value. Other wrappers hear nothing more. Never on the audio thread (the announcement
    // takes the listeners' lock); the LV2 wrapper prepares and restores on the host's other threads.
    void announceEveryValueToLv2Host();

    const ProcessorEnvironment environment;
    std::array<QV_FloatParameterBase*, numParameters> parameterObjects {};

    std::atomic<bool> firstPreparePending { true };
    std::atomic<bool> stateLoaded { false };
    std::atomic<float> powerTarget { 1.0f };
    std::atomic<bool> parametersChanged { true };
    std::atomic<juce::uint32> stateRestoreTime { 0 };
    int loadedVersion[3] { 0, 0, 0 }; // message thread

    // Set when someone other than the constructor sets a value before the first prepare: such a
    // value is kept there like a loaded document.
    std::atomic<bool> valuesSetBeforePrepare { false };
    bool constructing = true;
    std::atomic<bool> stateRestoredOnce { false };

    std::atomic<int> circuitNameIndex { -1 };

    AudioPath audioPath; // audio thread (and prepareToPlay under the callback lock)
    mutable juce::SpinLock presetNameLock;
    juce::String currentPresetName;
    LatencyReporter latencyReporter { *this };
    CorrectedValueReporter correctedValueReporter { parameterObjects };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrasswickAudioProcessor)
};
