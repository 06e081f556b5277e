#include "engine/dsp/SvfFilter.h"
#include "ResponseMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tallowfen;
using namespace tallowfen::test;

namespace
{
constexpr double butterworthQ = 0.7071067811865476;

SvfFilter makeLowPass (double rate, double cutoffHz, double q = butterworthQ)
{
    SvfFilter filter;
    filter.rate = rate;
    filter.cutoffLimit = rate * 0.4300000071525574;
    svfSetCoefficients (cutoffHz, q, filter);
    return filter;
}
} // namespace

// A Butterworth-Q section is 3 dB down at its cutoff, so the corner shows which cutoff is in use.
TEST (SvfFilter, CutoffIsClampedToOneHertzAndTheRateLimit)
{
    struct Case { double rate, requestedHz, expectedCornerHz; };
    const Case cases[] = {
        { 1000.0, 0.5, 1.0 },         { 1000.0, -20.0, 1.0 },       { 32000.0, 20000.0, 13760.0 },
        { 44100.0, 30000.0, 19000.0 }, { 96000.0, 40000.0, 19000.0 }, { 48000.0, 5000.0, 5000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "rate " << c.rate << ", requested " << c.requestedHz);
        const double seconds = 10.0 / c.expectedCornerHz;

        const auto gainAt = [&] (double f)
        {
            auto filter = makeLowPass (c.rate, c.requestedHz);
            return sineGain ([&] (float x) { return static_cast<float> (filter.processSample (x)); },
                             f, c.rate, std::max (seconds, 0.005), std::max (5.0 * seconds, 0.02));
        };

        EXPECT_NEAR (findCrossing (gainAt, c.expectedCornerHz / 2.0, std::min (c.expectedCornerHz * 2.0, 0.499 * c.rate)),
                     c.expectedCornerHz, 5e-4 * c.expectedCornerHz);
    }
}

// The add-and-subtract flush keeps the recursion out of the denormal range without the processor's
// flush mode. It rounds to steps of about 1.4e-17, so a section may settle one step away from zero.
TEST (SvfFilter, SilenceAfterLoudSignalEndsBelow1e16WithoutDenormals)
{
    constexpr double flushStep = 1.3877787807814457e-17;

    for (const double rate : { 32000.0, 44100.0, 176400.0 })
    {
        for (const double q : { 0.50979558, 0.60134489, 0.89997622, 2.5629154 })
        {
            SCOPED_TRACE (testing::Message() << "rate " << rate << ", q " << q);
            auto filter = makeLowPass (rate, 16000.0, q);
            TestNoise noise;

            for (int i = 0; i < 4096; ++i)
                filter.processSample (noise.next());

            int unclean = 0;
            double lateMaximum = 0.0;

            for (int i = 0; i < 100000; ++i)
            {
                const double y = filter.processSample (0.0);
                unclean += isClean (y) && isClean (filter.lastBand) && isClean (filter.ic1eq) && isClean (filter.ic2eq) ? 0 : 1;

                if (i >= 10000)
                    lateMaximum = std::max (lateMaximum, std::abs (y));
            }

            EXPECT_EQ (unclean, 0);
            EXPECT_LE (lateMaximum, flushStep);
        }
    }
}

// The flush removes only what lies below about 1e-17: a -180 dB signal still passes at unity.
TEST (SvfFilter, QuietSignalsPassTheFlush)
{
    constexpr double rate = 48000.0;
    constexpr double amplitude = 1.0e-9;
    auto filter = makeLowPass (rate, 16000.0);

    double ss = 0.0, ys = 0.0;
    for (int n = 0; n < 48000; ++n)
    {
        const double s = std::sin (twoPi * 100.0 * n / rate);
        const double y = filter.processSample (amplitude * s);
        if (n >= 4800) { ss += s * s; ys += y * s; }
    }

    EXPECT_NEAR (ys / ss / amplitude, 1.0, 1e-4);
}
