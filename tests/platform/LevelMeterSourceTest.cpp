#include "platform/foleys_LevelMeter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
constexpr int blockSize = 480;
constexpr float levelTolerance = 1.0e-5f;

juce::AudioBuffer<float> makeBlock (int numChannels, const std::function<float (int channel, int sample)>& signal)
{
    juce::AudioBuffer<float> block (numChannels, blockSize);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < blockSize; ++i)
            block.setSample (ch, i, signal (ch, i));
    return block;
}

juce::AudioBuffer<float> constantBlock (float value, int numChannels = 2)
{
    return makeBlock (numChannels, [value] (int, int) { return value; });
}
} // namespace

TEST (LevelMeterSource, PeakAndRmsOfKnownSignals)
{
    struct Case
    {
        const char* name;
        std::function<float (int, int)> signal;
        float peak[2];
        float rms[2];
    };

    // 480 samples hold whole periods of a 100 Hz sine at 48 kHz (period 480) and of a 1 kHz sine.
    const auto sine = [] (float amplitude, double cycles, int i)
    { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * cycles * i / blockSize); };

    const Case cases[] = {
        { "silence", [] (int, int) { return 0.0f; }, { 0.0f, 0.0f }, { 0.0f, 0.0f } },
        { "negative DC", [] (int ch, int) { return ch == 0 ? -0.5f : 0.25f; }, { 0.5f, 0.25f }, { 0.5f, 0.25f } },
        { "sines", [&] (int ch, int i) { return ch == 0 ? sine (0.8f, 1.0, i) : sine (0.1f, 10.0, i); },
          { 0.8f, 0.1f }, { 0.8f / std::sqrt (2.0f), 0.1f / std::sqrt (2.0f) } },
        { "one click", [] (int ch, int i) { return ch == 1 && i == 7 ? -0.9f : 0.0f; },
          { 0.0f, 0.9f }, { 0.0f, 0.9f / std::sqrt ((float) blockSize) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        foleys::LevelMeterSource source;
        source.resize (2, 4);
        source.measureBlock (makeBlock (2, c.signal), 0);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (source.getMaxLevel (ch), c.peak[ch], levelTolerance);
            EXPECT_NEAR (source.getRMSLevel (ch), c.rms[ch], 1.0e-4f);
            EXPECT_NEAR (source.getMaxOverallLevel (ch), c.peak[ch], levelTolerance);
            EXPECT_FALSE (source.getClipFlag (ch));
        }
    }
}

TEST (LevelMeterSource, RmsCoversTheLastWindowOfBlocks)
{
    struct Case
    {
        int requestedWindow;
        int effectiveWindow;
    };

    const Case cases[] = { { 0, 1 }, { -3, 1 }, { 1, 1 }, { 4, 4 },
                           { 1000, foleys::LevelMeterSource::maxRmsWindowBlocks } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("window " + std::to_string (c.requestedWindow));
        foleys::LevelMeterSource source;
        source.resize (1, c.requestedWindow);

        // One full-scale block, then silence: the RMS is sqrt (1 / blocks in the window) until
        // the loud block leaves the window.
        source.measureBlock (constantBlock (1.0f, 1), 0);
        EXPECT_NEAR (source.getRMSLevel (0), 1.0f, levelTolerance);

        for (int silentBlocks = 1; silentBlocks <= c.effectiveWindow; ++silentBlocks)
        {
            source.measureBlock (constantBlock (0.0f, 1), 0);
            const float expected = silentBlocks < c.effectiveWindow ? 1.0f / std::sqrt ((float) silentBlocks + 1.0f) : 0.0f;
            ASSERT_NEAR (source.getRMSLevel (0), expected, levelTolerance) << "after " << silentBlocks << " silent blocks";
        }
    }
}

TEST (LevelMeterSource, RmsWeighsBlocksByTheirLength)
{
    foleys::LevelMeterSource source;
    source.resize (1, 2);

    juce::AudioBuffer<float> shortLoud (1, 100);
    for (int i = 0; i < shortLoud.getNumSamples(); ++i)
        shortLoud.setSample (0, i, 1.0f);

    source.measureBlock (shortLoud, 0);
    source.measureBlock (constantBlock (0.0f, 1), 0);

    EXPECT_NEAR (source.getRMSLevel (0), std::sqrt (100.0f / (100.0f + blockSize)), levelTolerance);
}

TEST (LevelMeterSource, PeakIsHeldFor500Milliseconds)
{
    foleys::LevelMeterSource source;
    source.resize (2, 1);

    const juce::uint32 start = 0xfffffe00u; // the hold must survive the counter's wrap-around
    source.measureBlock (constantBlock (0.9f), start);

    struct Step
    {
        juce::uint32 elapsedMs;
        float level;
        float expectedMax;
    };

    const Step steps[] = {
        { 10, 0.1f, 0.9f },
        { foleys::LevelMeterSource::peakHoldMs - 1, 0.1f, 0.9f },
        { foleys::LevelMeterSource::peakHoldMs, 0.1f, 0.1f }, // hold over: the current peak
        { 600, 0.05f, 0.1f },                                 // 0.1 held from 500 ms on
        { 700, 0.3f, 0.3f },                                  // a higher peak replaces the hold at once
    };

    for (const auto& step : steps)
    {
        source.measureBlock (constantBlock (step.level), start + step.elapsedMs);
        EXPECT_NEAR (source.getMaxLevel (0), step.expectedMax, levelTolerance) << "at " << step.elapsedMs << " ms";
        EXPECT_NEAR (source.getRMSLevel (0), step.level, levelTolerance) << "at " << step.elapsedMs << " ms";
    }

    EXPECT_NEAR (source.getMaxOverallLevel (0), 0.9f, levelTolerance);
}

