/*
 * A stereo delay built from the scalar parts: each of the two lines runs pre-delay, then comb,
 * then, when its chain is on, low-pass, high-pass and band-pass in that order, and the two results
 * are panned and summed back into the frame. The setters turn raw control values into part
 * settings at the moment they are called, so order matters: sync, dotted, triplet and tempo must
 * be set before a delay time, and ping-pong and the left delay before the left pre-delay. Switches
 * count as on only at exactly 1.0.
 */
#pragma once

// The stereo engine written the plain way: one line after the other, every
// part one sample at a time through its scalar runner (ScalarParts.h), the
// settings formed where they are stated. qDelaySyncCS must produce exactly
// these bits.

#include "dsp/EngineMath.h"
#include "tests/dsp/ScalarParts.h"

#include <cmath>

class ReferenceEngine
{
public:
    ReferenceEngine()
    {
        // Usable coefficients from the start (0 Hz, resonance 0), as the engine has.
        for (int line = 0; line < 2; ++line)
        {
            lowPass[line].computeCoefficients();
            highPass[line].computeCoefficients();
            bandPass[line].computeCoefficients();
        }
    }

    void setBypass (bool b)  { bypassed = b; }

    // Every line, fed-back term and filter history silent.
    void reset()
    {
        for (int line = 0; line < 2; ++line)
        {
            preDelay[line].reset();
            comb[line].reset();
            lowPass[line].reset();
            highPass[line].reset();
            bandPass[line].reset();
        }
    }

    // Lines of `length` samples, silent, as the engine's adoptLineMemory leaves them.
    void growLines (int length)
    {
        // Reset first so the filter histories are silent too; grow only replaces the rings and
        // their write positions.
        reset();
        for (int line = 0; line < 2; ++line)
        {
            preDelay[line].grow (length);
            comb[line].grow (length);
        }
    }

    void setSampleRate (float rate)
    {
        // An unusable rate is ignored and every part keeps the rate it had.
        if (! qEffect::isUsableSampleRate (rate))
            return;
        preDelay[0].setSampleRate (rate);  preDelay[1].setSampleRate (rate);
        comb[0].setSampleRate (rate);      comb[1].setSampleRate (rate);
        lowPass[0].setSampleRate (rate);   lowPass[1].setSampleRate (rate);
        highPass[0].setSampleRate (rate);  highPass[1].setSampleRate (rate);
        bandPass[0].setSampleRate (rate);  bandPass[1].setSampleRate (rate);
    }

    // In ping-pong the left pre-delay is half the left comb's current time and v is ignored, while
    // the right one is zero; for example, a 0.5 s left delay gives a 0.25 s left pre-delay.
    void setPreDelayLeft (float v)   { preDelay[0].setDelayTime (pingPong ? 0.5f * comb[0].getDelayTime() : v); }
    void setPreDelayRight (float v)  { preDelay[1].setDelayTime (pingPong ? 0.0f : v); }
    void setDelayLeft (float v)      { comb[0].setDelayTime (timeFor (v)); }
    void setDelayRight (float v)     { comb[1].setDelayTime (timeFor (v)); }
    void setFeedbackLeft (float g)   { comb[0].setFeedback (safeFeedback (g)); }
    void setFeedbackRight (float g)  { comb[1].setFeedback (safeFeedback (g)); }
    void setSyncAndTempo (float v, float bpm) { sync = v == 1.0f; tempo = bpm; }
    void setDotted (float v)         { dotted = v == 1.0f; }
    void setTriplet (float v)        { triplet = v == 1.0f; }
    void setPingPong (float v)       { pingPong = v == 1.0f; }
    void setFilterOnLeft (float v)   { chainOn[0] = v == 1.0f; }
    void setFilterOnRight (float v)  { chainOn[1] = v == 1.0f; }
    void setFilterLPLeft (float v)   { lpOn[0] = v == 1.0f; }
    void setFilterLPRight (float v)  { lpOn[1] = v == 1.0f; }
    void setFilterHPLeft (float v)   { hpOn[0] = v == 1.0f; }
    void setFilterHPRight (float v)  { hpOn[1] = v == 1.0f; }
    void setFilterBPLeft (float v)   { bpOn[0] = v == 1.0f; }
    void setFilterBPRight (float v)  { bpOn[1] = v == 1.0f; }
    void setFilterFreqLeft (float v)  { setFreq (0, v); }
    void setFilterFreqRight (float v) { setFreq (1, v); }
    void setFilterResLeft (float v)   { setRes (0, v); }
    void setFilterResRight (float v)  { setRes (1, v); }
    // Pan is clamped to [0, 1]; NaN fails the first test and becomes 0.
    void setPanLeft (float p)        { panLeft = p >= 0.0f ? (p <= 1.0f ? p : 1.0f) : 0.0f; }
    void setPanRight (float p)       { panRight = p >= 0.0f ? (p <= 1.0f ? p : 1.0f) : 0.0f; }

