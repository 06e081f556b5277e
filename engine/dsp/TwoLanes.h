/*
 * Pairs of float or double channel values, with the same operations written twice: once with SSE2
 * intrinsics and once with plain two-element arrays. The preprocessor picks one branch, so callers
 * write lane code once. In the SSE2 branch, float values occupy lanes 0 and 1, and every
 * constructor here leaves lanes 2 and 3 at zero. Ints and Mask carry per-lane integers and lane
 * choices. bothD is defined after both branches, on top of whichever pairD was compiled.
 */
#pragma once

// Two float or double lanes in one SSE2 register (two plain values elsewhere): the block path runs
// both channels of a stretch at once. Each operation is the single IEEE operation of its name.

#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    // MSVC on x64 does not define __SSE2__ but always has SSE2. Where neither macro applies, `#if
    // TALLOWFEN_SSE2` reads the undefined name as 0 and compiles the array branch.
    #define TALLOWFEN_SSE2 1
#endif

namespace tallowfen::lanes
{

#if TALLOWFEN_SSE2
// Two channels in the low lanes of one register.
struct Floats
{
    // Only lanes 0 and 1 hold channels; the upper two stay zero, so the arithmetic below runs on
    // zeros there.
    __m128 v;
};

struct Doubles
{
    __m128d v;
};

// _mm_setr_ps lists lanes in memory order, so a lands in lane 0.
inline Floats pair (float a, float b) noexcept { return { _mm_setr_ps (a, b, 0.0f, 0.0f) }; }
inline Floats both (float a) noexcept { return pair (a, a); }
inline float lane0 (Floats x) noexcept { return _mm_cvtss_f32 (x.v); }
// Shuffle immediate 1 moves lane 1 into lane 0, the only lane _mm_cvtss_f32 reads.
inline float lane1 (Floats x) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (x.v, x.v, 1)); }
// Reads exactly 64 bits, p[0] and p[1], and zeroes the upper lanes. The pointer needs no 16-byte
// alignment.
inline Floats load (const float* p) noexcept { return { _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p))) }; }
// Writes only p[0] and p[1]; the zero upper lanes never reach memory.
inline void store (float* p, Floats x) noexcept { _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 (x.v)); }
// Each _mm_load_ss gives (x, 0, 0, 0); unpacklo interleaves the two into (a, b, 0, 0).
inline Floats gather (const float* a, const float* b) noexcept { return { _mm_unpacklo_ps (_mm_load_ss (a), _mm_load_ss (b)) }; }
inline void scatter (float* a, float* b, Floats x) noexcept
{
    _mm_store_ss (a, x.v);
    _mm_store_ss (b, _mm_shuffle_ps (x.v, x.v, 1));
}
inline Floats operator+ (Floats a, Floats b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
inline Floats operator- (Floats a, Floats b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
inline Floats operator* (Floats a, Floats b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
// a < b ? a : b, and (a > b) ? a : b, as the scalar code's conditionals.
inline Floats lessOr (Floats a, Floats b) noexcept { return { _mm_min_ps (a.v, b.v) }; }
inline Floats greaterOr (Floats a, Floats b) noexcept { return { _mm_max_ps (a.v, b.v) }; }
// flushToZero(): |x| below the smallest normal becomes +0.
inline Floats flushed (Floats x) noexcept
{
    // Clearing the sign bit gives |x| in every lane.
    const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), x.v);
    // A NaN compares false and passes through unchanged. Zero is below the smallest normal, so
    // -0.0f becomes +0. For example, -1e-40f has magnitude 1e-40, which is below about 1.18e-38,
    // so its lane flushes.
    const __m128 tiny = _mm_cmplt_ps (magnitude, _mm_set1_ps (std::numeric_limits<float>::min()));
    // Keeps x only in lanes whose mask is clear, so flushed lanes become all-zero bits.
    return { _mm_andnot_ps (tiny, x.v) };
}

// Truncated to int, as static_cast<int>; and back, exactly, in double.
struct Ints
{
    __m128i v;
};

// Rounds toward zero, as static_cast does: -2.7f gives -2 and 2.7f gives 2.
inline Ints truncate (Floats x) noexcept { return { _mm_cvttps_epi32 (x.v) }; }
inline int lane0 (Ints x) noexcept { return _mm_cvtsi128_si32 (x.v); }
inline int lane1 (Ints x) noexcept { return _mm_cvtsi128_si32 (_mm_shuffle_epi32 (x.v, 1)); }
inline Floats gatherPair (const float* a, const float* b) noexcept { return gather (a, b); }

// Lanes where `mask` is set take `a`, the others `b`.
struct Mask
{
    __m128 v;
};

inline Mask lanesWhere (bool first, bool second) noexcept
{
    // -1 sets every bit of a lane, the all-or-nothing pattern that select's bitwise blend needs.
    return { _mm_castsi128_ps (_mm_setr_epi32 (first ? -1 : 0, second ? -1 : 0, 0, 0)) };
}
inline Floats select (Mask mask, Floats a, Floats b) noexcept
{
    // Bitwise (mask & a) | (~mask & b), lane by lane.
    return { _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v)) };
}

