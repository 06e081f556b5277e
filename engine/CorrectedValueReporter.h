#pragma once

#include <array>

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/ParameterTable.h"
#include "engine/QV_FloatParameter.h"

// Tells a parameter's listeners (the host's wrapper, and through it the host) the value that
// setValue stored in place of one it could not take. setValue runs on any thread, the audio
// thread among them, and an announcement takes the framework's listener lock; and whoever called
// setValueNotifyingHost announces the value it passed right after setValue returns. So the stored
// value goes out later, from a timer on the message thread, and a host hears it within one period.
class CorrectedValueReporter : private juce::Timer
{
public:
    static constexpr int periodMs = 50;

    using Parameters = std::array<QV_FloatParameterBase*, numParameters>;

    // Starts the timer: construct on the message thread. The parameters may be filled in later.
    explicit CorrectedValueReporter (const Parameters& parametersToWatch);
    ~CorrectedValueReporter() override;

private:
    void timerCallback() override;

    const Parameters& parameters;

    JUCE_DECLARE_NON_COPYABLE (CorrectedValueReporter)
};
