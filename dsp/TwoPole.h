#pragma once

// The arithmetic of the two-pole filters, written once: the six coefficients
// of each filter kind, the terms the difference equation multiplies by, and
// the difference equation itself. The engine runs it on SIMD lanes
// (dsp/SimdLanes.h), the scalar reference of the tests on plain floats; the
// operations and their order are the same for both, so are the bits.

// a0 ... b2 of one filter, as formCoefficients leaves them.
struct TwoPoleCoefficients
{
    float a0, a1, a2, b0, b1, b2;
};

// The angle of a frequency: 2 pi f / rate, its cosine and sine, and alpha,
// as every filter kind forms its coefficients from them. The frequency is
// limited to the usable band first.
struct TwoPoleAngle
{
    float cosw, sinw, alpha;
};

TwoPoleAngle twoPoleAngle (float frequency, float resonance, float sampleRate);

TwoPoleCoefficients lowPassCoefficients (const TwoPoleAngle& angle);
TwoPoleCoefficients highPassCoefficients (const TwoPoleAngle& angle);
TwoPoleCoefficients bandPassCoefficients (const TwoPoleAngle& angle);

// What the difference equation multiplies by: 1/a0, and b0 and b2 already
// scaled by it, taken once when the coefficients change instead of per
// sample. b0 * g * x is (b0 * g) * x, so the products are those the
// per-sample formula forms; -a2 is exact.
template <typename T>
struct TwoPoleTerms
{
    T negA2, a1, b1, g, b0G, b2G;
};

inline TwoPoleTerms<float> twoPoleTerms (const TwoPoleCoefficients& c) noexcept
{
    const float g = 1.0f / c.a0;
    return { -c.a2, c.a1, c.b1, g, c.b0 * g, c.b2 * g };
}

// The last two inputs and outputs, each stored with the denormal bias added.
template <typename T>
struct TwoPoleHistory
{
    T x1, x2, y1, y2;
};

// y = -(a2 y2 g) - a1 y1 g + b1 x1 g + b0 g x + b2 g x2, left to right.
template <typename T>
inline T twoPoleOutput (const TwoPoleTerms<T>& c, const TwoPoleHistory<T>& h, T x) noexcept
{
    T t = c.negA2 * h.y2 * c.g;
    t = t - c.a1 * h.y1 * c.g;
    t = t + c.b1 * h.x1 * c.g;
    t = t + c.b0G * x;
    return t + c.b2G * h.x2;
}

// One sample through the filter: the output, and the history moved on.
// The bias keeps silence from decaying into subnormal numbers.
template <typename T>
inline T twoPoleStep (const TwoPoleTerms<T>& c, TwoPoleHistory<T>& h, T x, T bias) noexcept
{
    const T y = twoPoleOutput (c, h, x);
    h.x2 = h.x1;
    h.x1 = x + bias;
    h.y2 = h.y1;
    h.y1 = y + bias;
    return y;
}
