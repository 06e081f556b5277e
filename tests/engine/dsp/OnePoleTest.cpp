#include "engine/dsp/OnePole.h"
#include "ResponseMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tallowfen;
using namespace tallowfen::test;

namespace
{
OnePoleSection makeSection (double rate, double cutoffHz)
{
    OnePoleSection section;
    section.rate = rate;
    section.setCutoff (cutoffHz);
    return section;
}

struct CornerCase
{
    double rate;
    double requestedHz;
    double expectedCornerHz;
};

// Requests above the limit land on 0.43 x rate below 44.1 kHz and on 19 kHz from 44.1 kHz up.
const CornerCase cornerCases[] = {
    { 22050.0, 1000.0, 1000.0 },    { 22050.0, 30000.0, 9481.5 },   { 32000.0, 16000.0, 13760.0 },
    { 32000.0, 30000.0, 13760.0 },  { 44100.0, 1000.0, 1000.0 },    { 44100.0, 16000.0, 16000.0 },
    { 44100.0, 30000.0, 19000.0 },  { 48000.0, 30000.0, 19000.0 },  { 96000.0, 16000.0, 16000.0 },
    { 96000.0, 30000.0, 19000.0 },  { 176400.0, 30000.0, 19000.0 },
};
} // namespace

TEST (OnePoleSection, LowAndHighPassCornersSitAtTheLimitedCutoff)
{
    for (const auto& c : cornerCases)
    {
        SCOPED_TRACE (testing::Message() << "rate " << c.rate << ", requested " << c.requestedHz);

        const auto gainAt = [&] (bool lowPass)
        {
            return [&c, lowPass] (double f)
            {
                auto section = makeSection (c.rate, c.requestedHz);
                return sineGain ([&] (float x) { return lowPass ? section.processLowPass (x) : section.processHighPass (x); },
                                 f, c.rate, 0.01, 0.05);
            };
        };

        const double low = c.expectedCornerHz / 2.0;
        const double high = std::min (c.expectedCornerHz * 2.0, 0.499 * c.rate);

        EXPECT_NEAR (findCrossing (gainAt (true), low, high), c.expectedCornerHz, 5e-4 * c.expectedCornerHz);
        EXPECT_NEAR (findCrossing (gainAt (false), low, high), c.expectedCornerHz, 5e-4 * c.expectedCornerHz);
    }
}

TEST (OnePoleSection, CutoffFloorOnlyWhereAsked)
{
    constexpr double rate = 44100.0;
    constexpr double flooredImpulseResponse = pi * 1.0e-6 / rate; // first sample of a 1e-6 Hz low-pass

    for (const double request : { 0.0, 1.0e-9, -5.0 })
    {
        auto floored = makeSection (rate, request);
        EXPECT_NEAR (floored.processLowPass (1.0f), flooredImpulseResponse, 1e-3 * flooredImpulseResponse);
    }

    OnePoleSection unfloored;
    unfloored.setCutoffWithoutFloor (0.0);
    EXPECT_EQ (unfloored.processHighPass (1.0f), 1.0f);
    EXPECT_EQ (unfloored.processHighPass (-0.25f), -0.25f);
}

// With flush-to-zero on, the state may end up flipping sign at the bottom of the normal range
// while the outputs are exactly zero.
TEST (OnePoleSection, DecayAfterLoudSignalEndsAtZeroInTheProcessorMode)
{
    const tallowfen::ScopedFlushToZero mode;

    for (const double rate : { 44100.0, 176400.0 })
    {
        for (const double cutoff : { 5.0, 10.0, 312.0, 19000.0 })
        {
            SCOPED_TRACE (testing::Message() << "rate " << rate << ", cutoff " << cutoff);
            auto lowPass = makeSection (rate, cutoff);
            auto highPass = makeSection (rate, cutoff);
            TestNoise noise;

            for (int i = 0; i < 4096; ++i)
            {
                const float x = 0.9f * noise.next();
                lowPass.processLowPass (x);
                highPass.processHighPass (x);
            }

            const int silentSamples = static_cast<int> (6.0 * rate);
            int unclean = 0;
            int lastNonZero = -1;

            for (int i = 0; i < silentSamples; ++i)
            {
                const float lp = lowPass.processLowPass (0.0f);
                const float hp = highPass.processHighPass (0.0f);
                unclean += isClean (lp) && isClean (hp) && isClean (lowPass.state) && isClean (highPass.state) ? 0 : 1;
                lastNonZero = lp != 0.0f || hp != 0.0f ? i : lastNonZero;
            }

            EXPECT_EQ (unclean, 0);
            EXPECT_LT (lastNonZero, silentSamples - static_cast<int> (0.5 * rate));
        }
    }
}

TEST (OnePoleSmoother, StepReachesOneTimeConstantOf100HzPole)
{
    constexpr double timeConstantSeconds = 1.0 / (twoPi * 100.0);

    for (const double rate : { 32000.0, 44100.0, 48000.0, 96000.0, 176400.0 })
    {
        SCOPED_TRACE (testing::Message() << "rate " << rate);
        OnePoleSmoother smoother;
        smoother.setRate (rate);
        smoother.target = 1.0f;

        int samples = 0;
        float previous = 0.0f;

        while (1.0f - smoother.next() > static_cast<float> (std::exp (-1.0)))
        {
            ASSERT_GT (smoother.state, previous);
            previous = smoother.state;
            ++samples;
        }

        EXPECT_NEAR (samples + 1, timeConstantSeconds * rate, 1.0);
    }
}
