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

// Adding and removing this offset rounds away anything below half its ulp (about 7e-18).
constexpr double flushOffset = 0.10000000149011612;

inline double flushTiny (double x) noexcept
{
    return (x + flushOffset) - flushOffset;
}
} // namespace

void svfSetCoefficients (double cutoff, double q, SvfFilter& filter) noexcept
{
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
    filter.m0 = 0.0;
    filter.m1 = 0.0;
    filter.m2 = 1.0;
}

double SvfFilter::processSample (double x) noexcept
{
    const double d = x - ic2eq;
    double band = a1 * ic1eq + a2 * d;
    double low = ic2eq + a2 * ic1eq + a3 * d;

    const double newIc1eq = 2.0 * band - ic1eq;
    const double newIc2eq = 2.0 * low - ic2eq;

    band = flushTiny (band);
    low = flushTiny (low);
    ic1eq = flushTiny (newIc1eq);
    ic2eq = flushTiny (newIc2eq);

    lastBand = band;
    lastLow = low;
    return low * m2 + (x * m0 + band * m1);
}

} // namespace tallowfen
