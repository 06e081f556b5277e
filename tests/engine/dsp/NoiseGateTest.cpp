/*
 * Checks NoiseGate's behaviour measured in samples at several rates. The behaviour covered is the
 * threshold curve, the key high-pass cutoff, the hold and its timing, steady-state constancy,
 * decay of a tail to exact zero, state kept across prepare, and a counter near its maximum.
 * makeGate prepares a gate and sets its threshold from a comp value. gains drives a gate with a
 * unit signal, so the outputs trace the gain, and firstIndex finds where that trace crosses a
 * level. Timings come from these indices and are compared with times scaled by the rate.
 */
#include "engine/dsp/NoiseGate.h"
#include "ResponseMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace tallowfen;
using namespace tallowfen::test;

namespace
{
constexpr float toneAmplitude = 0.5f;
constexpr double toneHz = 1000.0;
// At 48 kHz this is 144 samples; the tests accept a hold one sample shorter.
constexpr double holdSeconds = 0.003;

double toDb (double gain) { return 20.0 * std::log10 (gain); }

NoiseGate makeGate (double rate, float compValue)
{
    NoiseGate gate;
    gate.prepare (rate);
    gate.threshold = noiseGateThreshold (compValue);
    return gate;
}

enum class Shape { sine, square };

float tone (Shape shape, int n, double rate)
{
    const double s = std::sin (twoPi * toneHz * n / rate);
    // The square wave takes the sign of the sine, so both shapes share period and amplitude.
    return toneAmplitude * static_cast<float> (shape == Shape::sine ? s : (s >= 0.0 ? 1.0 : -1.0));
}

// Runs `samples` key samples with a unit signal, so each output is the gate's gain.
template <typename Key>
std::vector<float> gains (NoiseGate& gate, int samples, Key&& key)
{
    std::vector<float> result (static_cast<size_t> (samples));
    for (int n = 0; n < samples; ++n)
        result[static_cast<size_t> (n)] = gate.processSample (key (n), 1.0f);
    return result;
}

// Index of the first element at or after `from` that satisfies `pred`, or -1.
template <typename Pred>
int firstIndex (const std::vector<float>& values, int from, Pred&& pred)
{
    for (auto n = static_cast<size_t> (from); n < values.size(); ++n)
        if (pred (values[n]))
            return static_cast<int> (n);
    return -1;
}
} // namespace

TEST (NoiseGate, ThresholdFollowsTheCompCurve)
{
    // Pairs of comp value and expected threshold in dB: 0 gives -100, 0.5 gives -68.5 and 1 gives
    // -10, each within 0.01 dB.
    const std::pair<float, double> cases[] = { { 0.0f, -100.0 }, { 0.5f, -68.5 }, { 1.0f, -10.0 } };

    for (const auto& [value, expectedDb] : cases)
        EXPECT_NEAR (toDb (noiseGateThreshold (value)), expectedDb, 0.01) << "value " << value;

    // The threshold must rise strictly over all 101 steps of 0.01.
    for (int i = 1; i <= 100; ++i)
        EXPECT_GT (noiseGateThreshold (i / 100.0f), noiseGateThreshold ((i - 1) / 100.0f)) << "step " << i;
}

TEST (NoiseGate, KeyFilterIsHighPassAt312Hz)
{
    for (const double rate : { 32000.0, 44100.0, 48000.0, 96000.0 })
    {
        const auto gainAt = [rate] (double f)
        {
            OnePoleSection keyFilter;
            prepareGateKeyFilter (keyFilter, rate);
            return sineGain ([&] (float x) { return keyFilter.processHighPass (x); }, f, rate, 0.02, 0.05);
        };

        // The crossing is searched between 100 and 1000 Hz and must land within 0.15 Hz of 312 Hz
        // at every rate.
        EXPECT_NEAR (findCrossing (gainAt, 100.0, 1000.0), 312.0, 0.15) << "rate " << rate;
    }
}

