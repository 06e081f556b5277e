/*
 * Ring buffer for one channel's delayed dry signal: allocate() grows the storage off the audio
 * thread, prepare() sets a capacity within it, and pushes and reads share one write index that
 * wraps at capacity.
 */
#include "engine/dsp/DryDelayLine.h"

#include <algorithm>

namespace tallowfen
{

namespace
{
int capacityAt (double circuitRate) noexcept
{
    // At 48 kHz this is 48000 x 10 x 0.001 = 480 slots; it is never below one.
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
    // Capped by the allocated size, so a rate above the one given to allocate() still stays inside
    // the vector.
    capacity = std::min (capacityAt (circuitRate), static_cast<int> (ring.size()));
    std::fill (ring.begin(), ring.begin() + capacity, 0.0f);
    writeIndex = 0;
}

void DryDelayLine::clear() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
}

void DryDelayLine::pushBlock (const float* x, int count) noexcept
{
    while (count > 0)
    {
        const int run = std::min (count, capacity - writeIndex);
        std::copy (x, x + run, ring.begin() + writeIndex);
        x += run;
        count -= run;
        writeIndex += run;
        if (writeIndex >= capacity)
            writeIndex = 0;
    }
}

void DryDelayLine::copyLatest (float* destination, int count) const noexcept
{
    int start = writeIndex - count;
    if (start < 0)
    {
        start += capacity;
        const int run = capacity - start;
        std::copy (ring.begin() + start, ring.begin() + capacity, destination);
        destination += run;
        count -= run;
        start = 0;
    }
    std::copy (ring.begin() + start, ring.begin() + start + count, destination);
}

} // namespace tallowfen
