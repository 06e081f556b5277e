#pragma once

#include "engine/dsp/DiodeParams.h"
#include "engine/dsp/OnePole.h"

#include <cmath>
#include <vector>

namespace tallowfen
{

// The clipper's input range, in volts; inputs beyond it read the table's ends.
inline constexpr double inputMinVolts = -5.0;
inline constexpr double inputMaxVolts = 5.0;

// Combined transfer curve of one clipper over inputs -5..+5 V (1100 entries). Immutable once
// built; built off the audio thread.
struct ClipperTable
{
    std::vector<float> values;
};

class DiodeModel;

// Builds the positive-half and negative-half model tables at `rate` and joins them. Allocates.
ClipperTable buildClipperTable (const DiodeParams& positive, const DiodeParams& negative, double rate);

// Joins the tables of two loaded models (the same model may serve both halves): what the call
// above gives for their sets at their rate.
ClipperTable buildClipperTable (const DiodeModel& positive, const DiodeModel& negative);

// Static waveshaper read from a ClipperTable, followed by a 5 Hz DC blocker. The audio thread
// owns it; the table it points to must outlive its use.
class DiodeClipper
{
public:
    // Sets the rate and the DC blocker only: builds nothing, real-time safe. The blocker's
    // state carries over.
    void prepare (double rate) noexcept;

    // Switches to `table` (nullptr: silence before the DC blocker). Real-time safe.
    void setTable (const ClipperTable* table) noexcept;

    // Clamped table lookup with linear interpolation, then the DC blocker.
    float process (float x) noexcept;

    void clearState() noexcept { dcBlocker.state = 0.0f; }
    bool hasFiniteState() const noexcept { return std::isfinite (dcBlocker.state); }

    double getRate() const noexcept { return rate; }
    const ClipperTable* getTable() const noexcept { return table; }

private:
    friend class CircuitBlockPath; // runs the same lookup for two channels at once

    double rate = 44100.0;
    OnePoleSection dcBlocker;
    const ClipperTable* table = nullptr;
    const float* values = nullptr;
    int count = 0;
};

} // namespace tallowfen
