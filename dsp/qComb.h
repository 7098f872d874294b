#pragma once

#include "dsp/qDelay.h"

// Feedback comb: a delay line whose output, scaled by `feedback`, joins the
// input one sample later. The output is the delayed signal only. The comb
// holds the line and the gain; the term fed back is carried by whoever runs
// it, formed by feedbackTerm.
class qComb : public qEffect
{
public:
    qComb();
    ~qComb() override;

    void setSampleRate (float newRate) override;   // also reaches the delay line

    void setDelayTime (float seconds)            { delayLine.setDelayTime (seconds); }
    float getDelayTime() const noexcept          { return delayLine.getDelayTime(); }

    // No limit: 1.0 repeats without decay.
    void setFeedback (float gain) noexcept       { feedback = gain; }
    float getFeedback() const noexcept           { return feedback; }

    qDelay& getDelayLine() noexcept              { return delayLine; }
    const qDelay& getDelayLine() const noexcept  { return delayLine; }

    // What joins the input one sample after the line gave y: the output
    // scaled by the gain, with the denormal bias added, so silence settles
    // on a tiny constant instead of decaying into subnormal numbers. The
    // repeats are then d + 1 samples apart after the first echo at d.
    template <typename T>
    static T feedbackTerm (T gain, T y, T bias) noexcept   { return gain * y + bias; }

private:
    float feedback = 0.0f;       // callers set it before the first sample
    qDelay delayLine;
};
