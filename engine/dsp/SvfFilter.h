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
    double processSample (double x) noexcept;
};

// Makes `filter` a low-pass at `cutoff` Hz (clamped to 1 Hz .. the rate's limit) with quality `q`.
void svfSetCoefficients (double cutoff, double q, SvfFilter& filter) noexcept;

} // namespace tallowfen