inline Doubles pairD (double a, double b) noexcept { return { _mm_setr_pd (a, b) }; }
// Converts only lanes 0 and 1; every int is exact in a double.
inline Doubles widen (Ints x) noexcept { return { _mm_cvtepi32_pd (x.v) }; }
inline double lane0 (Doubles x) noexcept { return _mm_cvtsd_f64 (x.v); }
// unpackhi copies the upper double into the lower position, where cvtsd reads.
inline double lane1 (Doubles x) noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (x.v, x.v)); }
inline Doubles widen (Floats x) noexcept { return { _mm_cvtps_pd (x.v) }; }
// Rounds under the current rounding mode and leaves float lanes 2 and 3 at zero.
inline Floats narrow (Doubles x) noexcept { return { _mm_cvtpd_ps (x.v) }; }
inline Doubles operator+ (Doubles a, Doubles b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
inline Doubles operator- (Doubles a, Doubles b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
inline Doubles operator* (Doubles a, Doubles b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
inline Doubles operator/ (Doubles a, Doubles b) noexcept { return { _mm_div_pd (a.v, b.v) }; }
#else
struct Floats
{
    float v[2];
};

struct Doubles
{
    double v[2];
};

inline Floats pair (float a, float b) noexcept { return { { a, b } }; }
inline Floats both (float a) noexcept { return pair (a, a); }
inline float lane0 (Floats x) noexcept { return x.v[0]; }
inline float lane1 (Floats x) noexcept { return x.v[1]; }
inline Floats load (const float* p) noexcept { return { { p[0], p[1] } }; }
inline void store (float* p, Floats x) noexcept { p[0] = x.v[0], p[1] = x.v[1]; }
inline Floats gather (const float* a, const float* b) noexcept { return { { *a, *b } }; }
inline void scatter (float* a, float* b, Floats x) noexcept { *a = x.v[0], *b = x.v[1]; }
inline Floats operator+ (Floats a, Floats b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1] } }; }
inline Floats operator- (Floats a, Floats b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1] } }; }
inline Floats operator* (Floats a, Floats b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1] } }; }
// Operand order matches the SSE min and max: when either value is NaN, the comparison is false and
// b is returned.
inline Floats lessOr (Floats a, Floats b) noexcept { return { { a.v[0] < b.v[0] ? a.v[0] : b.v[0], a.v[1] < b.v[1] ? a.v[1] : b.v[1] } }; }
inline Floats greaterOr (Floats a, Floats b) noexcept { return { { a.v[0] > b.v[0] ? a.v[0] : b.v[0], a.v[1] > b.v[1] ? a.v[1] : b.v[1] } }; }
inline Floats flushed (Floats x) noexcept
{
    // fabs(-0.0f) is 0, which is below the minimum, so -0 becomes +0 here too.
    const auto flush = [] (float y) { return std::fabs (y) < std::numeric_limits<float>::min() ? 0.0f : y; };
    return { { flush (x.v[0]), flush (x.v[1]) } };
}

struct Ints
{
    int v[2];
};

inline Ints truncate (Floats x) noexcept { return { { static_cast<int> (x.v[0]), static_cast<int> (x.v[1]) } }; }
inline int lane0 (Ints x) noexcept { return x.v[0]; }
inline int lane1 (Ints x) noexcept { return x.v[1]; }
inline Floats gatherPair (const float* a, const float* b) noexcept { return gather (a, b); }

struct Mask
{
    bool v[2];
};

inline Mask lanesWhere (bool first, bool second) noexcept { return { { first, second } }; }
inline Floats select (Mask mask, Floats a, Floats b) noexcept
{
    return { { mask.v[0] ? a.v[0] : b.v[0], mask.v[1] ? a.v[1] : b.v[1] } };
}

inline Doubles pairD (double a, double b) noexcept { return { { a, b } }; }
inline Doubles widen (Ints x) noexcept { return { { (double) x.v[0], (double) x.v[1] } }; }
inline double lane0 (Doubles x) noexcept { return x.v[0]; }
inline double lane1 (Doubles x) noexcept { return x.v[1]; }
inline Doubles widen (Floats x) noexcept { return { { (double) x.v[0], (double) x.v[1] } }; }
inline Floats narrow (Doubles x) noexcept { return { { (float) x.v[0], (float) x.v[1] } }; }
inline Doubles operator+ (Doubles a, Doubles b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1] } }; }
inline Doubles operator- (Doubles a, Doubles b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1] } }; }
inline Doubles operator* (Doubles a, Doubles b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1] } }; }
inline Doubles operator/ (Doubles a, Doubles b) noexcept { return { { a.v[0] / b.v[0], a.v[1] / b.v[1] } }; }
#endif

// Defined once after both branches, through whichever pairD was compiled.
inline Doubles bothD (double a) noexcept { return pairD (a, a); }

} // namespace tallowfen::lanes