// A new gate is closed: the output stays silent for the 3 ms hold, then the gain rises with the
// 3 ms release.
TEST (NoiseGate, NewGateOpensAfterHoldWith3msRelease)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (testing::Message() << "rate " << rate);
        auto gate = makeGate (rate, 0.25f);
        const auto g = gains (gate, static_cast<int> (0.1 * rate), [rate] (int n) { return tone (Shape::sine, n, rate); });

        // The gate begins closed, so the first nonzero output marks the end of the hold; at 48 kHz
        // it lies at index 143 or 144.
        const int held = firstIndex (g, 0, [] (float x) { return x != 0.0f; });
        EXPECT_GE (held, holdSeconds * rate - 1.0);
        EXPECT_LE (held, holdSeconds * rate);

        // Rising from 0 toward 1, one time constant reaches 1 - e^-1, about 0.632.
        const float oneTimeConstant = 1.0f - static_cast<float> (std::exp (-1.0));
        const int rise = firstIndex (g, held, [=] (float x) { return x >= oneTimeConstant; }) - held + 1;
        // Counted inclusively from the first open sample; at 48 kHz about 144 samples, give or
        // take one.
        EXPECT_NEAR (rise, 0.003 * rate, 1.0);
    }
}

// Rounding in the single-precision gain recursion parks the gain some ulps below 1 (about
// 0.5 / (1 - releaseCoeff) ulps: 66 at 44.1 kHz, 288 at 192 kHz, -0.00015 dB); from there it
// stays exactly constant, so a steady tone is not modulated.
TEST (NoiseGate, SteadyToneAboveThresholdKeepsTheGateOpenAndConstant)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const Shape shape : { Shape::sine, Shape::square })
        {
            SCOPED_TRACE (testing::Message() << "rate " << rate << (shape == Shape::sine ? ", sine" : ", square"));
            auto gate = makeGate (rate, 0.5f);
            const auto g = gains (gate, static_cast<int> (2.0 * rate), [=] (int n) { return tone (shape, n, rate); });

            // After 0.1 s the gain is expected to have parked. Every later sample over the
            // remaining 1.9 s must equal it exactly.
            const auto settled = static_cast<size_t> (0.1 * rate);
            const float open = g[settled];
            EXPECT_GT (open, 1.0f - 2e-5f);
            EXPECT_LE (open, 1.0f);
            EXPECT_EQ (firstIndex (g, static_cast<int> (settled), [open] (float x) { return x != open; }), -1);
        }
    }
}

// After a burst the gain holds for 3 ms once the envelope falls below the threshold, then falls
// with an attack time of 2 x 40 ms / crest factor: 40 ms for a sine, 80 ms for a square wave.
TEST (NoiseGate, BurstEndHoldsThenClosesWithCrestAdaptiveAttack)
{
    struct Case { Shape shape; double attackSeconds; };
    const Case cases[] = { { Shape::sine, 0.040 }, { Shape::square, 0.080 } };

    for (const double rate : { 44100.0, 96000.0 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "rate " << rate << (c.shape == Shape::sine ? ", sine" : ", square"));
            auto gate = makeGate (rate, 0.5f);
            // Two seconds of tone let the gain park at its open value before the input stops.
            const auto burst = gains (gate, static_cast<int> (2.0 * rate), [&] (int n) { return tone (c.shape, n, rate); });
            const float open = burst.back();

            std::vector<float> targets;
            // Each call records the target before the sample is processed, and one final push
            // follows. targets[n + 1] is therefore the target left by sample n.
            const auto g = gains (gate, static_cast<int> (0.5 * rate), [&] (int) { targets.push_back (gate.target); return 0.0f; });
            targets.push_back (gate.target);

            // targets[n + 1] is the target that produced g[n].
            int belowThreshold = -1;
            // Finds the first sample whose update set the target to zero; the loop stops as soon
            // as one is found.
            for (size_t n = 0; n < g.size() && belowThreshold < 0; ++n)
                belowThreshold = targets[n + 1] == 0.0f ? static_cast<int> (n) : -1;

            ASSERT_GE (belowThreshold, 0);
            const int held = firstIndex (g, belowThreshold, [open] (float x) { return x != open; }) - belowThreshold;
            EXPECT_GE (held, holdSeconds * rate - 1.0);
            EXPECT_LE (held, holdSeconds * rate);

            // The last sample still at the open gain, from which the fall is timed.
            const int fallStart = belowThreshold + held - 1;
            // Falling from open toward zero, one time constant leaves e^-1 of it, about 36.8%.
            const float oneTimeConstant = open * static_cast<float> (std::exp (-1.0));
            const int fall = firstIndex (g, fallStart, [=] (float x) { return x <= oneTimeConstant; }) - fallStart;
            // A 5% allowance; for a sine at 44.1 kHz, 40 ms is 1764 samples, give or take about
            // 88.
            EXPECT_NEAR (fall / rate, c.attackSeconds, 0.05 * c.attackSeconds);
        }
    }
}

