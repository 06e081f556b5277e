#pragma once

#include <cmath>
#include <limits>

namespace tallowfen
{

// What flush-to-zero mode does to a stored value: subnormals become 0, everything else passes.
// A no-op while the processor's FTZ/DAZ mode is on; keeps recursions clean when it is not.
inline float flushToZero (float x) noexcept
{
    return std::fabs (x) < std::numeric_limits<float>::min() ? 0.0f : x;
}

} // namespace tallowfen
