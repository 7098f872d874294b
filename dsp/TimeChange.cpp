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
    const double rate = sampleRate > 0.0f ? static_cast<double> (sampleRate) : 44100.0;

    const double fadeSamples = std::floor (rate * kFadeSeconds + 0.5);
    r.fadeLength = fadeSamples < 1.0 ? 1 : static_cast<int> (fadeSamples);
    r.fadeStep = static_cast<float> (1.0 / r.fadeLength);
    r.glideCoefficient = 1.0 - std::exp (-1.0 / (rate * kGlideSeconds));
    r.glideMaxSpeed = kGlideMaxSpeed;
    r.gainCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / (rate * kGainSeconds)));
    return r;
}

float interpolatedAt (const float* ring, int w, double position, int length) noexcept
{
    const int d = static_cast<int> (position);
    const float f = static_cast<float> (position - d);
    const float x0 = sampleAt (ring, w, d, length);
    if (f == 0.0f)
        return x0;

    // Newer (xm1) to older (x2); at distance 0 nothing newer is written yet,
    // and at the end of the ring nothing older is kept.
    const int last = length - 1;
    const float xm1 = d > 0 ? sampleAt (ring, w, d - 1, length) : x0;
    const float x1 = sampleAt (ring, w, d + 1 < last ? d + 1 : last, length);
    const float x2 = sampleAt (ring, w, d + 2 < last ? d + 2 : last, length);

    const float c1 = 0.5f * (x1 - xm1);
    const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * f + c2) * f + c1) * f + x0;
}

float fadeWeight (int done, const Rates& r) noexcept
{
    if (done >= r.fadeLength)
        return 1.0f;

    const float t = static_cast<float> (done) * r.fadeStep;
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}
} // namespace timechange

void RingReader::settle (int distance) noexcept
{
    at = from = distance;
    fadeDone = 0;
    moving = false;
    position = approach = static_cast<double> (distance);
}

float RingReader::readFade (const float* ring, int w, int length, int target, const timechange::Rates& r) noexcept
{
    using namespace timechange;

    if (! moving)
    {
        if (target == at)
            return sampleAt (ring, w, at, length);

        from = at;
        at = target;
        fadeDone = 0;
        moving = true;
    }

    ++fadeDone;
    const float g = fadeWeight (fadeDone, r);
    const float older = sampleAt (ring, w, from, length);
    const float newer = sampleAt (ring, w, at, length);
    if (fadeDone >= r.fadeLength)
        moving = false;

    return (1.0f - g) * older + g * newer;
}

float RingReader::readGlide (const float* ring, int w, int length, int target, const timechange::Rates& r) noexcept
{
    using namespace timechange;

    if (! moving)
    {
        if (target == at)
            return sampleAt (ring, w, at, length);

        position = approach = static_cast<double> (at);
        moving = true;
    }

    const double goal = static_cast<double> (target);
    approach += r.glideCoefficient * (goal - approach);

    double speed = r.glideCoefficient * (approach - position);
    if (speed > r.glideMaxSpeed)
        speed = r.glideMaxSpeed;
    else if (speed < -r.glideMaxSpeed)
        speed = -r.glideMaxSpeed;
    position += speed;

    // A thousandth of a sample from the goal, with the first stage there
    // too, the head lands on it.
    if (std::fabs (goal - position) < 1.0e-3 && std::fabs (goal - approach) < 1.0e-3)
    {
        at = target;
        moving = false;
        position = approach = goal;
        return sampleAt (ring, w, at, length);
    }

    if (position < 0.0)
        position = 0.0;
    return interpolatedAt (ring, w, position, length);
}
