/*
 * Per-channel output filtering: four cascaded state-variable low-pass sections form the
 * eighth-order Butterworth, and a one-pole high-pass then removes DC. prepare() must run before
 * process() so the sections carry their rate and coefficients; clearState() zeroes memory but
 * keeps coefficients.
 */
#include "engine/dsp/OutputFilterBank.h"

#include "engine/dsp/FlushToZero.h"

#include <algorithm>
#include <cmath>

namespace tallowfen
{

namespace
{
constexpr float lowPassCutoffHz = 16000.0f;
constexpr double dcBlockerCutoffHz = 10.0;
constexpr double sectionCutoffLimitRatio = 0.4300000071525574;

// Pole quality factors of an eighth-order Butterworth low-pass.
constexpr std::array<double, 4> butterworthQs { 0.50979558, 0.60134489, 0.89997622, 2.5629154 };
} // namespace

void OutputFilterBank::prepare (double circuitRate) noexcept
{
    rate = circuitRate;

    for (auto& section : sections)
    {
        section.type = SvfFilter::lowPass;
        section.rate = circuitRate;
        section.ic1eq = 0.0;
        section.ic2eq = 0.0;
        section.lastBand = 0.0;
        section.lastLow = 0.0;
        // Set before svfSetCoefficients, which reads this limit when the rate is below 44.1 kHz.
        section.cutoffLimit = circuitRate * sectionCutoffLimitRatio;
    }

    dcBlocker.rate = circuitRate;
    dcBlocker.setCutoffWithoutFloor (dcBlockerCutoffHz);

    // At 48 kHz the cap is 19 kHz, so 16 kHz is used; at 32 kHz the cap is 32000 x 0.43 = 13760
    // Hz.
    const auto cutoff = static_cast<double> (std::min (cutoffCap (circuitRate), lowPassCutoffHz));

    // Section i takes the i-th pole Q; all sections share one cutoff.
    for (size_t i = 0; i < sections.size(); ++i)
        svfSetCoefficients (cutoff, butterworthQs[i], sections[i]);
}

void OutputFilterBank::clearState() noexcept
{
    for (auto& section : sections)
    {
        section.ic1eq = 0.0;
        section.ic2eq = 0.0;
        section.lastBand = 0.0;
        section.lastLow = 0.0;
    }
    dcBlocker.state = 0.0f;
}

bool OutputFilterBank::hasFiniteState() const noexcept
{
    for (const auto& section : sections)
        if (! (std::isfinite (section.ic1eq) && std::isfinite (section.ic2eq)
               && std::isfinite (section.lastBand) && std::isfinite (section.lastLow)))
            return false;

    return std::isfinite (dcBlocker.state);
}

float OutputFilterBank::process (float x) noexcept
{
    for (auto& section : sections)
        x = static_cast<float> (section.processSample (static_cast<double> (x)));

    const float y = dcBlocker.processHighPass (x);
    // The blocker's state is flushed here because processHighPass stores it unflushed.
    dcBlocker.state = flushToZero (dcBlocker.state);
    return flushToZero (y);
}

} // namespace tallowfen
