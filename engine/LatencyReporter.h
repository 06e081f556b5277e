#pragma once

#include <atomic>

#include <juce_audio_processors/juce_audio_processors.h>

// Tells the host the processor's latency from the message thread. The audio thread only notes
// the latency it works with (a store to an atomic: no lock, no message); a timer of the
// reporter's own hands a change to the framework, whose host wrappers expect it on the message
// thread. A host sees a change within one timer period. What the host was told last stays
// readable from the audio thread: the framework's own value is a plain int.
class LatencyReporter : private juce::Timer
{
public:
    static constexpr int periodMs = 50;

    // Starts the timer: construct on the message thread.
    explicit LatencyReporter (juce::AudioProcessor& processorToReport);
    ~LatencyReporter() override;

    // Audio thread, every block.
    void note (int latencySamples) noexcept { noted.store (latencySamples, std::memory_order_relaxed); }

    // Notes and reports at once, where the host expects to read it at once (prepareToPlay).
    void reportNow (int latencySamples);

    // The latency the audio thread noted last.
    int getNoted() const noexcept { return noted.load (std::memory_order_relaxed); }

    // The latency the host was told last (0 before any report); any thread.
    int getReported() const noexcept { return reported.load (std::memory_order_relaxed); }

private:
    void timerCallback() override;
    void report (int latencySamples);

    juce::AudioProcessor& processor;
    std::atomic<int> noted { 0 };
    std::atomic<int> reported { 0 };

    JUCE_DECLARE_NON_COPYABLE (LatencyReporter)
};
