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
    report (latencySamples);
}

void LatencyReporter::timerCallback()
{
    // The framework tells the host only when the value differs from the last one it was given.
    report (getNoted());
}

void LatencyReporter::report (int latencySamples)
{
    // Stored first: by the time the host hears of it, the bypassed path already delays by it.
    reported.store (latencySamples, std::memory_order_relaxed);
    processor.setLatencySamples (latencySamples);
}
