#pragma once

#include "engine/dsp/OnePole.h"
#include "engine/dsp/SvfFilter.h"

#include <array>

namespace tallowfen
{

// Eighth-order Butterworth low-pass (16 kHz, or cutoffCap below 44.1 kHz) and a 10 Hz DC blocker
// for one channel of circuit output. Runs at the circuit rate on the audio thread; no latency.
struct OutputFilterBank
{
    double rate = 44100.0;
    std::array<SvfFilter, 4> sections {};
    OnePoleSection dcBlocker;

    // Clears the low-pass states; the DC blocker's state carries over.
    void prepare (double circuitRate) noexcept;

    float process (float x) noexcept;

    // Clears the low-pass and DC blocker states; coefficients stay.
    void clearState() noexcept;

    bool hasFiniteState() const noexcept;
};

} // namespace tallowfen
