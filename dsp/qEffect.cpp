/*
 * Default behaviour of the effect base: frames pass through unchanged, and an unusable sample rate
 * leaves the stored one in place.
 */
#include "dsp/qEffect.h"

#include <cmath>

qEffect::~qEffect() = default;

float* qEffect::processFrame (float* frame, int)
{
    return frame;
}

bool qEffect::isUsableSampleRate (float rate) noexcept
{
    return std::isnormal (rate) && rate > 0.0f;
}

void qEffect::setSampleRate (float newRate)
{
    if (isUsableSampleRate (newRate))
        sampleRate = newRate;
}
