#include "AudioPathTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

// Input a host should never send: infinity, NaN, numbers near the float limit.

namespace
{
using Signal = AudioRig::Signal;

constexpr double rate = 48000.0;
constexpr int blockSize = 128;

struct Case
{
    const char* what;
    int circuit = 0;
    bool hq = false;
    bool gate = false;
    float mix = 1.0f;
    float power = 1.0f;
    float inputGain = 0.5f; // normalised; 1 is +24 dB
};

void apply (AudioRig& rig, const Case& setup)
{
    rig.set (circuitIndex, (float) setup.circuit / 11.0f);
    rig.set (hqIndex, setup.hq ? 1.0f : 0.0f);
    rig.set (gateIndex, setup.gate ? 0.3f : 0.0f);
    rig.set (mixIndex, setup.mix);
    rig.set (powerIndex, setup.power);
    rig.set (inputGainIndex, setup.inputGain);
    rig.set (distIndex, 0.8f);
    rig.run (rig.silence (0.05)); // takes the settings over
}

Signal phraseStretch (double seconds)
{
    static const auto phrase = tallowfen::TestPhrase::render (rate, 2);
    Signal x;
    for (const auto& channel : phrase)
        x.emplace_back (channel.begin(), channel.begin() + (long) (seconds * rate));
    return x;
}

double rms (const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (x.size() - from));
}

bool allFinite (const Signal& x)
{
    return std::all_of (x.begin(), x.end(), [] (const std::vector<float>& channel)
                        { return std::all_of (channel.begin(), channel.end(), [] (float y) { return std::isfinite (y); }); });
}

float largestDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from)
{
    float worst = 0.0f;
    for (size_t i = from; i < a.size(); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// The sanitizers look for memory and thread faults, which a few of the cases show as well as all.
std::vector<Case> casesToRun (const std::vector<Case>& all)
{
    if (! sanitized)
        return all;
    std::vector<Case> some;
    for (size_t i = 0; i < all.size(); i += 5)
        some.push_back (all[i]);
    return some;
}

const std::vector<Case> everyKind {
    { "circuit 0", 0, false, false },  { "circuit 1", 1, true, false },   { "circuit 2", 2, false, true },
    { "circuit 3", 3, true, true },    { "circuit 4", 4, false, false },  { "circuit 5", 5, true, false },
    { "circuit 6", 6, false, true },   { "circuit 7", 7, true, true },    { "circuit 8", 8, false, false },
    { "circuit 9", 9, true, false },   { "circuit 10", 10, false, true }, { "circuit 11", 11, true, true },
    { "mix 50 %", 3, false, false, 0.5f }, { "mix 50 %, HQ", 3, true, true, 0.5f },
    { "power off", 5, false, false, 1.0f, 0.0f }, { "power off, HQ, gate", 5, true, true, 1.0f, 0.0f },
};
} // namespace

TEST (HostileAudio, NonFiniteInputSamplesCountAsZero)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    int kind = 0;

    for (const auto& setup : casesToRun (everyKind))
    {
        SCOPED_TRACE (setup.what);
        AudioRig dirty (rate, blockSize);
        AudioRig zeroed (rate, blockSize);
        for (auto* rig : { &dirty, &zeroed })
            apply (*rig, setup);

        // One bad sample in a channel, both channels at once, and a block of nothing else.
        auto input = phraseStretch (0.25);
        auto reference = input;
        const size_t at = 3000; // the last bad block ends at 9128, within 0.25 s
        input[0][at] = bad[kind++ % 3];
        input[0][at + 700] = input[1][at + 700] = bad[kind++ % 3];
        std::fill (input[1].begin() + 9000, input[1].begin() + 9000 + blockSize, bad[kind++ % 3]);
        reference[0][at] = reference[0][at + 700] = reference[1][at + 700] = 0.0f;
        std::fill (reference[1].begin() + 9000, reference[1].begin() + 9000 + blockSize, 0.0f);

        // The same bits as the input with zeros in their place: no trace beyond that, in the
        // circuit, the dry path or the gate.
        const auto out = dirty.run (input);
        EXPECT_TRUE (allFinite (out));
        EXPECT_EQ (out, zeroed.run (reference));
    }
}

