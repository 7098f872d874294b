/*
 * Keeps a two-pole filter's coefficients in step with its settings: each setter stores its value
 * and recomputes at once, and the subclass picks the formula applied to the shared pole angle.
 */
#include "dsp/qFilter2p.h"

qFilter2p::~qFilter2p() = default;

void qFilter2p::setFrequency (float hz)
{
    frequency = hz;
    computeCoefficients();
}

void qFilter2p::setResonance (float amount)
{
    resonance = amount;
    computeCoefficients();
}

void qFilter2p::computeCoefficients()
{
    // Uses the sample rate current at this call; setSampleRate on its own does not recompute.
    coefficients = formCoefficients (twoPoleAngle (frequency, resonance, sampleRate));
}

qLP2p::~qLP2p() = default;
qHP2p::~qHP2p() = default;
qBP2p::~qBP2p() = default;

TwoPoleCoefficients qLP2p::formCoefficients (const TwoPoleAngle& angle) const   { return lowPassCoefficients (angle); }
TwoPoleCoefficients qHP2p::formCoefficients (const TwoPoleAngle& angle) const   { return highPassCoefficients (angle); }
TwoPoleCoefficients qBP2p::formCoefficients (const TwoPoleAngle& angle) const   { return bandPassCoefficients (angle); }
