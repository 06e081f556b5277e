/*
 * Sets up a state-variable section as a pure low-pass: the cutoff is clamped, rounded to single
 * precision, then prewarped into the a1..a3 gains.
 */
#include "engine/dsp/SvfFilter.h"

#include "engine/dsp/OnePole.h"

#include <algorithm>
#include <cmath>

namespace tallowfen
{

namespace
{
constexpr double limitedBelowRateHz = 44100.0;
constexpr double cutoffLimitAboveHz = 19000.0;
constexpr double minimumCutoffHz = 1.0;
} // namespace

void svfSetCoefficients (double cutoff, double q, SvfFilter& filter) noexcept
{
    // Below 44.1 kHz the filter's own limit applies, otherwise 19 kHz; for example, 0.5 Hz becomes
    // 1 Hz.
    const double limit = filter.rate < limitedBelowRateHz ? filter.cutoffLimit : cutoffLimitAboveHz;
    const double fc = cutoff < minimumCutoffHz ? minimumCutoffHz : std::min (limit, cutoff);

    filter.cutoff = static_cast<double> (static_cast<float> (fc));
    filter.q = q;
    filter.type = SvfFilter::lowPass;
    filter.gainDb = 0.0;

    const double g = std::tan (pi * filter.cutoff / filter.rate);
    const double k = 1.0 / q;
    filter.a1 = 1.0 / (1.0 + g * (g + k));
    filter.a2 = g * filter.a1;
    filter.a3 = g * filter.a2;
    // These mix weights select only the low output.
    filter.m0 = 0.0;
    filter.m1 = 0.0;
    filter.m2 = 1.0;
}

} // namespace tallowfen
