#pragma once

#include "engine/dsp/FlushToZero.h"
#include "support/dsp/CircuitChannels.h"

#include <cmath>

namespace tallowfen::test
{

// A plucked note on A2 with five overtones, replucked every quarter second, peaking near 0.5.
inline float guitarSample (int n, double rate)
{
    constexpr double noteHz = 110.0;
    const double t = std::fmod (static_cast<double> (n), 0.25 * rate) / rate;
    double sum = 0.0;
    for (int harmonic = 1; harmonic <= 6; ++harmonic)
        sum += std::sin (2.0 * 3.141592653589793 * noteHz * harmonic * t + harmonic) / harmonic;
    return static_cast<float> (0.3 * std::exp (-6.0 * t) * sum);
}

// Cutoff in Hz that a section's prewarped gain stands for.
inline double cornerHzOf (float g, double rate)
{
    return std::atan (static_cast<double> (g)) * rate / 3.141592653589793;
}

} // namespace tallowfen::test
