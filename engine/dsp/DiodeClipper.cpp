/*
 * Builds clipper tables by sampling two solved diode models on a fixed grid, using the negative
 * model for inputs with the sign bit set and the positive one otherwise. It also runs those tables
 * at audio rate: process clamps the input, interpolates between neighbouring entries and passes
 * the result through a DC-blocking high-pass. setTable caches the raw pointer and the size, so
 * process never touches the vector.
 */
#include "engine/dsp/DiodeClipper.h"

#include "engine/dsp/DiodeModel.h"

#include <algorithm>
#include <cmath>

namespace tallowfen
{

namespace
{
    constexpr double gridStepVolts = 0.01;
    constexpr double dcBlockerHz = 5.0;

    // Linear read of a model table at x, clamped to the model's range; single precision with
    // fused multiply-adds.
    float readModel (const DiodeModel& model, float x)
    {
        const auto& t = model.getTable();
        const float inputMin = static_cast<float> (model.getInputMin());
        const float inputMax = static_cast<float> (model.getInputMax());
        const float last = static_cast<float> (t.size() - 1);
        const int top = static_cast<int> (last);

        float v = x > inputMax ? inputMax : x;
        v = v < inputMin ? inputMin : v;

        // Maps v into index space: pos = (v - min) * (N - 1) / (max - min) for a model table of N
        // entries.
        const float pos = (v - inputMin) * (last / (inputMax - inputMin));
        const int i = static_cast<int> (pos);
        const int i0 = i < 0 ? 0 : std::min (top, i);
        const int i1 = std::min (top, i0 + 1);
        const float f = static_cast<float> (static_cast<double> (pos) - static_cast<double> (i0));
        const float a = t[static_cast<size_t> (i0)];
        const float b = t[static_cast<size_t> (i1)];

        // Equals a + f * (b - a). At the top end, i0 and i1 are both top and f is 0, so the result
        // is the last entry.
        return std::fma (f, b, std::fma (-f, a, a));
    }
} // namespace

ClipperTable buildClipperTable (const DiodeParams& positive, const DiodeParams& negative, double rate)
{
    DiodeModel positiveModel;
    DiodeModel negativeModel;
    positiveModel.setRate (rate);
    negativeModel.setRate (rate);
    positiveModel.load (positive);
    negativeModel.load (negative);
    return buildClipperTable (positiveModel, negativeModel);
}

ClipperTable buildClipperTable (const DiodeModel& positiveModel, const DiodeModel& negativeModel)
{
    // (5 + 1 + 5) / 0.01 gives 1100 entries. step is 10 / 1100, about 0.00909 V, so entry j sits
    // at -5 + j * step and the last one at about 4.991 V.
    const auto size = static_cast<int> ((std::abs (inputMinVolts) + 1.0 + inputMaxVolts) / gridStepVolts);
    const float low = static_cast<float> (inputMinVolts);
    const float step = (static_cast<float> (inputMaxVolts) - low) / static_cast<float> (size);

    ClipperTable result;
    result.values.reserve (static_cast<size_t> (size));

    for (int j = 0; j < size; ++j)
    {
        const float x = low + step * static_cast<float> (j);
        // The sign bit picks the half. readModel clamps x to that model's own range, so a model
        // with a narrower range returns its end value beyond that range.
        result.values.push_back (readModel (std::signbit (x) ? negativeModel : positiveModel, x));
    }

    return result;
}

void DiodeClipper::prepare (double newRate) noexcept
{
    rate = newRate;
    dcBlocker.rate = newRate;
    // The cutoff is at most 5 Hz, and lower when cutoffCap(newRate) gives less.
    dcBlocker.setCutoffWithoutFloor (std::fmin (static_cast<double> (cutoffCap (newRate)), dcBlockerHz));
}

void DiodeClipper::setTable (const ClipperTable* newTable) noexcept
{
    table = newTable;
    // A null table gives count 0, so process finds both neighbours out of range, reads 0 for both,
    // and y is 0.
    values = newTable != nullptr ? newTable->values.data() : nullptr;
    count = newTable != nullptr ? static_cast<int> (newTable->values.size()) : 0;
}

float DiodeClipper::process (float x) noexcept
{
    constexpr float inputMin = static_cast<float> (inputMinVolts);
    constexpr float inputMax = static_cast<float> (inputMaxVolts);

    // NaN lands on the top: the cast to int below must see a number.
    float v = x < inputMax ? x : inputMax;
    v = v < inputMin ? inputMin : v;

    // Example with 1100 entries: x = 0 gives pos = 5 * 1099 / 10 = 549.5, so i = 549, f = 0.5, and
    // y averages entries 549 and 550.
    const float pos = (v - inputMin) * (static_cast<float> (count - 1) / (inputMax - inputMin));
    const int i = static_cast<int> (pos);
    const float a = (i >= 0 && i < count) ? values[i] : 0.0f;
    // When pos lands exactly on the last entry, i + 1 is past the end and reads 0, but f is then
    // 0, so y is that last entry.
    const float b = (i + 1 >= 0 && i + 1 < count) ? values[i + 1] : 0.0f;
    const float f = static_cast<float> (static_cast<double> (pos) - static_cast<double> (i));
    const float y = b * f + a * (1.0f - f);

    // The blocker's state carries across setTable calls; only clearState resets it.
    return dcBlocker.processHighPass (y);
}

} // namespace tallowfen
