#pragma once

#include <cstdint>

namespace tallowfen::test
{

// Deterministic white noise in [-1, 1): the same seed gives the same samples on every run.
class TestNoise
{
public:
    explicit TestNoise (uint32_t firstSeed = 12345u) : seed (firstSeed) {}

    float next()
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float> (seed >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }

private:
    uint32_t seed;
};

} // namespace tallowfen::test
