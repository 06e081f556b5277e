#include "engine/BrasswickAudioProcessor.h"

#include <algorithm>

#include "editor/BrasswickAudioProcessorEditor.h"
#include "engine/BusLayouts.h"
#include "engine/PresetDocument.h"
#include "engine/dsp/CircuitNames.h"
#include "engine/dsp/FlushToZero.h"
#include "services/DefaultPreset.h"

namespace
{
juce::AudioChannelSet startingChannelSet()
{
    return juce::AudioChannelSet::canonicalChannelSet (acceptedChannelCounts.front());
}
} // namespace

BrasswickAudioProcessor::BrasswickAudioProcessor()
    : BrasswickAudioProcessor (ProcessorEnvironment::fromBuild())
{
}

BrasswickAudioProcessor::BrasswickAudioProcessor (const ProcessorEnvironment& environmentToUse)
    : juce::AudioProcessor (
        BusesProperties().withInput ("Input", startingChannelSet(), true).withOutput ("Output", startingChannelSet(), true)),
      constructionTime (juce::Time::getMillisecondCounter()),
      environment (environmentToUse)
{
    settings = std::make_unique<PluginSettings>();
    if (environment.baseFolder != juce::File())
        settings->baseFolder = environment.baseFolder.getFullPathName();

    createParameters();

    for (auto* p : parameterObjects)
    {
        const auto defaultValue = p->getDefaultValue();
        p->setValue (defaultValue);
        p->sendValueChangedMessageToListeners (defaultValue);
    }

    readSettingsFile (*settings);

    if (const auto defaultPreset = findDefaultPreset (settings->presetsPath))
    {
        settings->defaultPresetFile = *defaultPreset;
        loadPresetFile (*defaultPreset);
    }

    currentPresetIndex = 0.0f;
    newsfeedEnabled = newsfeedProcessor.startUnlessDisabled (*settings, environment.news, environment.newsEnabled);
    constructing = false;
}

BrasswickAudioProcessor::~BrasswickAudioProcessor() = default;

const juce::String BrasswickAudioProcessor::getName() const
{
    return "Tallowfen";
}

void BrasswickAudioProcessor::createParameters()
{
    juce::AudioProcessorParameterWithID** const named[] = { &hqParameter,         &powerParameter, &levelParameter,
                                                            &toneParameter,       &distParameter,  &inputGainParameter,
                                                            &outputGainParameter, &mixParameter,   &gateParameter,
                                                            &circuitParameter,    &toAmpParameter };
    static_assert (std::size (named) == parameterTable.size(), "one named pointer for each row of the parameter table");

    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& spec = parameterTable[i];
        auto* p = new QV_NewFloatParameter (*this, spec.id, spec.name,
                                            juce::NormalisableRange<float> (spec.minimum, spec.maximum),
                                            spec.unit, spec.defaultValue, spec.isSwitch);
        addParameter (p);
        p->randomisable = spec.randomisable;
        parameterObjects[i] = p;
        *named[i] = p;
    }
}

void BrasswickAudioProcessor::noteParameterSet() noexcept
{
    parametersChanged.store (true, std::memory_order_release);

    if (! constructing && firstPreparePending.load (std::memory_order_relaxed))
        valuesSetBeforePrepare.store (true, std::memory_order_relaxed);
}

juce::String BrasswickAudioProcessor::getCurrentPresetName() const
{
    const juce::SpinLock::ScopedLockType lock (presetNameLock);
    return currentPresetName;
}

void BrasswickAudioProcessor::setCurrentPresetName (const juce::String& newName)
{
    // Every name read in (preset file, host state, preset bar) passes here: bounded, it keeps
    // what this instance writes within what it reads back.
    const auto bounded = PresetDocument::boundedPresetName (newName);
    const juce::SpinLock::ScopedLockType lock (presetNameLock);
    currentPresetName = bounded;
}

juce::String BrasswickAudioProcessor::getCircuitName() const
{
    const auto index = circuitNameIndex.load (std::memory_order_relaxed);
    if (index < 0 || index >= tallowfen::numCircuits)
        return {};
    return tallowfen::circuitNames[(size_t) index];
}

