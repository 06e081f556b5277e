#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tallowfen
{

// Block-wide finiteness checks for the audio thread: a branch-free scan that the compiler turns
// into vector code, so that a clean block costs a few nanoseconds.

namespace detail
{
// Bit 31 comes out set for an exponent of all ones (infinity or NaN), whatever the other bits.
inline std::uint32_t nonFiniteBit (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return (bits & 0x7f800000u) + 0x00800000u;
}
} // namespace detail

inline bool allFinite (const float* x, int count) noexcept
{
    std::uint32_t found = 0;
    for (int i = 0; i < count; ++i)
        found |= detail::nonFiniteBit (x[i]);
    return (found & 0x80000000u) == 0;
}

// Every infinite or NaN sample becomes 0; finite samples keep their bits. Returns whether any
// sample was replaced.
inline bool replaceNonFinite (float* x, int count) noexcept
{
    if (allFinite (x, count))
        return false;

    for (int i = 0; i < count; ++i)
        if (! std::isfinite (x[i]))
            x[i] = 0.0f;
    return true;
}

} // namespace tallowfen
