#include "engine/dsp/DryDelayLine.h"

#include <algorithm>

namespace tallowfen
{

namespace
{
int capacityAt (double circuitRate) noexcept
{
    return std::max (1, static_cast<int> (circuitRate * DryDelayLine::lengthMs * 0.001));
}
} // namespace

void DryDelayLine::allocate (double maxCircuitRate)
{
    const auto size = static_cast<size_t> (capacityAt (maxCircuitRate));
    if (ring.size() < size)
        ring.assign (size, 0.0f);
}

void DryDelayLine::prepare (double circuitRate) noexcept
{
    capacity = std::min (capacityAt (circuitRate), static_cast<int> (ring.size()));
    std::fill (ring.begin(), ring.begin() + capacity, 0.0f);
    writeIndex = 0;
}

} // namespace tallowfen
