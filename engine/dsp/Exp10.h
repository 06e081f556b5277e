#pragma once

#include <cmath>

namespace tallowfen
{

// 10^x in single precision, as the C library's exp10f computes it where there is one.
inline float exp10Single (float x) noexcept
{
#if defined(__GLIBC__)
    return ::exp10f (x);
#elif defined(__APPLE__)
    return ::__exp10f (x);
#else
    return std::pow (10.0f, x);
#endif
}

} // namespace tallowfen