TEST (LevelMeterSource, ClipFlagUntilCleared)
{
    foleys::LevelMeterSource source;
    source.resize (2, 1);

    source.measureBlock (constantBlock (1.0f), 0);
    EXPECT_FALSE (source.getClipFlag (0)) << "full scale itself is not a clip";

    source.measureBlock (makeBlock (2, [] (int ch, int i) { return ch == 0 && i == 3 ? -1.25f : 0.0f; }), 10);
    EXPECT_TRUE (source.getClipFlag (0));
    EXPECT_FALSE (source.getClipFlag (1));
    EXPECT_NEAR (source.getMaxOverallLevel (0), 1.25f, levelTolerance);

    source.measureBlock (constantBlock (0.1f), 20);
    EXPECT_TRUE (source.getClipFlag (0)) << "the flag stays until the GUI clears it";

    source.clearClipFlag (0);
    EXPECT_FALSE (source.getClipFlag (0)) << "shown cleared before the next block";
    EXPECT_EQ (source.getMaxOverallLevel (0), 0.0f);

    source.measureBlock (constantBlock (0.2f), 30);
    EXPECT_FALSE (source.getClipFlag (0)) << "the audio thread must not bring the old clip back";
    EXPECT_NEAR (source.getMaxOverallLevel (0), 0.2f, levelTolerance);

    source.measureBlock (constantBlock (2.0f), 40);
    source.clearAllClipFlags();
    source.measureBlock (constantBlock (0.5f), 50);
    EXPECT_FALSE (source.getClipFlag (0));
    EXPECT_FALSE (source.getClipFlag (1));
}

TEST (LevelMeterSource, ChannelsOutsideCapacityAreIgnoredSafely)
{
    foleys::LevelMeterSource source;
    EXPECT_EQ (source.getNumChannels(), 0);
    source.measureBlock (constantBlock (0.5f), 0); // before resize: measures nothing
    EXPECT_EQ (source.getMaxLevel (0), 0.0f);

    source.resize (5, 1);
    EXPECT_EQ (source.getNumChannels(), foleys::LevelMeterSource::maxChannels);

    source.measureBlock (makeBlock (5, [] (int ch, int) { return 0.1f * (float) (ch + 1); }), 0);
    EXPECT_NEAR (source.getMaxLevel (0), 0.1f, levelTolerance);
    EXPECT_NEAR (source.getMaxLevel (1), 0.2f, levelTolerance);

    for (int channel : { -1, 2, 4, 1000 })
    {
        EXPECT_EQ (source.getMaxLevel (channel), 0.0f);
        EXPECT_EQ (source.getRMSLevel (channel), 0.0f);
        EXPECT_EQ (source.getMaxOverallLevel (channel), 0.0f);
        EXPECT_FALSE (source.getClipFlag (channel));
        source.clearClipFlag (channel);
    }

    // A mono block on a stereo source leaves channel 1 as it was.
    source.measureBlock (constantBlock (0.7f, 1), 5);
    EXPECT_NEAR (source.getMaxLevel (0), 0.7f, levelTolerance);
    EXPECT_NEAR (source.getMaxLevel (1), 0.2f, levelTolerance);

    // An empty block changes nothing.
    juce::AudioBuffer<float> empty (2, 0);
    source.measureBlock (empty, 6);
    EXPECT_NEAR (source.getRMSLevel (0), 0.7f, levelTolerance);

    source.resize (1, 1);
    EXPECT_EQ (source.getMaxLevel (0), 0.0f) << "resize starts from silence";
    EXPECT_EQ (source.getMaxLevel (1), 0.0f);
}

// Under ThreadSanitizer this shows any value shared between the two sides without an atomic.
TEST (LevelMeterSource, GuiReadsAndClearsWhileTheAudioThreadMeasures)
{
    constexpr int numBlocks = 2000;
    constexpr float loudest = 1.5f;

    foleys::LevelMeterSource source;
    source.resize (2, 8);
    std::atomic<bool> audioDone { false };

    std::thread audio ([&]
    {
        const auto loud = constantBlock (loudest);
        const auto quiet = constantBlock (0.1f);
        for (int block = 0; block < numBlocks; ++block)
        {
            if (block % 500 == 499)
                source.resize (2, 8);
            source.measureBlock (block % 3 == 0 ? loud : quiet, (juce::uint32) block);
        }
        audioDone = true;
    });

    bool inRange = true;
    while (! audioDone)
    {
        for (int ch = 0; ch < source.getNumChannels(); ++ch)
        {
            for (float level : { source.getMaxLevel (ch), source.getRMSLevel (ch), source.getMaxOverallLevel (ch) })
                inRange = inRange && level >= 0.0f && level <= loudest + levelTolerance;
            if (source.getClipFlag (ch))
                source.clearClipFlag (ch);
        }
        std::this_thread::yield();
    }
    audio.join();

    EXPECT_TRUE (inRange);
}
