#pragma once

// Four single-precision lanes, operated on side by side. Every operation is
// one IEEE single-precision operation per lane, so a lane produces exactly
// the bits the plain per-value code would. SSE2 is used where the compiler
// guarantees it (every x86-64 build and the 32-bit Windows build), NEON on
// 64-bit ARM (its vector arithmetic is full IEEE there: denormals are kept
// unless the thread's FPCR.FZ is set, like the scalar unit's); elsewhere, or
// with QV_DSP_PORTABLE_LANES defined, a plain array of floats does the same
// work. Nothing here knows about the engine: what the lanes carry is up to
// the code that uses them (qDelaySyncCS.cpp).

#include <cstdint>
#include <cstring>

#if ! defined (QV_DSP_PORTABLE_LANES) && (defined (__SSE2__) || defined (_M_X64) || (defined (_M_IX86_FP) && _M_IX86_FP >= 2))
 #define QV_DSP_SSE2_LANES 1
 #define QV_DSP_NEON_LANES 0
 #include <emmintrin.h>
#elif ! defined (QV_DSP_PORTABLE_LANES) && defined (__aarch64__) && defined (__ARM_NEON)
 #define QV_DSP_SSE2_LANES 0
 #define QV_DSP_NEON_LANES 1
 #include <arm_neon.h>
#else
 #define QV_DSP_SSE2_LANES 0
 #define QV_DSP_NEON_LANES 0
#endif

namespace simdlanes
{
#if QV_DSP_SSE2_LANES

struct V { __m128 v; };

inline V add (V a, V b) noexcept    { return { _mm_add_ps (a.v, b.v) }; }
inline V sub (V a, V b) noexcept    { return { _mm_sub_ps (a.v, b.v) }; }
inline V mul (V a, V b) noexcept    { return { _mm_mul_ps (a.v, b.v) }; }
inline V splat (float x) noexcept   { return { _mm_set1_ps (x) }; }

// `m` lanes all ones take a, all zeros take b.
inline V select (V m, V a, V b) noexcept
{
    return { _mm_or_ps (_mm_and_ps (m.v, a.v), _mm_andnot_ps (m.v, b.v)) };
}

inline V bitAnd (V a, V b) noexcept { return { _mm_and_ps (a.v, b.v) }; }
inline V bitOr (V a, V b) noexcept  { return { _mm_or_ps (a.v, b.v) }; }
inline V zero() noexcept            { return { _mm_setzero_ps() }; }

// All ones in the lanes where a == b / a <= b holds (never for NaN).
inline V equal (V a, V b) noexcept      { return { _mm_cmpeq_ps (a.v, b.v) }; }
inline V lessEqual (V a, V b) noexcept  { return { _mm_cmple_ps (a.v, b.v) }; }

// Four consecutive ints, each rounded to the nearest float.
inline V fromInts (const std::int32_t* p) noexcept
{
    return { _mm_cvtepi32_ps (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (p))) };
}

// Four consecutive floats, at any address.
inline V loadFour (const float* p) noexcept        { return { _mm_loadu_ps (p) }; }
inline void storeFour (float* p, V x) noexcept     { _mm_storeu_ps (p, x.v); }

// Of the eight floats in a then b: those at even places (lanes 0, 2 of a,
// then of b) and those at odd places; four interleaved frames taken apart.
inline V evenLanes (V a, V b) noexcept { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (2, 0, 2, 0)) }; }
inline V oddLanes (V a, V b) noexcept  { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (3, 1, 3, 1)) }; }

// Whether no bit of any lane is set.
inline bool allBitsClear (V x) noexcept
{
    return _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_castps_si128 (x.v), _mm_setzero_si128())) == 0xffff;
}

// All bits set in lanes 0, 1 (low) or in lanes 2, 3.
inline V halfMask (bool low) noexcept
{
    return { _mm_castsi128_ps (low ? _mm_set_epi32 (0, 0, -1, -1) : _mm_set_epi32 (-1, -1, 0, 0)) };
}

template <typename Aligned16>
inline V load (const Aligned16& s) noexcept
{
    return { _mm_load_ps (reinterpret_cast<const float*> (&s.v[0])) };
}

