#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace foleys
{

// Level feed of one meter: written by the audio thread, read by the GUI.
// resize() and measureBlock() run on the audio thread (or under the processor's callback lock):
// no allocation, no lock. Capacity is fixed: maxChannels channels and an RMS window of at most
// maxRmsWindowBlocks blocks. Levels are linear gains (1.0 = full scale).
class LevelMeterSource
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int maxRmsWindowBlocks = 64;
    static constexpr juce::uint32 peakHoldMs = 500;

    LevelMeterSource() = default;

    // Channels beyond maxChannels are not measured; a window below 1 block counts as 1, one above
    // maxRmsWindowBlocks as maxRmsWindowBlocks. Clears every level, hold and clip flag.
    void resize (int channels, int rmsWindow) noexcept;

    // Measures the first getNumChannels() channels of the buffer, against the millisecond counter.
    void measureBlock (const juce::AudioBuffer<float>& buffer) noexcept;

    // The same at a given time of juce::Time::getMillisecondCounter().
    void measureBlock (const juce::AudioBuffer<float>& buffer, juce::uint32 nowMs) noexcept;

    // GUI side; a channel outside 0..getNumChannels()-1 reads 0 / false.
    int getNumChannels() const noexcept;
    float getMaxLevel (int channel) const noexcept;        // block peak, held for peakHoldMs
    float getRMSLevel (int channel) const noexcept;        // RMS over the last rmsWindow blocks
    float getMaxOverallLevel (int channel) const noexcept; // highest peak since the last clear
    bool getClipFlag (int channel) const noexcept;         // a sample went above full scale

    // GUI side: clears the clip flag and the overall maximum.
    void clearClipFlag (int channel) noexcept;
    void clearAllClipFlags() noexcept;

private:
    struct BlockEnergy
    {
        double sumOfSquares = 0.0;
        int numSamples = 0;
    };

    // Touched only by the audio thread.
    struct ChannelHistory
    {
        std::array<BlockEnergy, maxRmsWindowBlocks> blocks {};
        int nextBlock = 0;
        float heldPeak = 0.0f;
        juce::uint32 heldSinceMs = 0;
        float overallPeak = 0.0f;
        bool clipped = false;
    };

    // Read by the GUI.
    struct ChannelLevels
    {
        std::atomic<float> maxLevel { 0.0f };
        std::atomic<float> rmsLevel { 0.0f };
        std::atomic<float> maxOverallLevel { 0.0f };
        std::atomic<bool> clip { false };
        std::atomic<bool> clearRequested { false };
    };

    void measureChannel (int channel, const float* samples, int numSamples, juce::uint32 nowMs) noexcept;
    float windowRms (const ChannelHistory& history) const noexcept;
    bool isMeasured (int channel) const noexcept;

    std::array<ChannelHistory, maxChannels> histories {};
    std::array<ChannelLevels, maxChannels> levels;
    int rmsWindowBlocks = 1;
    std::atomic<int> numChannels { 0 };

    JUCE_DECLARE_NON_COPYABLE (LevelMeterSource)
};

} // namespace foleys
