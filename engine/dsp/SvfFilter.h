#pragma once

// Second-order topology-preserving state-variable filter, evaluated in double precision.

namespace tallowfen
{

struct SvfFilter
{
    static constexpr int lowPass = 0;

    int type = lowPass;
    double rate = 44100.0;
    double ic1eq = 0.0;
    double ic2eq = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double a3 = 0.0;
    double m0 = 0.0;
    double m1 = 0.0;
    double m2 = 1.0;
    double lastBand = 0.0;
    double lastLow = 0.0;
    double cutoff = 0.0;   // Hz, after limiting, held at single precision
    double q = 0.0;
    double gainDb = 0.0;
    double cutoffLimit = 44100.0 * 0.4300000071525574; // applies below 44.1 kHz

    // One sample; values below about 1e-17 are flushed to exactly zero inside the recursion.
    double processSample (double x) noexcept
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

    // Adding and removing this offset rounds away anything below half its ulp (about 7e-18).
    static constexpr double flushOffset = 0.10000000149011612;

private:
    static double flushTiny (double x) noexcept { return (x + flushOffset) - flushOffset; }
};

// Makes `filter` a low-pass at `cutoff` Hz (clamped to 1 Hz .. the rate's limit) with quality `q`.
void svfSetCoefficients (double cutoff, double q, SvfFilter& filter) noexcept;

} // namespace tallowfen
