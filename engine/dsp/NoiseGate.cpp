#include "engine/dsp/NoiseGate.h"
#include "engine/dsp/Exp10.h"

#include "engine/dsp/FlushToZero.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tallowfen
{

namespace
{
constexpr float preparedThreshold = 3.1622776e-05f; // -90 dB until the parameters are taken over
constexpr float holdMs = 3.0f;
constexpr double crestAveragingMs = 200.0;
constexpr float adaptiveTimeMs = 40.0f;
constexpr float minimumTimeMs = 3.0f;
constexpr double statisticsFloor = 1e-13;
constexpr double keyCutoffHz = 312.0;

// Counters stop here instead of overflowing on a gate that stays open for hours.
constexpr int countLimit = std::numeric_limits<int>::max() - 1;

inline float smoothingCoeff (float timeMs, double sampleRate) noexcept
{
    return static_cast<float> (std::exp (-1.0 / (static_cast<double> (timeMs) * sampleRate * 0.001)));
}

struct TimesMs
{
    float attack;
    float release;
};

// Attack and release follow the key's crest factor (peak over mean square, 200 ms averages).
inline TimesMs updateStatistics (NoiseGate& gate, float key) noexcept
{
    const float s = key * key;
    const float w = gate.crestCoeff;

    gate.peakSquare = flushToZero (std::max (gate.peakSquare * w + std::fabs (s) * (1.0f - w), s));
    gate.meanSquare = w * gate.meanSquare + (1.0f - w) * s;
    gate.meanSquare = static_cast<float> (static_cast<double> (gate.meanSquare) + statisticsFloor);

    const auto crest = static_cast<float> (static_cast<double> (gate.peakSquare / gate.meanSquare) + statisticsFloor);
    const float attackMs = 2.0f * gate.adaptiveAttackMs / crest;
    const float releaseMs = 2.0f * gate.adaptiveReleaseMs / crest - attackMs;

    return { std::max (minimumTimeMs, attackMs), std::max (minimumTimeMs, releaseMs) };
}

void updateTiming (NoiseGate& gate, float key) noexcept
{
    const auto times = updateStatistics (gate, key);
    gate.attackCoeff = smoothingCoeff (times.attack, gate.rate);
    gate.releaseCoeff = smoothingCoeff (times.release, gate.rate);
}

// smoothingCoeff() that remembers its last answer: the release time, for one, rarely moves.
struct CoefficientCache
{
    float timeMs = -1.0f;
    float coeff = 0.0f;

    float at (float newTimeMs, double sampleRate) noexcept
    {
        if (newTimeMs != timeMs)
        {
            timeMs = newTimeMs;
            coeff = smoothingCoeff (newTimeMs, sampleRate);
        }
        return coeff;
    }
};

// Products with the gain in single precision, sums in double.
inline float smoothGain (float gain, float coeff, float target) noexcept
{
    const float held = coeff * gain;
    return flushToZero (static_cast<float> (static_cast<double> (held)
                                            + static_cast<double> (1.0f - coeff) * static_cast<double> (target)));
}

// The gain moves only after the gate has wanted the same direction for the hold time.
template <typename AttackCoeff>
inline void updateGain (NoiseGate& gate, AttackCoeff&& attackCoeff) noexcept
{
    if (gate.previousGain > gate.target)
    {
        gate.openingCount = 0;
        gate.closingCount = std::min (gate.closingCount, countLimit) + 1;

        if (static_cast<float> (gate.closingCount) >= gate.holdSamples)
            gate.gain = smoothGain (gate.gain, attackCoeff(), gate.target);
    }
    else
    {
        gate.closingCount = 0;
        gate.openingCount = std::min (gate.openingCount, countLimit) + 1;

        if (static_cast<float> (gate.openingCount) >= gate.holdSamples)
            gate.gain = smoothGain (gate.gain, gate.releaseCoeff, gate.target);
    }
}

// Envelope, target and gain from one key sample, with releaseCoeff as it is. attackCoeff() is
// asked only where the attack coefficient counts: while the key rises above the envelope
// (otherwise the attack term is zero whatever the coefficient) and while the gate closes.
template <typename AttackCoeff>
inline float stepGate (NoiseGate& gate, float key, float signal, AttackCoeff&& attackCoeff) noexcept
{
    const double level = std::fabs (static_cast<double> (key));
    const double previous = static_cast<double> (gate.envelope);
    const double rise = std::max (level - previous, 0.0);
    const double attackTerm = rise > 0.0 ? rise * (1.0 - static_cast<double> (attackCoeff())) : rise;
    gate.envelope = flushToZero (static_cast<float> (attackTerm + static_cast<double> (gate.releaseCoeff) * previous));

    gate.target = gate.envelope < gate.threshold ? 0.0f : 1.0f;

    updateGain (gate, attackCoeff);

    gate.previousGain = gate.gain;
    return flushToZero (signal * gate.gain);
}
} // namespace

void NoiseGate::prepare (double baseRate) noexcept
{
    rate = baseRate;
    threshold = preparedThreshold;
    holdSamples = static_cast<float> (baseRate) * holdMs * 0.001f;
    crestCoeff = static_cast<float> (std::exp (-1.0 / (baseRate * crestAveragingMs * 0.001)));
    adaptiveAttackMs = adaptiveTimeMs;
    adaptiveReleaseMs = adaptiveTimeMs;
    adaptiveTiming = true;
}

float NoiseGate::processSample (float key, float signal) noexcept
{
    if (adaptiveTiming)
        updateTiming (*this, key);

    return stepGate (*this, key, signal, [this] { return attackCoeff; });
}

void NoiseGate::clearState() noexcept
{
    const NoiseGate fresh;
    attackCoeff = fresh.attackCoeff;
    releaseCoeff = fresh.releaseCoeff;
    closingCount = fresh.closingCount;
    openingCount = fresh.openingCount;
    envelope = fresh.envelope;
    target = fresh.target;
    previousGain = fresh.previousGain;
    gain = fresh.gain;
    peakSquare = fresh.peakSquare;
    meanSquare = fresh.meanSquare;
}

bool NoiseGate::hasFiniteState() const noexcept
{
    for (const float value : { attackCoeff, releaseCoeff, envelope, target, previousGain, gain, peakSquare, meanSquare })
        if (! std::isfinite (value))
            return false;
    return true;
}

float noiseGateThreshold (float normalisedValue) noexcept
{
    const float p = std::pow (3.4489798545837402f, normalisedValue);
    const float dB = ((p * 0.4083333f - 0.4083333f) * -0.9f + 1.0f) * -100.0f;
    return exp10Single (dB / 20.0f);
}

void prepareGateKeyFilter (OnePoleSection& keyFilter, double baseRate) noexcept
{
    keyFilter.rate = baseRate;
    keyFilter.setCutoffWithoutFloor (keyCutoffHz);
}

void processGateBlock (NoiseGate& gate, OnePoleSection& keyFilter, const float* dry, float* signal, int numSamples) noexcept
{
    // Two passes per stretch: the key and its timing (which do not depend on the gate's own
    // state, so the CPU can overlap them), then envelope and gain, which work out the attack
    // coefficient only where it counts.
    constexpr int stretch = 64;
    float keys[stretch];
    float attackMs[stretch];
    float release[stretch];
    CoefficientCache attackCache, releaseCache;

    for (int start = 0; start < numSamples; start += stretch)
    {
        const int n = std::min (stretch, numSamples - start);

        if (gate.adaptiveTiming)
        {
            for (int i = 0; i < n; ++i)
            {
                keys[i] = keyFilter.processHighPass (dry[start + i]);
                const auto times = updateStatistics (gate, keys[i]);
                attackMs[i] = times.attack;
                release[i] = releaseCache.at (times.release, gate.rate);
            }

            for (int i = 0; i < n; ++i)
            {
                gate.releaseCoeff = release[i];
                const float ms = attackMs[i];
                signal[start + i] = stepGate (gate, keys[i], signal[start + i], [&] { return attackCache.at (ms, gate.rate); });
            }

            gate.attackCoeff = attackCache.at (attackMs[n - 1], gate.rate);
        }
        else
        {
            for (int i = 0; i < n; ++i)
                signal[start + i] = gate.processSample (keyFilter.processHighPass (dry[start + i]), signal[start + i]);
        }
    }
}

} // namespace tallowfen
