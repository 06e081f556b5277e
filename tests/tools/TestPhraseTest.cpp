/*
 * Checks the rendered test phrase at several sample rates and channel counts: exact length, finite
 * samples, peak and RMS levels in a guitar-like range, identical output on every render, and the
 * pitch of the opening note. The last test checks that unsupported rates or channel counts fail
 * `isSupported` and make `render` return nothing. The helpers measure level in dB, and they
 * estimate pitch by autocorrelation.
 */
#include "tools/signal/TestPhrase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using tallowfen::TestPhrase;

namespace
{
double peakDb (const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float s : samples)
        peak = std::max (peak, std::abs (s));
    // A peak of 0.5 gives about -6.02 dB, and an all-zero channel gives minus infinity.
    return 20.0 * std::log10 (peak);
}

double rmsDb (const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float s : samples)
        sum += (double) s * s;
    // The mean square in dB equals the RMS in dB, so a full-scale sine with mean square 0.5 gives
    // about -3.01 dB.
    return 10.0 * std::log10 (sum / (double) samples.size());
}

// Fundamental by normalised autocorrelation over [start, end), refined by a parabola through
// the best lag and its neighbours.
double fundamentalHz (const std::vector<float>& x, double rate, double startSeconds, double endSeconds,
                      double lowestHz, double highestHz)
{
    // Seconds become sample indices by truncation, e.g. 0.15 s at 44100 Hz is sample 6615.
    const auto start = (size_t) (startSeconds * rate);
    const auto end = (size_t) (endSeconds * rate);
    const auto correlation = [&] (int lag)
    {
        double sum = 0.0, energyA = 0.0, energyB = 0.0;
        for (size_t i = start; i < end; ++i)
        {
            // Reads up to index end - 1 + lag, so the window plus the longest lag plus one for the
            // refinement step must lie inside the signal.
            sum += (double) x[i] * x[i + (size_t) lag];
            energyA += (double) x[i] * x[i];
            energyB += (double) x[i + (size_t) lag] * x[i + (size_t) lag];
        }
        // Each sum is normalised by both energies, so the result lies in [-1, 1] and loudness does
        // not favour any lag.
        return sum / std::sqrt (energyA * energyB);
    };

    int bestLag = 0;
    // Lies below any possible correlation, so the first lag tried always becomes the first best.
    double best = -2.0;
    // Period bounds in samples, e.g. 70..160 Hz at 44100 Hz searches lags 275 to 630.
    for (int lag = (int) (rate / highestHz); lag <= (int) (rate / lowestHz); ++lag)
        if (const double r = correlation (lag); r > best)
            best = r, bestLag = lag;

    const double before = correlation (bestLag - 1), after = correlation (bestLag + 1);
    // The vertex of the parabola through the three points. With before 0.9, best 1.0 and after
    // 0.94, the offset is 0.5 * -0.04 / -0.16 = 0.125 samples.
    const double offset = 0.5 * (before - after) / (before - 2.0 * best + after);
    // A 110 Hz period at 44100 Hz is about 400.9 samples, so the fractional offset is what gets
    // the estimate within tolerance.
    return rate / (bestLag + offset);
}
} // namespace

TEST (TestPhrase, LengthLevelAndFinitenessAtEveryRate)
{
    for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, " + std::to_string (channels) + " channels");
            const auto phrase = TestPhrase::render (rate, channels);

            ASSERT_EQ ((int) phrase.size(), channels);
            double loudestDb = -std::numeric_limits<double>::infinity();
            for (const auto& channel : phrase)
            {
                ASSERT_EQ ((int) channel.size(), TestPhrase::lengthInSamples (rate));
                EXPECT_TRUE (std::all_of (channel.begin(), channel.end(), [] (float s) { return std::isfinite (s); }));

                // Guitar DI: peaks of a few dB below -6 dBFS, and a crest factor of a plucked string.
                EXPECT_LE (peakDb (channel), -6.0);
                EXPECT_GE (peakDb (channel), -12.0);
                EXPECT_GT (rmsDb (channel), -40.0);
                EXPECT_LT (rmsDb (channel), -20.0);
                loudestDb = std::max (loudestDb, peakDb (channel));
            }
            // Only the loudest channel must reach `peakLevelDb`, so a quieter second channel still
            // passes.
            EXPECT_NEAR (loudestDb, TestPhrase::peakLevelDb, 0.01);
        }
    }
}

TEST (TestPhrase, SameSamplesOnEveryRenderAndChannelsAlike)
{
    const auto first = TestPhrase::render (48000.0, 2);
    const auto second = TestPhrase::render (48000.0, 2);
    // Compares whole vectors sample for sample, so two renders must be identical.
    EXPECT_EQ (first, second);

    // The two channels must differ, yet stay within 3 dB of each other in level.
    EXPECT_NE (first[0], first[1]) << "the second channel is plucked a little differently";
    EXPECT_NEAR (rmsDb (first[0]), rmsDb (first[1]), 3.0);

    const auto mono = TestPhrase::render (48000.0, 1);
    EXPECT_NEAR (rmsDb (mono[0]), rmsDb (first[0]), 3.0);
}

TEST (TestPhrase, NotesInTuneAtEveryRate)
{
    // The opening A2 rings alone from 0.05 s to 0.45 s.
    for (double rate : { 22050.0, 44100.0, 96000.0 })
    {
        SCOPED_TRACE (std::to_string (rate) + " Hz");
        const auto phrase = TestPhrase::render (rate, 1);
        // The 0.15 to 0.40 s window stays inside the stretch where only A2 sounds. The tolerance
        // is 0.3 % of 110 Hz, which is 0.33 Hz.
        EXPECT_NEAR (fundamentalHz (phrase[0], rate, 0.15, 0.40, 70.0, 160.0), 110.0, 110.0 * 0.003);
    }
}

TEST (TestPhrase, UnsupportedArgumentsGiveNothing)
{
    const struct
    {
        double rate;
        int channels;
    } cases[] = { { 0.0, 1 }, { -48000.0, 1 }, { std::nan (""), 1 }, { 7999.0, 1 }, { 1.0e6, 2 },
                  { 48000.0, 0 }, { 48000.0, 3 } };

    // The cases are zero, negative, NaN, just under 8000 Hz and very high rates, plus zero and
    // three channels.
    for (const auto& c : cases)
    {
        EXPECT_FALSE (TestPhrase::isSupported (c.rate, c.channels)) << c.rate << " Hz, " << c.channels;
        EXPECT_TRUE (TestPhrase::render (c.rate, c.channels).empty()) << c.rate << " Hz, " << c.channels;
    }
}
