#pragma once

#include "engine/dsp/OnePole.h"

#include <cmath>

namespace tallowfen
{

// One op-amp stage of the circuit: closed-loop gain, supply rail and bandwidth limit.
struct OpAmpStage
{
    static constexpr double positiveRailVolts = 9.0 * static_cast<double> (0.85f);
    static constexpr float bandwidthHz = 17683.883f;

    explicit OpAmpStage (const char* stageName) noexcept : name (stageName) {}

    // Rail and low-pass coefficient at the low-pass's rate; the gain is left alone.
    void setRailAndBandwidth() noexcept
    {
        positiveRail = positiveRailVolts;
        lowPass.setCutoff (static_cast<double> (std::fmin (cutoffCap (lowPass.rate), bandwidthHz)));
    }

    const char* name;
    double gain = 1.0;
    double positiveRail = positiveRailVolts;
    OnePoleSection lowPass;
};

} // namespace tallowfen
