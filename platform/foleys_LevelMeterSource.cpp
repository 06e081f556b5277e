/*
 * Measures audio blocks per channel and publishes the results through relaxed atomics that UI-side
 * getters read. For each block, measureChannel takes the peak and the sum of squares, records them
 * in a ring of block records, updates a peak held for peakHoldMs, and tracks an all-time peak and
 * clip flag. Clear requests from clearClipFlag travel through an atomic that the next measured
 * block consumes. resize clears every history and published value for every channel slot.
 */
#include "platform/foleys_LevelMeterSource.h"

#include <cmath>

namespace foleys
{

namespace
{
constexpr float fullScale = 1.0f;
constexpr auto relaxed = std::memory_order_relaxed;
} // namespace

void LevelMeterSource::resize (int channels, int rmsWindow) noexcept
{
    // Channel counts outside 0 to maxChannels are clamped, so -1 becomes 0.
    numChannels.store (juce::jlimit (0, maxChannels, channels));
    // Clamped so the window never reaches past the ring's records.
    rmsWindowBlocks = juce::jlimit (1, maxRmsWindowBlocks, rmsWindow);

    for (int ch = 0; ch < maxChannels; ++ch)
    {
        // Resets every slot, not just the active ones, so channels added later start clean.
        histories[(size_t) ch] = ChannelHistory {};
        auto& published = levels[(size_t) ch];
        published.maxLevel.store (0.0f, relaxed);
        published.rmsLevel.store (0.0f, relaxed);
        published.maxOverallLevel.store (0.0f, relaxed);
        published.clip.store (false, relaxed);
        published.clearRequested.store (false, relaxed);
    }
}

void LevelMeterSource::measureBlock (const juce::AudioBuffer<float>& buffer) noexcept
{
    // Uses the millisecond counter as the clock for peak holding.
    measureBlock (buffer, juce::Time::getMillisecondCounter());
}

void LevelMeterSource::measureBlock (const juce::AudioBuffer<float>& buffer, juce::uint32 nowMs) noexcept
{
    const int numSamples = buffer.getNumSamples();
    // An empty block changes nothing and adds no record to the ring.
    if (numSamples <= 0)
        return;

    // Only channels present both in the buffer and in the configured count are measured.
    const int channels = juce::jmin (numChannels.load (relaxed), buffer.getNumChannels());
    for (int ch = 0; ch < channels; ++ch)
        measureChannel (ch, buffer.getReadPointer (ch), numSamples, nowMs);
}

void LevelMeterSource::measureChannel (int channel, const float* samples, int numSamples, juce::uint32 nowMs) noexcept
{
    auto& history = histories[(size_t) channel];
    auto& published = levels[(size_t) channel];

    float blockPeak = 0.0f;
    double sumOfSquares = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const float magnitude = std::abs (samples[i]);
        blockPeak = juce::jmax (blockPeak, magnitude);
        sumOfSquares += (double) samples[i] * (double) samples[i];
    }

    // Overwrites the oldest record in the ring.
    history.blocks[(size_t) history.nextBlock] = { sumOfSquares, numSamples };
    history.nextBlock = (history.nextBlock + 1) % maxRmsWindowBlocks;

    // Unsigned difference: correct across the counter's wrap-around.
    if (blockPeak >= history.heldPeak || nowMs - history.heldSinceMs >= peakHoldMs)
    {
        history.heldPeak = blockPeak;
        history.heldSinceMs = nowMs;
    }

    // exchange consumes the request exactly once, and does so before this block's peak is merged,
    // so that peak counts after the clear.
    if (published.clearRequested.exchange (false, relaxed))
    {
        history.overallPeak = 0.0f;
        history.clipped = false;
    }

    history.overallPeak = juce::jmax (history.overallPeak, blockPeak);
    // The flag stays set until cleared; a peak of exactly 1.0 does not set it.
    history.clipped = history.clipped || blockPeak > fullScale;

    published.maxLevel.store (history.heldPeak, relaxed);
    published.rmsLevel.store (windowRms (history), relaxed);
    published.maxOverallLevel.store (history.overallPeak, relaxed);
    published.clip.store (history.clipped, relaxed);
}

float LevelMeterSource::windowRms (const ChannelHistory& history) const noexcept
{
    double sumOfSquares = 0.0;
    int numSamples = 0;

    // Blocks not measured since resize() hold no samples and weigh nothing.
    for (int back = 1; back <= rmsWindowBlocks; ++back)
    {
        // Finds the back-th most recent record. With nextBlock at 0, back 1 gives the last slot.
        // Adding maxRmsWindowBlocks keeps the operand of % non-negative.
        const auto& block = history.blocks[(size_t) ((history.nextBlock - back + maxRmsWindowBlocks) % maxRmsWindowBlocks)];
        sumOfSquares += block.sumOfSquares;
        numSamples += block.numSamples;
    }

    // Two records summing to 2 over 4 samples give sqrt(0.5), about 0.707.
    return numSamples > 0 ? (float) std::sqrt (sumOfSquares / numSamples) : 0.0f;
}

bool LevelMeterSource::isMeasured (int channel) const noexcept
{
    // Slots beyond the current count read as zero or false, whatever they still hold.
    return channel >= 0 && channel < numChannels.load (relaxed);
}

int LevelMeterSource::getNumChannels() const noexcept
{
    return numChannels.load (relaxed);
}

float LevelMeterSource::getMaxLevel (int channel) const noexcept
{
    return isMeasured (channel) ? levels[(size_t) channel].maxLevel.load (relaxed) : 0.0f;
}

float LevelMeterSource::getRMSLevel (int channel) const noexcept
{
    return isMeasured (channel) ? levels[(size_t) channel].rmsLevel.load (relaxed) : 0.0f;
}

float LevelMeterSource::getMaxOverallLevel (int channel) const noexcept
{
    return isMeasured (channel) ? levels[(size_t) channel].maxOverallLevel.load (relaxed) : 0.0f;
}

bool LevelMeterSource::getClipFlag (int channel) const noexcept
{
    return isMeasured (channel) && levels[(size_t) channel].clip.load (relaxed);
}

void LevelMeterSource::clearClipFlag (int channel) noexcept
{
    // Bounded by maxChannels rather than the current count, so any slot can be cleared.
    if (channel < 0 || channel >= maxChannels)
        return;

    // Shown cleared at once, even while no audio runs; the audio thread's own record follows.
    auto& published = levels[(size_t) channel];
    published.clearRequested.store (true, relaxed);
    // The displayed flag and overall peak drop at once; the history is cleared when the next block
    // consumes the request.
    published.clip.store (false, relaxed);
    published.maxOverallLevel.store (0.0f, relaxed);
}

void LevelMeterSource::clearAllClipFlags() noexcept
{
    // Clears every slot, including those not currently measured.
    for (int ch = 0; ch < maxChannels; ++ch)
        clearClipFlag (ch);
}

} // namespace foleys
