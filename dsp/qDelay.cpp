#include "dsp/qDelay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

qDelay::qDelay()
    : buffer (new float[kLength]())
{
    formDistance();
}

qDelay::~qDelay() = default;

int qDelay::lengthFor (float rate) noexcept
{
    if (! isUsableSampleRate (rate) || rate > kLargestSizedRate)
        return kLength;

    // Up to 48 kHz the kLength ring stays, so those rates render what they
    // always have (at 48 kHz a delay of 4 s falls one sample short).
    if (rate <= kLargestUnsizedRate)
        return kLength;

    // kSecondsHeld plus the slot being written.
    const double samples = std::ceil (static_cast<double> (rate) * kSecondsHeld);
    return std::max (kLength, static_cast<int> (samples) + 1);
}

int qDelay::getMaxDistance() const noexcept
{
    return std::min (length, lengthFor (sampleRate)) - 1;
}

qDelay::Ring qDelay::makeRing (int ringLength)
{
    ringLength = std::max (kLength, ringLength);
    return { std::unique_ptr<float[]> (new float[static_cast<size_t> (ringLength)]()), ringLength };
}

void qDelay::swapRing (Ring& other) noexcept
{
    std::swap (buffer, other.samples);
    std::swap (length, other.length);
    formDistance();
}

void qDelay::clear() noexcept
{
    std::memset (buffer.get(), 0, sizeof (float) * static_cast<size_t> (length));
}

int qDelay::distanceFor (float rate, float seconds, int maxDistance) noexcept
{
    const float product = rate * seconds;

    // Written so that NaN falls into the first branch and no value outside
    // the int range ever reaches the conversion.
    if (! (product >= 0.0f))
        return 0;
    if (product >= static_cast<float> (maxDistance))
        return maxDistance;
    return static_cast<int> (product);
}

void qDelay::formDistance() noexcept
{
    distance = distanceFor (sampleRate, delayTime, getMaxDistance());
}

void qDelay::setDelayTime (float seconds)
{
    delayTime = seconds;
    formDistance();
}

void qDelay::setSampleRate (float newRate)
{
    qEffect::setSampleRate (newRate);
    formDistance();
}
