#include "engine/dsp/OutputFilterBank.h"
#include "ResponseMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace tallowfen;
using namespace tallowfen::test;

namespace
{
OutputFilterBank makeBank (double rate)
{
    OutputFilterBank bank;
    bank.prepare (rate);
    return bank;
}

// Frequency at which a bilinear-transform design shows the analog response at `ratio` x corner.
double warpedFrequency (double cornerHz, double ratio, double rate)
{
    return rate / pi * std::atan (ratio * std::tan (pi * cornerHz / rate));
}

double toDb (double gain) { return 20.0 * std::log10 (gain); }

struct RateCase
{
    double rate;
    double lowPassCornerHz;
};

const RateCase rateCases[] = {
    { 22050.0, 9481.5 }, { 32000.0, 13760.0 }, { 44100.0, 16000.0 },
    { 48000.0, 16000.0 }, { 96000.0, 16000.0 }, { 176400.0, 16000.0 },
};
} // namespace

// Eighth-order Butterworth: -3 dB at the corner, flat an octave below, -48.2 dB an octave above
// (octaves as the bilinear transform maps them).
TEST (OutputFilterBank, LowPassIsEighthOrderButterworthAtTheLimitedCorner)
{
    const double octaveAboveDb = toDb (1.0 / std::sqrt (1.0 + std::pow (2.0, 16.0)));
    const double octaveBelowDb = toDb (1.0 / std::sqrt (1.0 + std::pow (0.5, 16.0)));

    for (const auto& c : rateCases)
    {
        SCOPED_TRACE (testing::Message() << "rate " << c.rate);

        const auto gainAt = [&c] (double f)
        {
            auto bank = makeBank (c.rate);
            return sineGain ([&] (float x) { return bank.process (x); }, f, c.rate, 0.02, 0.05);
        };

        const double corner = findCrossing (gainAt, 0.7 * c.lowPassCornerHz, std::min (1.4 * c.lowPassCornerHz, 0.499 * c.rate));
        EXPECT_NEAR (corner, c.lowPassCornerHz, 5e-4 * c.lowPassCornerHz);
        EXPECT_NEAR (toDb (gainAt (warpedFrequency (c.lowPassCornerHz, 0.5, c.rate))), octaveBelowDb, 0.001);
        EXPECT_NEAR (toDb (gainAt (warpedFrequency (c.lowPassCornerHz, 2.0, c.rate))), octaveAboveDb, 0.05);
    }
}

TEST (OutputFilterBank, DcBlockerCornerAt10Hz)
{
    for (const auto& c : rateCases)
    {
        SCOPED_TRACE (testing::Message() << "rate " << c.rate);

        const auto gainAt = [&c] (double f)
        {
            auto bank = makeBank (c.rate);
            return sineGain ([&] (float x) { return bank.process (x); }, f, c.rate, 0.5, 10.0 / f);
        };

        EXPECT_NEAR (findCrossing (gainAt, 3.0, 30.0), 10.0, 0.005);
    }
}

// The single-precision blocker stops within a dead band of a few 1e-5 around zero.
TEST (OutputFilterBank, DcIsRemovedWhileTheLowPassPassesItAtUnity)
{
    for (const double rate : { 32000.0, 44100.0, 96000.0, 176400.0 })
    {
        SCOPED_TRACE (testing::Message() << "rate " << rate);
        auto bank = makeBank (rate);

        float y = 1.0f;
        for (int i = 0; i < static_cast<int> (rate); ++i)
            y = bank.process (0.5f);

        EXPECT_LT (std::abs (y), 1e-4f);

        double low = 0.0;
        for (int i = 0; i < static_cast<int> (0.01 * rate); ++i)
        {
            low = 0.5;
            for (auto& section : bank.sections)
                low = section.processSample (low);
        }

        EXPECT_NEAR (low, 0.5, 1e-12);
    }
}

TEST (OutputFilterBank, PrepareClearsTheLowPassButKeepsTheDcBlockerState)
{
    auto bank = makeBank (44100.0);
    for (int i = 0; i < 1000; ++i)
        bank.process (0.5f);

    const float charged = bank.dcBlocker.state;
    bank.prepare (44100.0);

    for (const auto& section : bank.sections)
    {
        EXPECT_EQ (section.ic1eq, 0.0);
        EXPECT_EQ (section.ic2eq, 0.0);
    }

    EXPECT_EQ (bank.dcBlocker.state, charged);

    // The charged blocker pulls the first silent outputs below zero.
    EXPECT_LT (bank.process (0.0f), -0.1f);
}

// The sections' flush may leave them one rounding step (about 1.4e-17) off zero; nothing
// subnormal ever comes out, whatever the floating-point mode.
TEST (OutputFilterBank, SilenceAfterLoudSignalDecaysBelow1e16WithoutDenormals)
{
    for (const bool flushMode : { false, true })
    {
        for (const double rate : { 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 176400.0, 192000.0 })
        {
            SCOPED_TRACE (testing::Message() << "rate " << rate << (flushMode ? ", flush-to-zero mode" : ""));
            std::optional<tallowfen::ScopedFlushToZero> mode;
            if (flushMode)
                mode.emplace();

            auto bank = makeBank (rate);
            TestNoise noise;

            for (int i = 0; i < 8192; ++i)
                bank.process (0.9f * noise.next() + 0.3f);

            const int silentSamples = static_cast<int> (4.0 * rate);
            int unclean = 0;
            float lateMaximum = 0.0f;

            for (int i = 0; i < silentSamples; ++i)
            {
                const float y = bank.process (0.0f);
                unclean += isClean (y) && isClean (bank.dcBlocker.state) ? 0 : 1;

                if (i >= silentSamples / 2)
                    lateMaximum = std::max (lateMaximum, std::abs (y));
            }

            EXPECT_EQ (unclean, 0);
            EXPECT_LT (lateMaximum, 1e-16f);
        }
    }
}