template <typename Aligned16>
inline void store (Aligned16& s, V x) noexcept
{
    _mm_store_ps (reinterpret_cast<float*> (&s.v[0]), x.v);
}

// Two consecutive floats (one stereo frame) into lanes 0 and 1.
inline V loadPair (const float* p) noexcept
{
    return { _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p)) };
}

inline void storeFrame (float* p, V x) noexcept
{
    _mm_storel_pi (reinterpret_cast<__m64*> (p), x.v);
}

// Lane 0 to *left, lane 1 to *right.
inline void storePair (float* left, float* right, V x) noexcept
{
    _mm_store_ss (left, x.v);
    _mm_store_ss (right, _mm_shuffle_ps (x.v, x.v, _MM_SHUFFLE (1, 1, 1, 1)));
}

inline V gatherPair (const float* left, const float* right) noexcept
{
    return { _mm_unpacklo_ps (_mm_load_ss (left), _mm_load_ss (right)) };
}

// Exchanges lanes 0 and 1 (and 2 and 3).
inline V swapPair (V x) noexcept
{
    return { _mm_shuffle_ps (x.v, x.v, _MM_SHUFFLE (2, 3, 0, 1)) };
}

// [a0, a1, b0, b1]: the low halves of a and b side by side.
inline V joinLow (V a, V b) noexcept   { return { _mm_movelh_ps (a.v, b.v) }; }

// [a2, a3, a2, a3]: the high half moved down.
inline V highHalf (V a) noexcept       { return { _mm_movehl_ps (a.v, a.v) }; }

template <typename Aligned16>
inline V loadLowHalves (const Aligned16& low, const Aligned16& high) noexcept
{
    return joinLow (load (low), load (high));
}

template <typename Aligned16>
inline void storeHalves (Aligned16& low, Aligned16& high, V x) noexcept
{
    _mm_storel_pi (reinterpret_cast<__m64*> (&low.v[0]), x.v);
    _mm_storel_pi (reinterpret_cast<__m64*> (&high.v[0]), _mm_movehl_ps (x.v, x.v));
}

#elif QV_DSP_NEON_LANES

// The same operations as the SSE2 lanes above, one NEON instruction (or two)
// each. Multiplies and adds stay separate instructions: the build compiles
// with -ffp-contract=off, so they are never fused into one rounding.
struct V { float32x4_t v; };

namespace neon
{
    inline uint32x4_t bits (float32x4_t x) noexcept  { return vreinterpretq_u32_f32 (x); }
    inline float32x4_t floats (uint32x4_t x) noexcept { return vreinterpretq_f32_u32 (x); }
}

inline V add (V a, V b) noexcept    { return { vaddq_f32 (a.v, b.v) }; }
inline V sub (V a, V b) noexcept    { return { vsubq_f32 (a.v, b.v) }; }
inline V mul (V a, V b) noexcept    { return { vmulq_f32 (a.v, b.v) }; }
inline V splat (float x) noexcept   { return { vdupq_n_f32 (x) }; }

// `m` lanes all ones take a, all zeros take b.
inline V select (V m, V a, V b) noexcept { return { vbslq_f32 (neon::bits (m.v), a.v, b.v) }; }

inline V bitAnd (V a, V b) noexcept { return { neon::floats (vandq_u32 (neon::bits (a.v), neon::bits (b.v))) }; }
inline V bitOr (V a, V b) noexcept  { return { neon::floats (vorrq_u32 (neon::bits (a.v), neon::bits (b.v))) }; }
inline V zero() noexcept            { return { vdupq_n_f32 (0.0f) }; }

inline V equal (V a, V b) noexcept      { return { neon::floats (vceqq_f32 (a.v, b.v)) }; }
inline V lessEqual (V a, V b) noexcept  { return { neon::floats (vcleq_f32 (a.v, b.v)) }; }

// Round to nearest, as the scalar conversion does (FPCR's mode).
inline V fromInts (const std::int32_t* p) noexcept  { return { vcvtq_f32_s32 (vld1q_s32 (p)) }; }

inline V loadFour (const float* p) noexcept        { return { vld1q_f32 (p) }; }
inline void storeFour (float* p, V x) noexcept     { vst1q_f32 (p, x.v); }

