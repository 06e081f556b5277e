#include "engine/LatencyReporter.h"

LatencyReporter::LatencyReporter (juce::AudioProcessor& processorToReport)
    : processor (processorToReport)
{
    startTimer (periodMs);
}

LatencyReporter::~LatencyReporter()
{
    stopTimer();
}

void LatencyReporter::reportNow (int latencySamples)
{
    note (latencySamples);
    processor.setLatencySamples (latencySamples);
}

void LatencyReporter::timerCallback()
{
    // The framework tells the host only when the value differs from the last one it was given.
    processor.setLatencySamples (getNoted());
}
