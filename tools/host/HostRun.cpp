#include "tools/host/HostRun.h"

#include "engine/BrasswickAudioProcessor.h"
#include "tools/host/BlockRenderer.h"
#include "tools/host/HostDocuments.h"
#include "tools/host/InputSignal.h"
#include "tools/host/PluginDescription.h"
#include "tools/host/PluginSession.h"
#include "tools/host/SafeOutputFile.h"

#include <memory>

namespace
{
juce::Result makeEnvironment (const HostOptions& options, ProcessorEnvironment& environment)
{
    environment = ProcessorEnvironment::fromBuild();

    if (options.noNews)
        environment.newsEnabled = false;

    if (options.baseFolder != juce::File())
    {
        if (! options.baseFolder.isDirectory() && ! options.baseFolder.createDirectory().wasOk())
            return juce::Result::fail ("cannot create base folder '" + options.baseFolder.getFullPathName() + "'");

        environment.baseFolder = options.baseFolder;
    }

    return juce::Result::ok();
}

std::unique_ptr<InputSignal> openInput (const HostOptions& options, juce::Result& result)
{
    if (options.inputFile == juce::File())
        return InputSignal::makeTestPhrase (options.sampleRate, options.phraseChannels, result);

    auto input = InputSignal::openWavFile (options.inputFile, result);
    if (input != nullptr && options.sampleRateGiven && ! juce::approximatelyEqual (input->getSampleRate(), options.sampleRate))
    {
        result = juce::Result::fail ("--rate " + juce::String (options.sampleRate) + " differs from the input file's rate "
                                     + juce::String (input->getSampleRate()) + " Hz (no resampling)");
        return nullptr;
    }

    return input;
}

// The instance a host builds only to describe the plug-in, deleted before the real one exists.
void runDescribingInstance (const HostOptions& options, const ProcessorEnvironment& environment, std::ostream& out)
{
    BrasswickAudioProcessor describingInstance (environment);

    if (options.describe)
        out << describePlugin (describingInstance) << std::flush;
}

juce::Result renderWithRealInstance (const HostOptions& options, const ProcessorEnvironment& environment,
                                     InputSignal& input, const juce::MemoryBlock* state)
{
    PluginSession session (environment);

    auto outcome = session.setChannels (input.getNumChannels());
    if (outcome.wasOk())
        outcome = session.checkParameterIDs (options.parameterValues);
    if (outcome.failed())
        return outcome;

    if (state != nullptr)
        session.restoreState (*state);

    if (options.presetFile != juce::File())
        session.loadPreset (options.presetFile);

    // Values given on the command line are the session's own, in place before the prepare as a
    // restored state's are: the latency reported there is that of the HQ they set.
    session.setParameters (options.parameterValues);
    session.prepare (input.getSampleRate(), options.blockSize);

    if (options.openEditor && (outcome = session.openEditor()).failed())
        return outcome;

    std::unique_ptr<SafeOutputFile> audioOut;
    if (options.outputFile != juce::File())
    {
        audioOut = std::make_unique<SafeOutputFile> (options.outputFile);
        if ((outcome = audioOut->startWav (input.getSampleRate(), input.getNumChannels(), options.pcm24)).failed())
            return outcome;
    }

    if ((outcome = BlockRenderer (options).render (input, session, audioOut.get())).failed())
        return outcome;

    session.closeEditor();

    std::unique_ptr<SafeOutputFile> stateOut;
    if (options.stateOutFile != juce::File())
    {
        stateOut = std::make_unique<SafeOutputFile> (options.stateOutFile);
        if ((outcome = stateOut->writeBytes (session.saveState())).failed())
            return outcome;
    }

    if (audioOut != nullptr && (outcome = audioOut->commit()).failed())
        return outcome;

    if (stateOut != nullptr)
        outcome = stateOut->commit();

    return outcome;
}
} // namespace

juce::Result runHost (const HostOptions& options, std::ostream& out)
{
    ProcessorEnvironment environment;
    std::unique_ptr<InputSignal> input;
    juce::MemoryBlock state;

    // Every file is checked before any instance exists.
    auto outcome = juce::Result::ok();
    input = openInput (options, outcome);
    if (outcome.failed())
        return outcome;

    if (options.stateInFile != juce::File() && (outcome = readStateFile (options.stateInFile, state)).failed())
        return outcome;

    if (options.presetFile != juce::File() && (outcome = checkPresetFile (options.presetFile)).failed())
        return outcome;

    if ((outcome = makeEnvironment (options, environment)).failed())
        return outcome;

    runDescribingInstance (options, environment, out);

    if (! options.runsRealInstance())
        return juce::Result::ok();

    return renderWithRealInstance (options, environment, *input,
                                   options.stateInFile != juce::File() ? &state : nullptr);
}
