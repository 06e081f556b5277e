#pragma once

// Measurement helpers for the filter and gate tests: sine responses, corner search, clean output.

#include "engine/dsp/FlushToZero.h"
#include "support/dsp/TestNoise.h"

#include <cmath>
#include <cstdint>

#if defined(__SSE__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

namespace tallowfen::test
{

constexpr double twoPi = 6.283185307179586;
constexpr double minus3dBGain = 0.7071067811865476;

// Gain of `process` (float -> float) for a sine at `frequencyHz`, by a least-squares fit of a
// sine and cosine to the output after `settleSeconds`.
template <typename Process>
double sineGain (Process&& process, double frequencyHz, double rate,
                 double settleSeconds, double measureSeconds, double amplitude = 0.5)
{
    const auto settle = static_cast<int64_t> (settleSeconds * rate);
    const auto total = settle + static_cast<int64_t> (measureSeconds * rate);
    const double step = twoPi * frequencyHz / rate;

    double ss = 0.0, cc = 0.0, sc = 0.0, ys = 0.0, yc = 0.0;

    for (int64_t n = 0; n < total; ++n)
    {
        const double phase = step * static_cast<double> (n);
        const double y = static_cast<double> (process (static_cast<float> (amplitude * std::sin (phase))));

        if (n >= settle)
        {
            const double s = std::sin (phase), c = std::cos (phase);
            ss += s * s;
            cc += c * c;
            sc += s * c;
            ys += y * s;
            yc += y * c;
        }
    }

    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    return std::sqrt (a * a + b * b) / amplitude;
}

// Frequency in [lowHz, highHz] where gainAt crosses `targetGain`, by bisection on a log scale.
template <typename GainAt>
double findCrossing (GainAt&& gainAt, double lowHz, double highHz, double targetGain = minus3dBGain)
{
    const bool aboveAtLow = gainAt (lowHz) > targetGain;

    for (int i = 0; i < 24; ++i)
    {
        const double mid = std::sqrt (lowHz * highHz);
        ((gainAt (mid) > targetGain) == aboveAtLow ? lowHz : highHz) = mid;
    }

    return std::sqrt (lowHz * highHz);
}

// Zero or normal: no NaN, infinity or subnormal. Overloaded so a float is judged as a float.
inline bool isClean (float x) { return std::fpclassify (x) == FP_ZERO || std::fpclassify (x) == FP_NORMAL; }
inline bool isClean (double x) { return std::fpclassify (x) == FP_ZERO || std::fpclassify (x) == FP_NORMAL; }

} // namespace tallowfen::test
