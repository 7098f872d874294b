#pragma once

#include "dsp/TwoPole.h"
#include "dsp/qEffect.h"

// The settings of one two-pole filter: frequency and resonance as set, and
// the six coefficients formed from them at the sample rate. The filter kinds
// below differ only in how they form the coefficients (dsp/TwoPole.h); the
// history the difference equation runs on is kept by whoever runs the
// filter (the engine, side by side for both lines). Coefficients change only
// through setFrequency / setResonance, so a filter switched out and back in
// resumes with the history it had.
class qFilter2p : public qEffect
{
public:
    ~qFilter2p() override;

    void setFrequency (float hz);      // stored unlimited; limited when used
    void setResonance (float amount);  // 0 ... 0.95 from the engine
    void computeCoefficients();

    float getFrequency() const noexcept  { return frequency; }
    float getResonance() const noexcept  { return resonance; }

    using Coefficients = TwoPoleCoefficients;
    const Coefficients& getCoefficients() const noexcept { return coefficients; }

protected:
    qFilter2p() = default;

    virtual Coefficients formCoefficients (const TwoPoleAngle& angle) const = 0;

private:
    float frequency = 0.0f;
    float resonance = 0.0f;
    Coefficients coefficients {};
};

// Resonant low-pass.
class qLP2p : public qFilter2p
{
public:
    qLP2p() = default;
    ~qLP2p() override;

protected:
    Coefficients formCoefficients (const TwoPoleAngle& angle) const override;
};

// Resonant high-pass.
class qHP2p : public qFilter2p
{
public:
    qHP2p() = default;
    ~qHP2p() override;

protected:
    Coefficients formCoefficients (const TwoPoleAngle& angle) const override;
};

// Band-pass with constant skirt gain (peak gain equals Q).
class qBP2p : public qFilter2p
{
public:
    qBP2p() = default;
    ~qBP2p() override;

protected:
    Coefficients formCoefficients (const TwoPoleAngle& angle) const override;
};
