/*
 * Checks the block gate routine against gateSample, a reference that updates the NoiseGate's
 * public fields one sample at a time. The reference takes the key high-pass, crest-factor
 * tracking, adaptive attack and release coefficients, the envelope, the threshold decision and the
 * held gain smoothing in a fixed order. Both gates and both key filters get the same preparation
 * and input. The block side is fed in chunks of varying size. The test then compares every output
 * bit and each state field, including the key filter's state.
 */
#include "engine/dsp/NoiseGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// processGateBlock against the gate written out sample by sample, step by step as described:
// the same output bits and the same gate state, through opening, holding and closing.

namespace
{
using namespace tallowfen;

// Values below the smallest normal float become zero, so subnormal results never enter the state.
float flush (float x)
{
    return std::fabs (x) < std::numeric_limits<float>::min() ? 0.0f : x;
}

float coefficient (float ms, double rate)
{
    // One-pole coefficient for a time constant of ms milliseconds. For example, 3 ms at 48 kHz
    // spans 144 samples and gives exp(-1/144), about 0.99308.
    return static_cast<float> (std::exp (-1.0 / (static_cast<double> (ms) * rate * 0.001)));
}

// One sample of the gate, written out plainly.
float gateSample (NoiseGate& g, OnePoleSection& keyFilter, float dry, float signal)
{
    const float key = keyFilter.processHighPass (dry);

    const float s = key * key;
    const float w = g.crestCoeff;
    // The peak of the squared key decays through the crest coefficient but never falls below the
    // current square.
    g.peakSquare = flush (std::max (g.peakSquare * w + std::fabs (s) * (1.0f - w), s));
    g.meanSquare = w * g.meanSquare + (1.0f - w) * s;
    // The 1e-13 is added in double before rounding back to float; it keeps meanSquare above zero
    // for the crest division below.
    g.meanSquare = static_cast<float> (static_cast<double> (g.meanSquare) + 1e-13);
    const auto crest = static_cast<float> (static_cast<double> (g.peakSquare / g.meanSquare) + 1e-13);
    // For a sine, peak over mean square is 2, so tA equals adaptiveAttackMs. For a square wave it
    // is 1, and tA doubles. Both times are floored at 3 ms.
    const float tA = 2.0f * g.adaptiveAttackMs / crest;
    const float tR = 2.0f * g.adaptiveReleaseMs / crest - tA;
    g.attackCoeff = coefficient (std::max (3.0f, tA), g.rate);
    g.releaseCoeff = coefficient (std::max (3.0f, tR), g.rate);

    const double level = std::fabs (static_cast<double> (key));
    const double previous = g.envelope;
    // The envelope rises only by a part of the level's excess over the previous envelope, plus the
    // previous envelope scaled by releaseCoeff.
    g.envelope = flush (static_cast<float> (std::max (level - previous, 0.0) * (1.0 - static_cast<double> (g.attackCoeff))
                                            + static_cast<double> (g.releaseCoeff) * previous));
    g.target = g.envelope < g.threshold ? 0.0f : 1.0f;

    const auto smooth = [&] (float coeff)
    {
        g.gain = flush (static_cast<float> (static_cast<double> (coeff * g.gain)
                                            + static_cast<double> (1.0f - coeff) * static_cast<double> (g.target)));
    };
    // A gain above the target means the gate is closing. Reversing direction resets the other
    // counter, so the hold starts over on each change.
    if (g.previousGain > g.target)
    {
        g.openingCount = 0;
        // Smoothing begins only once the count reaches holdSamples. Closing uses attackCoeff and
        // opening uses releaseCoeff.
        if ((float) ++g.closingCount >= g.holdSamples)
            smooth (g.attackCoeff);
    }
    else
    {
        g.closingCount = 0;
        if ((float) ++g.openingCount >= g.holdSamples)
            smooth (g.releaseCoeff);
    }
    g.previousGain = g.gain;
    return flush (signal * g.gain);
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

TEST (GateBlock, SameBitsAndStateAsTheGateSampleBySample)
{
    const double rate = 48000.0;

    // Tones of changing level between stretches of near-silence, so that the gate opens,
    // holds and closes again and again.
    std::vector<float> dry (96000);
    for (size_t i = 0; i < dry.size(); ++i)
    {
        const double t = (double) i / rate;
        // Alternates every 9000 samples between a slowly modulated 0.3-level tone and a 0.0005
        // level, with a 1e-5 term that keeps the key from being exact silence.
        const double level = (i / 9000) % 2 == 0 ? 0.3 * (1.0 + 0.5 * std::sin (7.0 * t)) : 0.0005;
        dry[i] = (float) (level * std::sin (2.0 * 3.141592653589793 * 1000.0 * t) + 1.0e-5 * std::sin ((double) i * 1.7));
    }
    std::vector<float> wet (dry.size());
    for (size_t i = 0; i < wet.size(); ++i)
        wet[i] = 0.5f * dry[(i * 7) % dry.size()];

    for (const float comp : { 0.5f, 0.7f, 0.9f })
    {
        SCOPED_TRACE (comp);
        NoiseGate reference, block;
        OnePoleSection referenceKey, blockKey;
        for (auto* g : { &reference, &block })
        {
            g->prepare (rate);
            g->threshold = noiseGateThreshold (comp);
        }
        prepareGateKeyFilter (referenceKey, rate);
        prepareGateKeyFilter (blockKey, rate);

        std::vector<float> expected = wet, actual = wet;
        int open = 0, closed = 0;
        for (size_t i = 0; i < dry.size(); ++i)
        {
            expected[i] = gateSample (reference, referenceKey, dry[i], expected[i]);
            open += reference.gain > 0.99f ? 1 : 0;
            closed += reference.gain < 0.01f ? 1 : 0;
        }
        // Guards that the reference pass actually spends time both fully open and fully closed.
        EXPECT_GT (open, 1000) << "the gate opens";
        EXPECT_GT (closed, 1000) << "the gate closes";

        // Sizes of 1, odd sizes and sizes on either side of 64 cycle in turn, and the final block
        // is cut to what remains.
        const int sizes[] = { 1, 63, 64, 65, 200, 7, 512 };
        for (size_t start = 0, b = 0; start < dry.size(); ++b)
        {
            const auto n = std::min ((size_t) sizes[b % std::size (sizes)], dry.size() - start);
            processGateBlock (block, blockKey, dry.data() + start, actual.data() + start, (int) n);
            start += n;
        }

        int mismatches = 0;
        for (size_t i = 0; i < dry.size(); ++i)
            mismatches += sameBits (expected[i], actual[i]) ? 0 : 1;
        EXPECT_EQ (mismatches, 0);

        EXPECT_TRUE (sameBits (reference.envelope, block.envelope));
        EXPECT_TRUE (sameBits (reference.gain, block.gain));
        EXPECT_TRUE (sameBits (reference.attackCoeff, block.attackCoeff));
        EXPECT_TRUE (sameBits (reference.releaseCoeff, block.releaseCoeff));
        EXPECT_TRUE (sameBits (reference.peakSquare, block.peakSquare));
        EXPECT_TRUE (sameBits (reference.meanSquare, block.meanSquare));
        EXPECT_EQ (reference.closingCount, block.closingCount);
        EXPECT_EQ (reference.openingCount, block.openingCount);
        EXPECT_TRUE (sameBits (referenceKey.state, blockKey.state));
    }
}