inline V evenLanes (V a, V b) noexcept { return { vuzp1q_f32 (a.v, b.v) }; }
inline V oddLanes (V a, V b) noexcept  { return { vuzp2q_f32 (a.v, b.v) }; }

inline bool allBitsClear (V x) noexcept { return vmaxvq_u32 (neon::bits (x.v)) == 0; }

inline V halfMask (bool low) noexcept
{
    const uint32x2_t on = vdup_n_u32 (0xffffffffu), off = vdup_n_u32 (0);
    return { neon::floats (low ? vcombine_u32 (on, off) : vcombine_u32 (off, on)) };
}

template <typename Aligned16>
inline V load (const Aligned16& s) noexcept
{
    return { vld1q_f32 (reinterpret_cast<const float*> (&s.v[0])) };
}

template <typename Aligned16>
inline void store (Aligned16& s, V x) noexcept
{
    vst1q_f32 (reinterpret_cast<float*> (&s.v[0]), x.v);
}

inline V loadPair (const float* p) noexcept       { return { vcombine_f32 (vld1_f32 (p), vdup_n_f32 (0.0f)) }; }
inline void storeFrame (float* p, V x) noexcept   { vst1_f32 (p, vget_low_f32 (x.v)); }

inline void storePair (float* left, float* right, V x) noexcept
{
    vst1q_lane_f32 (left, x.v, 0);
    vst1q_lane_f32 (right, x.v, 1);
}

inline V gatherPair (const float* left, const float* right) noexcept
{
    return { vsetq_lane_f32 (*right, vsetq_lane_f32 (*left, vdupq_n_f32 (0.0f), 0), 1) };
}

inline V swapPair (V x) noexcept            { return { vrev64q_f32 (x.v) }; }
inline V joinLow (V a, V b) noexcept        { return { vcombine_f32 (vget_low_f32 (a.v), vget_low_f32 (b.v)) }; }
inline V highHalf (V a) noexcept            { return { vcombine_f32 (vget_high_f32 (a.v), vget_high_f32 (a.v)) }; }

template <typename Aligned16>
inline V loadLowHalves (const Aligned16& low, const Aligned16& high) noexcept
{
    return { vcombine_f32 (vld1_f32 (reinterpret_cast<const float*> (&low.v[0])),
                           vld1_f32 (reinterpret_cast<const float*> (&high.v[0]))) };
}

template <typename Aligned16>
inline void storeHalves (Aligned16& low, Aligned16& high, V x) noexcept
{
    vst1_f32 (reinterpret_cast<float*> (&low.v[0]), vget_low_f32 (x.v));
    vst1_f32 (reinterpret_cast<float*> (&high.v[0]), vget_high_f32 (x.v));
}

#else

struct V { float v[4]; };

inline V add (V a, V b) noexcept   { V r; for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] + b.v[i]; return r; }
inline V sub (V a, V b) noexcept   { V r; for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] - b.v[i]; return r; }
inline V mul (V a, V b) noexcept   { V r; for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] * b.v[i]; return r; }
inline V splat (float x) noexcept  { return { { x, x, x, x } }; }

inline V select (V m, V a, V b) noexcept
{
    V r;
    for (int i = 0; i < 4; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &m.v[i], sizeof bits);
        r.v[i] = bits != 0 ? a.v[i] : b.v[i];
    }
    return r;
}

inline V bitAnd (V a, V b) noexcept
{
    V r;
    for (int i = 0; i < 4; ++i)
    {
        std::uint32_t x, y;
        std::memcpy (&x, &a.v[i], sizeof x);
        std::memcpy (&y, &b.v[i], sizeof y);
        x &= y;
        std::memcpy (&r.v[i], &x, sizeof x);
    }
    return r;
}

inline V bitOr (V a, V b) noexcept
{
    V r;
    for (int i = 0; i < 4; ++i)
    {
        std::uint32_t x, y;
        std::memcpy (&x, &a.v[i], sizeof x);
        std::memcpy (&y, &b.v[i], sizeof y);
        x |= y;
        std::memcpy (&r.v[i], &x, sizeof x);
    }
    return r;
}

