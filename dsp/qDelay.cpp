#include "dsp/qDelay.h"

qDelay::qDelay()
    : buffer (new float[kLength]())
{
    distance = distanceFor (sampleRate, delayTime);
}

qDelay::~qDelay() = default;

int qDelay::distanceFor (float rate, float seconds) noexcept
{
    const float product = rate * seconds;

    // Written so that NaN falls into the first branch and no value outside
    // the int range ever reaches the conversion.
    if (! (product >= 0.0f))
        return 0;
    if (product >= static_cast<float> (kMaxDistance))
        return kMaxDistance;
    return static_cast<int> (product);
}

void qDelay::setDelayTime (float seconds)
{
    delayTime = seconds;
    distance = distanceFor (sampleRate, delayTime);
}

void qDelay::setSampleRate (float newRate)
{
    qEffect::setSampleRate (newRate);
    distance = distanceFor (sampleRate, delayTime);
}