TEST (HostileAudio, AChannelThatOverflowsStartsAfreshSilentForTheBlock)
{
    // 3e38 at +24 dB input gain is infinity inside the circuit; with the gate on, its key
    // overflows as well.
    for (const auto& setup : casesToRun (everyKind))
    {
        SCOPED_TRACE (setup.what);
        auto loud = setup;
        loud.inputGain = 1.0f;
        AudioRig hit (rate, blockSize);
        AudioRig clean (rate, blockSize);
        for (auto* rig : { &hit, &clean })
            apply (*rig, loud);

        auto input = phraseStretch (1.5);
        const auto cleanOut = clean.run (input);
        const size_t faultBlock = 40;
        input[0][faultBlock * blockSize + 50] = 3.0e38f;
        const auto out = hit.run (input);

        EXPECT_TRUE (allFinite (out));
        if (setup.power > 0.0f)
        {
            const auto begin = out[0].begin() + (long) (faultBlock * blockSize);
            EXPECT_TRUE (std::all_of (begin, begin + blockSize, [] (float y) { return y == 0.0f; }));
        }

        // The other channel goes on undisturbed, except that the oversampler restarts both.
        if (! setup.hq)
        {
            EXPECT_EQ (out[1], cleanOut[1]);
        }

        // A second on, channel 0 sounds as if nothing had happened. The gate starts again from
        // its first state, and its timing follows statistics over 200 ms: it opens and closes
        // a little differently for a while longer, at the same level.
        const auto second = (size_t) rate;
        if (setup.gate)
        {
            EXPECT_NEAR (rms (out[0], second) / rms (cleanOut[0], second), 1.0, 0.1);
        }
        else
        {
            EXPECT_LT (largestDifference (out[0], cleanOut[0], second), 1.0e-4f);
        }
    }
}

TEST (HostileAudio, AHugeBurstStaysFiniteAndPasses)
{
    for (const bool hq : { false, true })
    {
        for (const bool gate : { false, true })
        {
            if (sanitized && hq != gate)
                continue;
            SCOPED_TRACE (juce::String (hq ? "HQ" : "base rate") + (gate ? ", gate" : ""));
            const Case setup { "burst", 4, hq, gate };
            AudioRig hit (rate, blockSize);
            AudioRig clean (rate, blockSize);
            for (auto* rig : { &hit, &clean })
                apply (*rig, setup);

            auto input = phraseStretch (2.5);
            const auto cleanOut = clean.run (input);
            for (size_t i = 4800; i < 4900; ++i)
                input[0][i] = input[1][i] = (i % 2 == 0 ? 1.0e30f : -1.0e30f);
            const auto out = hit.run (input);

            EXPECT_TRUE (allFinite (out));
            for (size_t ch = 0; ch < 2; ++ch)
                EXPECT_LT (largestDifference (out[ch], cleanOut[ch], (size_t) (2.0 * rate)), 1.0e-4f);
        }
    }
}

TEST (HostileAudio, ResetSoundsLikeAFreshInstance)
{
    for (const bool hq : { false, true })
    {
        SCOPED_TRACE (hq ? "HQ" : "base rate");
        const Case setup { "reset", 7, hq, true, 0.7f };
        AudioRig used (rate, blockSize);
        apply (used, setup);
        auto input = phraseStretch (1.0);
        for (size_t i = 20000; i < 20100; ++i)
            input[0][i] = input[1][i] = 1.0e30f;
        used.run (input);

        used.p->reset();

        // A fresh instance's first block takes the settings over; then both start from nothing.
        AudioRig fresh (rate, blockSize);
        fresh.set (circuitIndex, (float) setup.circuit / 11.0f);
        fresh.set (hqIndex, hq ? 1.0f : 0.0f);
        fresh.set (gateIndex, 0.3f);
        fresh.set (mixIndex, setup.mix);
        fresh.set (powerIndex, setup.power);
        fresh.set (inputGainIndex, setup.inputGain);
        fresh.set (distIndex, 0.8f);

        const auto phrase = phraseStretch (1.0);
        EXPECT_EQ (used.run (phrase), fresh.run (phrase));
    }
}
