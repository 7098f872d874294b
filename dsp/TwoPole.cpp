/*
 * Forms a frequency's angle terms and, from them, the six coefficients of the low-, high- and
 * band-pass two-pole filters. All three kinds share a0, a1 and a2 and differ only in b0, b1 and
 * b2.
 */
#include "dsp/TwoPole.h"

#include "dsp/EngineMath.h"

#include <cmath>

TwoPoleAngle twoPoleAngle (float frequency, float resonance, float sampleRate)
{
    const float f = limitFrequency (frequency, sampleRate);
    const float period = 1.0f / sampleRate;
    // 6.28319 rather than the exact 2*pi: the angle must come out as it
    // always has, down to the last bit.
    const float w = static_cast<float> (static_cast<double> (f) * (static_cast<double> (period) * 6.28319));
    const float sinw = static_cast<float> (std::sin (static_cast<double> (w)));
    // Alpha is sin w scaled by 1 - resonance, so a resonance of 1 gives alpha 0 and a0 = a2 = 1.
    return { fastCos (w), sinw, sinw * (1.0f - resonance) };
}

TwoPoleCoefficients lowPassCoefficients (const TwoPoleAngle& angle)
{
    const float oneMinusCos = 1.0f - angle.cosw;
    return { 1.0f + angle.alpha, -2.0f * angle.cosw, 1.0f - angle.alpha,
             oneMinusCos * 0.5f, oneMinusCos, oneMinusCos * 0.5f };
}

TwoPoleCoefficients highPassCoefficients (const TwoPoleAngle& angle)
{
    const float onePlusCos = 1.0f + angle.cosw;
    return { 1.0f + angle.alpha, -2.0f * angle.cosw, 1.0f - angle.alpha,
             onePlusCos * 0.5f, -onePlusCos, onePlusCos * 0.5f };
}

TwoPoleCoefficients bandPassCoefficients (const TwoPoleAngle& angle)
{
    // Here b1 is 0 and b2 is -b0, so the b terms sum to zero and a constant input gives no output.
    return { 1.0f + angle.alpha, -2.0f * angle.cosw, 1.0f - angle.alpha,
             angle.sinw * 0.5f, 0.0f, -(angle.sinw * 0.5f) };
}
