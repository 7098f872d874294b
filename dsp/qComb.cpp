/*
 * Builds the comb, and passes each new sample rate to its line.
 */
#include "dsp/qComb.h"

qComb::qComb() = default;
qComb::~qComb() = default;

void qComb::setSampleRate (float newRate)
{
    qEffect::setSampleRate (newRate);
    delayLine.setSampleRate (newRate);
}
