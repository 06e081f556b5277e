#include "engine/dsp/CircuitBlockPath.h"
#include "support/dsp/CircuitChannels.h"
#include "tools/signal/TestPhrase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>

// The block path against the per-sample chain: the same output bits and the same state, over
// the test phrase, for every circuit at a base rate and its HQ rate, through odd block sizes,
// knob moves, circuit switches with their fades, "To Amp" and gain changes.

namespace
{
using namespace tallowfen;

// The chain as the processor ran it before the block path: sample by sample, channel by channel,
// through the model and then the bank.
void runReference (test::CircuitChannels& set, float* const* samples, int numChannels, int n, float inputGain,
                   float outputGain)
{
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < n; ++i)
            samples[ch][i] = set.filters[(size_t) ch].process (
                set.models[(size_t) ch].processSample (samples[ch][i], inputGain, outputGain));
}

void forBoth (test::CircuitChannels& set, const std::function<void (CircuitModel&)>& change)
{
    for (auto& model : set.models)
        change (model);
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

void expectSameState (const CircuitModel& a, const CircuitModel& b, const OutputFilterBank& fa, const OutputFilterBank& fb)
{
    const OnePoleSection* sa[] = { &a.inputHighPass, &a.bufferHighPass, &a.clipFeedbackLowPass, &a.clipShuntHighPass,
                                   &a.toneLowPassA, &a.toneLowPassB, &a.outputHighPass, &a.toneSweepLowPass,
                                   &a.toneHighPass, &a.clippingAmp.lowPass, &a.toneAmp.lowPass, &fa.dcBlocker };
    const OnePoleSection* sb[] = { &b.inputHighPass, &b.bufferHighPass, &b.clipFeedbackLowPass, &b.clipShuntHighPass,
                                   &b.toneLowPassA, &b.toneLowPassB, &b.outputHighPass, &b.toneSweepLowPass,
                                   &b.toneHighPass, &b.clippingAmp.lowPass, &b.toneAmp.lowPass, &fb.dcBlocker };
    for (size_t i = 0; i < std::size (sa); ++i)
        EXPECT_TRUE (sameBits (sa[i]->state, sb[i]->state)) << "section " << i;

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (fa.sections[i].ic1eq, fb.sections[i].ic1eq);
        EXPECT_EQ (fa.sections[i].ic2eq, fb.sections[i].ic2eq);
        EXPECT_EQ (fa.sections[i].lastLow, fb.sections[i].lastLow);
        EXPECT_EQ (fa.sections[i].lastBand, fb.sections[i].lastBand);
    }

    EXPECT_EQ (a.toneSmoother.state, b.toneSmoother.state);
    EXPECT_EQ (a.levelSmoother.state, b.levelSmoother.state);
    EXPECT_EQ (a.trimSmoother.state, b.trimSmoother.state);
    EXPECT_EQ (a.fadeActive, b.fadeActive);
    EXPECT_EQ (a.fadeCounter, b.fadeCounter);
    EXPECT_EQ (a.fadeLength, b.fadeLength);
}
} // namespace

TEST (CircuitBlockPath, SameBitsAndStateAsThePerSampleChain)
{
    // Odd sizes, and ones that straddle and exceed the path's stretch length.
    const int blockSizes[] = { 1, 7, 255, 256, 257, 64, 333, 1000, 4097, 128, 31 };
    const double seconds = 0.4; // notes, attacks and decays, in every pass

    for (const double baseRate : { 44100.0, 48000.0 })
    {
        for (const int factor : { 1, 4 })
        {
            const double rate = baseRate * factor;
            const auto& tables = test::tableBankAt (rate);
            const auto phrase = TestPhrase::render (rate, 2);
            const int length = (int) (seconds * rate);

            for (int circuit = 0; circuit < numCircuits; ++circuit)
            {
                for (const int numChannels : { 2, 1 })
                {
                    std::ostringstream trace;
                    trace << rate << " Hz, circuit " << circuit << ", " << numChannels << " channel(s)";
                    SCOPED_TRACE (trace.str());
                    test::CircuitChannels reference (tables, circuit, 0.7f, 0.3f, 0.8f);
                    test::CircuitChannels fast (tables, circuit, 0.7f, 0.3f, 0.8f);
                    CircuitBlockPath path;

                    std::vector<float> expected[2] { { phrase[0].begin(), phrase[0].begin() + length },
                                                     { phrase[1].begin(), phrase[1].begin() + length } };
                    std::vector<float> actual[2] { expected[0], expected[1] };

                    int block = 0;
                    for (int start = 0; start < length; ++block)
                    {
                        const int n = std::min (blockSizes[(size_t) block % std::size (blockSizes)], length - start);

                        // What the engine does between blocks, to both sets alike.
                        for (auto* set : { &reference, &fast })
                        {
                            if (block == 5)
                                forBoth (*set, [] (CircuitModel& m) { m.setKnobs (1.0f, 1.0f, 0.4f); });
                            if (block == 9)
                                forBoth (*set, [&] (CircuitModel& m) { m.setCircuit ((circuit + 4) % numCircuits); m.setKnobs (0.2f, 0.9f, 1.0f); m.startFade(); });
                            if (block == 12)
                                forBoth (*set, [] (CircuitModel& m) { m.toAmp = ! m.toAmp; });
                        }
                        const float inputGain = block % 3 == 0 ? 1.0f : 0.25f;
                        const float outputGain = block % 4 == 0 ? 3.5f : 1.0f;

                        float* r[2] { expected[0].data() + start, expected[1].data() + start };
                        float* f[2] { actual[0].data() + start, actual[1].data() + start };
                        runReference (reference, r, numChannels, n, inputGain, outputGain);
                        path.process (fast.models.data(), fast.filters.data(), f, numChannels, n, inputGain, outputGain);
                        start += n;
                    }

                    int mismatches = 0;
                    for (int ch = 0; ch < numChannels; ++ch)
                        for (int i = 0; i < length; ++i)
                        {
                            if (! sameBits (expected[ch][(size_t) i], actual[ch][(size_t) i]) && mismatches++ == 0)
                            {
                                ADD_FAILURE() << "first difference: channel " << ch << ", sample " << i << ": "
                                              << expected[ch][(size_t) i] << " vs " << actual[ch][(size_t) i];
                            }
                        }
                    EXPECT_EQ (mismatches, 0);

                    for (int ch = 0; ch < numChannels; ++ch)
                        expectSameState (reference.models[(size_t) ch], fast.models[(size_t) ch],
                                         reference.filters[(size_t) ch], fast.filters[(size_t) ch]);

                    if (numChannels == 1)
                    {
                        EXPECT_EQ (fast.models[1].inputHighPass.state, 0.0f) << "channel 1 is left alone";
                    }
                }
            }
        }
    }
}