// The processor's gate pass: key from the high-passed dry input, gating the same signal.
TEST (NoiseGate, SilenceOrFaintNoiseAfterLoudSignalEndsAtExactZero)
{
    constexpr double rate = 44100.0;

    for (const bool flushMode : { false, true })
    {
        for (const float tail : { 0.0f, 1.0e-6f })
        {
            SCOPED_TRACE (testing::Message() << "tail " << tail << (flushMode ? ", flush-to-zero mode" : ""));
            // Each case runs once plainly and once with a ScopedFlushToZero alive for its
            // duration, so the result must not depend on that mode.
            std::optional<tallowfen::ScopedFlushToZero> mode;
            if (flushMode)
                mode.emplace();

            auto gate = makeGate (rate, 0.5f);
            OnePoleSection keyFilter;
            prepareGateKeyFilter (keyFilter, rate);
            TestNoise noise;

            // The same noisy sample serves as the key, after the high-pass, and as the signal
            // being gated.
            const auto run = [&] (float level) { const float x = level * noise.next(); return gate.processSample (keyFilter.processHighPass (x), x); };

            // One second at 0.9 opens the gate and loads the envelope and peak tracking.
            for (int i = 0; i < static_cast<int> (rate); ++i)
                run (0.9f);

            const int tailSamples = static_cast<int> (10.0 * rate);
            int unclean = 0;
            int lastNonZero = -1;

            for (int i = 0; i < tailSamples; ++i)
            {
                const float y = run (tail);
                // Counts tail samples where the output or any of these state fields fails isClean.
                unclean += isClean (y) && isClean (gate.gain) && isClean (gate.envelope) && isClean (gate.peakSquare) ? 0 : 1;
                lastNonZero = y != 0.0f ? i : lastNonZero;
            }

            EXPECT_EQ (unclean, 0);
            // Output must be exactly zero for at least the second half of the 10 s tail, and the
            // gain must end at exactly zero.
            EXPECT_LT (lastNonZero, tailSamples / 2);
            EXPECT_EQ (gate.gain, 0.0f);
        }
    }
}

TEST (NoiseGate, PrepareKeepsGateAndKeyFilterState)
{
    constexpr double rate = 48000.0;
    const float threshold = noiseGateThreshold (0.6f);

    NoiseGate gates[2];
    OnePoleSection keyFilters[2];

    for (int i = 0; i < 2; ++i)
    {
        gates[i].prepare (rate);
        gates[i].threshold = threshold;
        prepareGateKeyFilter (keyFilters[i], rate);
    }

    TestNoise noise;
    int differences = 0;

    for (int n = 0; n < static_cast<int> (rate); ++n)
    {
        if (n == static_cast<int> (0.3 * rate))
        {
            // Re-preparing one gate and its key filter mid-run must not disturb the output, so the
            // runtime state has to survive prepare.
            gates[1].prepare (rate);
            gates[1].threshold = threshold;
            prepareGateKeyFilter (keyFilters[1], rate);
        }

        // Loud and faint stretches of 2400 samples (50 ms) alternate, so the gate is switching
        // when the re-prepare happens at sample 14400.
        const float x = ((n / 2400) % 2 == 0 ? 0.5f : 0.001f) * noise.next();
        const float a = gates[0].processSample (keyFilters[0].processHighPass (x), x);
        const float b = gates[1].processSample (keyFilters[1].processHighPass (x), x);
        differences += a == b ? 0 : 1;
    }

    EXPECT_EQ (differences, 0);
}

// A gate that stays open for hours must not restart its hold when its counter runs out.
TEST (NoiseGate, GainKeepsFollowingAfterHoursOpen)
{
    constexpr double rate = 192000.0;
    auto gate = makeGate (rate, 0.5f);
    gains (gate, static_cast<int> (0.5 * rate), [] (int n) { return tone (Shape::sine, n, rate); });

    // The opening count reaches the int maximum on the second of the next samples. The gain and
    // previousGain are set to 0.5 below the target, so the gate is in its opening branch.
    gate.openingCount = std::numeric_limits<int>::max() - 2;
    gate.gain = gate.previousGain = 0.5f;

    const auto g = gains (gate, 8, [] (int n) { return tone (Shape::sine, n, rate); });
    // The gain must rise on every sample; a restarted hold would freeze it for 3 ms.
    for (size_t n = 1; n < g.size(); ++n)
        EXPECT_GT (g[n], g[n - 1]) << "sample " << n;
}
