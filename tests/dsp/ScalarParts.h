#pragma once

// The engine's parts run the plain way, one sample at a time, each with the
// running state of its own that the engine keeps side by side for both
// lines: a delay line's write position, a comb's fed-back term, a filter's
// history. The settings (times, distances, gains, coefficients) are the
// production classes themselves, and the arithmetic is theirs
// (qDelay::readIndex, qComb::feedbackTerm, dsp/TwoPole.h).

#include "dsp/EngineMath.h"
#include "dsp/TwoPole.h"
#include "dsp/qComb.h"
#include "dsp/qDelay.h"
#include "dsp/qFilter2p.h"

#include <memory>
#include <utility>

namespace scalar
{
    // One sample into a ring at the next write position, and the sample
    // `distance` behind it out (write before read: distance 0 gives x).
    inline float ringStep (float* ring, int length, int& writeIndex, int distance, float x) noexcept
    {
        writeIndex = qDelay::nextWriteIndex (writeIndex, length);
        ring[writeIndex] = x;
        return ring[qDelay::readIndex (writeIndex, distance, length)];
    }
}

// A delay line with its write position. Bypassed: the input passes and the
// ring stands still.
class ScalarDelay : public qDelay
{
public:
    float processSample (float x)
    {
        return bypassed ? x : scalar::ringStep (ring(), getLength(), writeIndex, getDistance(), x);
    }

    int getWriteIndex() const noexcept  { return writeIndex; }

    // Silent again, as constructed.
    void reset() noexcept  { clear(); writeIndex = 0; }

    // A ring of `length` samples, silent, written from the start.
    void grow (int length)
    {
        Ring ring = makeRing (length);
        swapRing (ring);
        writeIndex = 0;
    }

private:
    int writeIndex = 0;
};

// A comb with its write position and the term it feeds back.
class ScalarComb : public qComb
{
public:
    float processSample (float x)
    {
        if (bypassed)
            return x;

        qDelay& line = getDelayLine();
        const float y = scalar::ringStep (line.ring(), line.getLength(), writeIndex, line.getDistance(), x + feedbackSample);
        feedbackSample = feedbackTerm (getFeedback(), y, kDenormalBias);
        return y;
    }

    float getFeedbackSample() const noexcept  { return feedbackSample; }

    void reset() noexcept  { getDelayLine().clear(); writeIndex = 0; feedbackSample = 0.0f; }

    void grow (int length)
    {
        qDelay::Ring ring = qDelay::makeRing (length);
        getDelayLine().swapRing (ring);
        writeIndex = 0;
        feedbackSample = 0.0f;
    }

private:
    int writeIndex = 0;
    float feedbackSample = 0.0f;
};

// A filter of any kind (qLP2p, qHP2p, qBP2p) with its history.
class ScalarFilter
{
public:
    explicit ScalarFilter (std::unique_ptr<qFilter2p> kind) : filter (std::move (kind)) {}

    template <typename Kind>
    static ScalarFilter make()                        { return ScalarFilter (std::make_unique<Kind>()); }

    void setSampleRate (float rate)                   { filter->setSampleRate (rate); }
    void setFrequency (float hz)                      { filter->setFrequency (hz); }
    void setResonance (float amount)                  { filter->setResonance (amount); }
    void computeCoefficients()                        { filter->computeCoefficients(); }
    float getFrequency() const noexcept               { return filter->getFrequency(); }
    const qFilter2p::Coefficients& getCoefficients() const noexcept  { return filter->getCoefficients(); }

    float processSample (float x)
    {
        return twoPoleStep (twoPoleTerms (filter->getCoefficients()), history, x, kDenormalBias);
    }

    const TwoPoleHistory<float>& getHistory() const noexcept  { return history; }
    void reset() noexcept                                     { history = {}; }

private:
    std::unique_ptr<qFilter2p> filter;
    TwoPoleHistory<float> history {};
};
