#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE__) || defined(_M_X64)
    #include <xmmintrin.h>
#endif

namespace tallowfen
{

// Flush-to-zero and denormals-are-zero for a scope: the mode the processor's whole block runs in.
class ScopedFlushToZero
{
public:
#if defined(__SSE__) || defined(_M_X64)
    ScopedFlushToZero() noexcept : saved (_mm_getcsr()) { _mm_setcsr (saved | 0x8040u); }
    ~ScopedFlushToZero() { _mm_setcsr (saved); }

private:
    unsigned int saved;
#elif defined(__aarch64__)
    ScopedFlushToZero() noexcept
    {
        asm volatile ("mrs %0, fpcr" : "=r"(saved));
        asm volatile ("msr fpcr, %0" : : "r"(saved | (uint64_t { 1 } << 24)));
    }
    ~ScopedFlushToZero() { asm volatile ("msr fpcr, %0" : : "r"(saved)); }

private:
    uint64_t saved = 0;
#endif

public:
    ScopedFlushToZero (const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator= (const ScopedFlushToZero&) = delete;
};

// What flush-to-zero mode does to a stored value: subnormals become 0, everything else passes.
// A no-op while the processor's FTZ/DAZ mode is on; keeps recursions clean when it is not.
inline float flushToZero (float x) noexcept
{
    return std::fabs (x) < std::numeric_limits<float>::min() ? 0.0f : x;
}

} // namespace tallowfen