    float* processFrame (float* frame, int)
    {
        if (bypassed)
            return frame;

        float s[2] = { frame[0], frame[1] };
        for (int line = 0; line < 2; ++line)
        {
            s[line] = preDelay[line].processSample (s[line]);
            s[line] = comb[line].processSample (s[line]);
            // With the chain off no filter of this line is stepped, so their histories hold still
            // until it is on again.
            if (chainOn[line])
            {
                if (lpOn[line]) s[line] = lowPass[line].processSample (s[line]);
                if (hpOn[line]) s[line] = highPass[line].processSample (s[line]);
                if (bpOn[line]) s[line] = bandPass[line].processSample (s[line]);
            }
        }

        // The left line sends (1 - panLeft) to the left output and panLeft to the right; the right
        // line is mirrored through 1 - panRight, so pan 0 keeps each line on its own side.
        // Example: panLeft 0.25 and a left sample of 1 put 0.75 left and 0.25 right.
        float a0, a1, b0, b1;
        splitPan (s[0], panLeft, a0, a1);
        splitPan (s[1], 1.0f - panRight, b0, b1);
        frame[0] = b0 + a0;
        frame[1] = b1 + a1;
        return frame;
    }

private:
    static void splitPan (float s, float p, float& first, float& second)
    {
        first = (1.0f - p) * s;
        second = p * s;
    }

    // NaN gives no feedback; anything else is clamped to [-1, 1].
    static float safeFeedback (float g)
    {
        if (std::isnan (g)) return 0.0f;
        return g > 1.0f ? 1.0f : (g < -1.0f ? -1.0f : g);
    }

    // Free time is v itself. Synced, it is 4 beats' time (4 / b, with b = tempo / 60) divided by
    // syncDivisor(v), times 1.5 when dotted or 2/3 when triplet; dotted wins when both are set.
    // Example at 120 BPM with a divisor of 4: x is 0.25 and b is 2, so the time is 2 x 0.25 = 0.5
    // s, or 0.75 s dotted.
    float timeFor (float v) const
    {
        if (! sync)
            return v;
        float x = 1.0f / static_cast<float> (syncDivisor (v));
        if (dotted)
            x = x * 1.5f;
        else if (triplet)
            x = static_cast<float> (static_cast<double> (x) * 0.6666666666666666);
        // Products here and below are taken in double and rounded to float once, which a float
        // multiply need not match bit for bit.
        const float b = static_cast<float> (static_cast<double> (tempo) * 0.016666666666666666);
        return (4.0f / b) * x;
    }

    // Non-finite v becomes 0, and v is not clamped otherwise. The low-pass note runs opposite to
    // the other two: v 0 puts the low-pass at note 127 and the high- and band-pass at note 0.
    void setFreq (int line, float v)
    {
        if (! std::isfinite (v))
            v = 0.0f;
        lowPass[line].setFrequency (noteToFrequency (static_cast<float> (static_cast<double> (1.0f - v) * 127.0)));
        highPass[line].setFrequency (noteToFrequency (static_cast<float> (static_cast<double> (v) * 127.0)));
        bandPass[line].setFrequency (noteToFrequency (static_cast<float> (static_cast<double> (v) * 127.0)));
    }

    // NaN and negatives become 0 and values above 1 become 1, and the result is scaled into [0,
    // 0.95] for all three filters; v 1 gives 0.95.
    void setRes (int line, float v)
    {
        if (! (v >= 0.0f)) v = 0.0f;
        if (v > 1.0f) v = 1.0f;
        const float r = static_cast<float> (static_cast<double> (v) * 0.95);
        lowPass[line].setResonance (r);
        highPass[line].setResonance (r);
        bandPass[line].setResonance (r);
    }

    bool bypassed = false, sync = false, dotted = false, triplet = false, pingPong = false;
    bool chainOn[2] {}, lpOn[2] {}, hpOn[2] {}, bpOn[2] {};
    float tempo = 120.0f, panLeft = 0.0f, panRight = 0.0f;
    ScalarDelay preDelay[2];
    ScalarComb comb[2];
    ScalarFilter lowPass[2] { ScalarFilter::make<qLP2p>(), ScalarFilter::make<qLP2p>() };
    ScalarFilter highPass[2] { ScalarFilter::make<qHP2p>(), ScalarFilter::make<qHP2p>() };
    ScalarFilter bandPass[2] { ScalarFilter::make<qBP2p>(), ScalarFilter::make<qBP2p>() };
};