//==============================================================================
bool BrasswickAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Counts, not speaker names: the VST3 wrapper's list of pairs compares counts only, and a
    // pair it lets through but the processor refused would be swapped for the wrapper's own
    // nearest pair while the host is told "refused", leaving the host's buffers unmatched.
    const auto channels = layouts.getMainOutputChannelSet().size();

    if (layouts.getMainInputChannelSet().size() != channels)
        return false;

    return std::find (acceptedChannelCounts.begin(), acceptedChannelCounts.end(), channels) != acceptedChannelCounts.end();
}

juce::AudioProcessorEditor* BrasswickAudioProcessor::createEditor()
{
    return new BrasswickAudioProcessorEditor (*this);
}

//==============================================================================
void BrasswickAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml (presetDocumentTag);
    writePresetXml (xml, PresetDocument::Purpose::hostState);
    copyXmlToBinary (xml, destData);
}

void BrasswickAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    stateRestoreTime.store (juce::Time::getMillisecondCounter());
    stateRestoredOnce.store (true);

    if (auto xml = PresetDocument::parseStateChunk (data, sizeInBytes))
        readPresetXml (*xml);

    // Hosts restore a state and may start at once: an HQ restored on must bring its latency
    // before the first block, not with the audio thread's next report.
    latencyReporter.reportNow (latencyOfParameters());
    announceEveryValueToLv2Host();
}

bool BrasswickAudioProcessor::hqParameterIsOn() const noexcept
{
    return parameterObjects[hqIndex]->getValue() >= 0.5f;
}

int BrasswickAudioProcessor::latencyOfParameters() const noexcept
{
    return audioPath.latencySamplesFor (hqParameterIsOn());
}

void BrasswickAudioProcessor::writePresetXml (juce::XmlElement& xml)
{
    writePresetXml (xml, savingUserPreset.load() ? PresetDocument::Purpose::presetFile
                                                 : PresetDocument::Purpose::hostState);
}

void BrasswickAudioProcessor::writePresetXml (juce::XmlElement& xml, PresetDocument::Purpose purpose)
{
    PresetDocument::Contents contents;
    contents.presetName = getCurrentPresetName();
    for (size_t i = 0; i < parameterObjects.size(); ++i)
        contents.values[i] = parameterObjects[i]->getValue();

    const bool forHost = purpose == PresetDocument::Purpose::hostState;
    contents.hasHostAttributes = forHost;
    contents.width = newCurrentWidth.load();
    contents.height = newCurrentHeight.load();
    contents.isHQ = parameterObjects[hqIndex]->getValue();

    PresetDocument::write (contents, xml);
}

void BrasswickAudioProcessor::readPresetXml (const juce::XmlElement& xml)
{
    stateLoaded.store (firstPreparePending.load());

    if (! xml.getTagName().equalsIgnoreCase (presetDocumentTag))
        return;

    const auto document = PresetDocument::read (xml);

    setCurrentPresetName (document.presetName);
    std::copy (document.version.begin(), document.version.end(), loadedVersion);

    const auto elapsed = juce::Time::getMillisecondCounter() - stateRestoreTime.load();
    const bool inRestoreWindow = stateRestoredOnce.load() && elapsed < PresetDocument::hostRestoreWindowMs;

    if (! savingUserPreset.load() && inRestoreWindow)
    {
        if (document.width > 0)
            newCurrentWidth.store (document.width);
        if (document.height > 0)
            newCurrentHeight.store (document.height);

        // Regardless of the lock, and without telling the listeners.
        parameterObjects[hqIndex]->setValue (document.isHQ);
    }

    for (size_t i = 0; i < parameterObjects.size(); ++i)
    {
        auto* p = parameterObjects[i];
        if (p->locked.load() || i == hqIndex)
            continue;

        const auto v = document.values[i].value_or (p->getDefaultValue());
        p->setValue (v);
        p->sendValueChangedMessageToListeners (v);
    }
}

bool BrasswickAudioProcessor::loadPresetFile (const juce::File& file)
{
    const auto xml = PresetDocument::parseFile (file);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (presetDocumentTag))
        return false;

    readPresetXml (*xml);
    announceEveryValueToLv2Host();
    return true;
}

void BrasswickAudioProcessor::announceEveryValueToLv2Host()
{
    if (wrapperType != wrapperType_LV2)
        return;

    for (auto* p : parameterObjects)
        p->sendValueChangedMessageToListeners (p->getValue());
}

//==============================================================================
// Audio thread. prepareToPlay comes while no block runs: on the audio thread only where a wrapper
// prepares again for a larger block, as the AAX wrapper does. The first prepare, the only one that
// announces values, comes before any block and from the host's other threads.
namespace
{
constexpr double meterWindowSeconds = 0.1;
} // namespace

void BrasswickAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const bool first = firstPreparePending.load();
    const bool restarted = audioPath.prepare (sampleRate, maximumExpectedSamplesPerBlock, first, requestedCircuit.load());

    const auto meterWindow = (int) ((sampleRate * meterWindowSeconds) / audioPath.getPreparedBlockSize());
    inputMeterSource.resize (getTotalNumOutputChannels(), meterWindow);
    outputMeterSource.resize (getTotalNumOutputChannels(), meterWindow);

    if (restarted)
    {
        takeOverParameters();
        audioPath.reset();
        // A document loaded, or values a host set, before the first prepare are kept; a fresh
        // instance returns to its defaults.
        resetParametersTo (! first || stateLoaded.load() || valuesSetBeforePrepare.load());
        firstPreparePending.store (false);

        // The LV2 wrapper prepares once, while it instantiates the plug-in: the host's insert.
        if (first)
            announceEveryValueToLv2Host();
    }

    // Hosts read the latency after prepareToPlay, before the first block, which takes over an
    // HQ switch restored or set since the last one (at once after a restart, else once the
    // output has faded out).
    latencyReporter.reportNow (latencyOfParameters());
}

void BrasswickAudioProcessor::resetParametersTo (bool keepCurrentValues)
{
    std::array<float, numParameters> values {};
    for (size_t i = 0; i < parameterObjects.size(); ++i)
        values[i] = keepCurrentValues ? parameterObjects[i]->getValue() : parameterObjects[i]->getDefaultValue();

    // Only a value that changes is announced. Off the message thread, a VST3 wrapper keeps each
    // announcement to report with the next block; hosts that restore the state after preparing
    // would get the values of this moment back over the restored ones.
    for (size_t i = 0; i < parameterObjects.size(); ++i)
    {
        auto* p = parameterObjects[i];
        const bool changes = p->getValue() != values[i];
        p->setValue (values[i]);
        if (changes)
            p->sendValueChangedMessageToListeners (values[i]);
    }
}

void BrasswickAudioProcessor::takeOverParameters()
{
    audioPath.setPowerTarget (powerTarget.load (std::memory_order_relaxed));
    audioPath.setHq (hqParameterIsOn(), requestedCircuit.load());

    if (! parametersChanged.exchange (false, std::memory_order_acq_rel))
        return;

    AudioPath::Controls controls;
    controls.toAmp = parameterObjects[toAmpIndex]->getValue() >= 0.5f;
    controls.circuit = QV_NewFloatParameter::circuitIndexFor (parameterObjects[circuitIndex]->range,
                                                              parameterObjects[circuitIndex]->getValue());
    controls.dist = parameterObjects[distIndex]->getValue();
    controls.tone = parameterObjects[toneIndex]->getValue();
    controls.level = parameterObjects[levelIndex]->getValue();
    controls.inputGainDb = parameterObjects[inputGainIndex]->getDenormalisedValue();
    controls.outputGainDb = parameterObjects[outputGainIndex]->getDenormalisedValue();
    controls.gate = parameterObjects[gateIndex]->getValue();
    controls.mix = parameterObjects[mixIndex]->getValue();

    if (audioPath.setControls (controls))
    {
        requestedCircuit.store (controls.circuit);
        const int applied = audioPath.getAppliedCircuit();
        circuitNameIndex.store (applied >= 0 && applied < tallowfen::numCircuits ? applied : -1);
        circuitChanged.store (true);
    }
}

void BrasswickAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const tallowfen::ScopedFlushToZero flushToZero;

    if (! audioPath.takeInput (buffer, getTotalNumInputChannels()))
        return;

    takeOverParameters();

    // Noted once HQ has really changed: while the output fades out before a switch, the host
    // keeps the latency it was told, which a restored state may already have brought.
    if (audioPath.process (buffer, getTotalNumInputChannels(), getTotalNumOutputChannels(), inputMeterSource)
        && ! audioPath.isHqSwitchPending())
        latencyReporter.note (audioPath.wetLatencySamples());

    outputMeterSource.measureBlock (buffer);
}

void BrasswickAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    audioPath.processBypassed (buffer, getTotalNumInputChannels(), latencyReporter.getReported());
}

void BrasswickAudioProcessor::reset()
{
    audioPath.reset();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrasswickAudioProcessor();
}
