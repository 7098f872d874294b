/*
 * Maps stored mode numbers to TimeMode and turns the fade, glide and gain times into per-sample
 * figures for one sample rate.
 */
#include "dsp/TimeChange.h"

#include <cmath>

namespace timechange
{
TimeMode modeFromIndex (int index) noexcept
{
    switch (index)
    {
        case 1:  return TimeMode::fade;
        case 2:  return TimeMode::glide;
        default: return TimeMode::jump;
    }
}

Rates Rates::forSampleRate (float sampleRate) noexcept
{
    Rates r;
    // Zero, negative and NaN rates all fall back to 44100.
    const double rate = sampleRate > 0.0f ? static_cast<double> (sampleRate) : 44100.0;

    // Rounded to nearest, at least 1: at 44100 Hz, 0.03 s gives 1323 samples.
    const double fadeSamples = std::floor (rate * kFadeSeconds + 0.5);
    r.fadeLength = fadeSamples < 1.0 ? 1 : static_cast<int> (fadeSamples);
    r.fadeStep = static_cast<float> (1.0 / r.fadeLength);
    r.glideCoefficient = 1.0 - std::exp (-1.0 / (rate * kGlideSeconds));
    r.glideMaxSpeed = kGlideMaxSpeed;
    r.gainCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / (rate * kGainSeconds)));
    return r;
}

} // namespace timechange

