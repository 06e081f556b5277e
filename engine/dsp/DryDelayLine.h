#pragma once

#include <cstddef>
#include <vector>

namespace tallowfen
{

// One channel's dry signal, delayed by the oversampler's fractional latency so that dry and wet
// stay aligned at any mix. Runs at the base rate; holds 10 ms at the circuit rate.
// allocate() sizes the ring off the audio thread; everything else is real-time safe.
struct DryDelayLine
{
    static constexpr double lengthMs = 10.0;

    // Room for prepare() at circuit rates up to maxCircuitRate.
    void allocate (double maxCircuitRate);

    // capacity = 10 ms at circuitRate (at most what allocate() made room for), ring cleared.
    void prepare (double circuitRate) noexcept;

    // Zeros the ring; capacity and write position stay.
    void clear() noexcept;

    void push (float x) noexcept
    {
        ring[static_cast<size_t> (writeIndex)] = x;
        if (++writeIndex >= capacity)
            writeIndex = 0;
    }

    // The same as push() for each of `count` samples.
    void pushBlock (const float* x, int count) noexcept;

    // The last `count` pushed samples, oldest first; count <= capacity.
    void copyLatest (float* destination, int count) const noexcept;

    // The sample pushed `samplesAgo` pushes before the last one (0: the last one);
    // samplesAgo < capacity.
    float past (int samplesAgo) const noexcept
    {
        int index = writeIndex - 1 - samplesAgo;
        if (index < 0)
            index += capacity;
        return ring[static_cast<size_t> (index)];
    }

    int capacity = 1;
    int writeIndex = 0;
    std::vector<float> ring = std::vector<float> (1, 0.0f);
};

} // namespace tallowfen