inline V zero() noexcept                               { return { { 0.0f, 0.0f, 0.0f, 0.0f } }; }

inline V maskWhere (bool b0, bool b1, bool b2, bool b3) noexcept
{
    const std::uint32_t on = 0xffffffffu, off = 0;
    const bool b[4] = { b0, b1, b2, b3 };
    V r;
    for (int i = 0; i < 4; ++i)
        std::memcpy (&r.v[i], b[i] ? &on : &off, sizeof on);
    return r;
}

inline V equal (V a, V b) noexcept
{
    return maskWhere (a.v[0] == b.v[0], a.v[1] == b.v[1], a.v[2] == b.v[2], a.v[3] == b.v[3]);
}

inline V lessEqual (V a, V b) noexcept
{
    return maskWhere (a.v[0] <= b.v[0], a.v[1] <= b.v[1], a.v[2] <= b.v[2], a.v[3] <= b.v[3]);
}

inline V fromInts (const std::int32_t* p) noexcept
{
    return { { static_cast<float> (p[0]), static_cast<float> (p[1]), static_cast<float> (p[2]), static_cast<float> (p[3]) } };
}
inline V loadFour (const float* p) noexcept            { return { { p[0], p[1], p[2], p[3] } }; }
inline void storeFour (float* p, V x) noexcept         { for (int i = 0; i < 4; ++i) p[i] = x.v[i]; }
inline V evenLanes (V a, V b) noexcept                 { return { { a.v[0], a.v[2], b.v[0], b.v[2] } }; }
inline V oddLanes (V a, V b) noexcept                  { return { { a.v[1], a.v[3], b.v[1], b.v[3] } }; }

inline bool allBitsClear (V x) noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x.v[i], sizeof bits);
        if (bits != 0)
            return false;
    }
    return true;
}

inline V halfMask (bool low) noexcept
{
    const std::uint32_t on = 0xffffffffu, off = 0;
    V r;
    for (int i = 0; i < 4; ++i)
        std::memcpy (&r.v[i], (i < 2) == low ? &on : &off, sizeof on);
    return r;
}

template <typename Aligned16>
inline V load (const Aligned16& s) noexcept
{
    V r;
    std::memcpy (r.v, &s.v[0], sizeof r.v);
    return r;
}

template <typename Aligned16>
inline void store (Aligned16& s, V x) noexcept
{
    std::memcpy (&s.v[0], x.v, sizeof x.v);
}

inline V loadPair (const float* p) noexcept              { return { { p[0], p[1], 0.0f, 0.0f } }; }
inline void storeFrame (float* p, V x) noexcept          { p[0] = x.v[0]; p[1] = x.v[1]; }
inline void storePair (float* l, float* r, V x) noexcept { *l = x.v[0]; *r = x.v[1]; }
inline V gatherPair (const float* l, const float* r) noexcept { return { { *l, *r, 0.0f, 0.0f } }; }
inline V swapPair (V x) noexcept                         { return { { x.v[1], x.v[0], x.v[3], x.v[2] } }; }
inline V joinLow (V a, V b) noexcept                     { return { { a.v[0], a.v[1], b.v[0], b.v[1] } }; }
inline V highHalf (V a) noexcept                         { return { { a.v[2], a.v[3], a.v[2], a.v[3] } }; }

template <typename Aligned16>
inline V loadLowHalves (const Aligned16& low, const Aligned16& high) noexcept
{
    return { { low.v[0], low.v[1], high.v[0], high.v[1] } };
}

template <typename Aligned16>
inline void storeHalves (Aligned16& low, Aligned16& high, V x) noexcept
{
    low.v[0] = x.v[0];  low.v[1] = x.v[1];
    high.v[0] = x.v[2]; high.v[1] = x.v[3];
}

#endif

// The arithmetic as operators as well, so that code written once for float
// (dsp/TwoPole.h) runs on lanes unchanged.
inline V operator+ (V a, V b) noexcept  { return add (a, b); }
inline V operator- (V a, V b) noexcept  { return sub (a, b); }
inline V operator* (V a, V b) noexcept  { return mul (a, b); }

} // namespace simdlanes
