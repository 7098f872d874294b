// The processor's audio path: preparing the engine, handing it the values
// when they changed, running it over a block and mixing its output with the
// dry input.
#include "processor/DemoJuceFilter.h"
#include "dsp/qDelaySyncCS.h"
#include <cmath>
#include <cstring>

// The audio path works on four samples at a time on the engine's lanes where
// they are SSE2 (QV_DSP_SSE2_LANES: every x86-64 build and the 32-bit Windows
// build); each lane performs the single-precision operation the per-sample
// code does, so the samples are the same. Elsewhere the per-sample code runs.
#include "dsp/SimdLanes.h"

using namespace ParameterTable;

namespace
{
    /** Mix shares and output levels only ever come from 0 ... 1, but are
        stored as given. Outside that range a NaN share, or a level whose gain
        overflows, would send NaN or infinity into the host's mix, so the
        audio path keeps them to the range, NaN counting as 0. */
    inline float inControlRange (float v) noexcept
    {
        return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f;
    }

    /** What the delay lines are fed. A NaN or infinite sample from the host
        would stay in the lines and their feedback for good (0 times NaN is
        NaN), silencing the echoes until the plug-in is reloaded; it enters as
        silence instead. The dry path passes the host's sample on unchanged,
        and finite samples are untouched. */
    inline float lineInput (float x) noexcept
    {
        return x - x == 0.0f ? x : 0.0f;
    }

    /** Whether every sample of both sides is finite, so the delay lines can
        take them as they are. x - x is +0 (all bits clear) for finite x and
        NaN otherwise; a false alarm would only cost the slower way. */
    bool allFinite (const float* left, const float* right, int n) noexcept
    {
        int i = 0;
       #if QV_DSP_SSE2_LANES
        using namespace simdlanes;
        V notFinite = zero();
        for (; i + 4 <= n; i += 4)
        {
            const V l = loadFour (left + i);
            const V r = loadFour (right + i);
            notFinite = bitOr (notFinite, bitOr (sub (l, l), sub (r, r)));
        }

        if (! allBitsClear (notFinite))
            return false;
       #endif
        for (; i < n; ++i)
            if (! (left[i] - left[i] == 0.0f && right[i] - right[i] == 0.0f))
                return false;
        return true;
    }

    /** The selected input of n frames with the line-input rule applied,
        interleaved (L0 R0 L1 R1 ...), as the delay lines take it. */
    void feedLines (const float* left, const float* right, float* frames, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            frames[2 * i] = lineInput (left[i]);
            frames[2 * i + 1] = lineInput (right[i]);
        }
    }
}

//==============================================================================
// Allocates nothing: the wrapper prepares again on the audio thread when a
// host changes the rate without resuming. The lines were made long enough
// for the rate by reserveForSampleRate; lines shorter than a rate needs
// (a rate never reserved) hold the delays to their length.
void DemoJuceFilter::prepareToProcess (double newSampleRate, int)
{
    engine->setSampleRate ((float) newSampleRate);
}

void DemoJuceFilter::releaseProcessing()
{
}

void DemoJuceFilter::reset()
{
    engine->reset();
}

// The lines only grow: a host that goes back to a lower rate without a new
// reservation (or never reserves it) still finds lines long enough. The new
// memory is made and the old freed outside processLock; the blocks wait only
// for the exchange.
void DemoJuceFilter::reserveForSampleRate (double newSampleRate)
{
    const int length = qDelaySyncCS::lineLengthFor ((float) newSampleRate);

    {
        const juce::ScopedLock sl (processLock);
        if (engine->getLineLength() >= length)
            return;
    }

    auto memory = qDelaySyncCS::makeLineMemory (length);

    const juce::ScopedLock sl (processLock);
    if (engine->getLineLength() < length)
        engine->adoptLineMemory (memory);
}

void DemoJuceFilter::updateEngine()
{
    auto& e = *engine;

    // Any change since the last update? Compared four values at a time; the
    // values are kept only when something changed (a value that moves
    // between the two passes is taken in its newer state, and the next
    // update sees the difference to what the setters read).
    const auto bitsOf = [this] (int index) noexcept
    {
        const float v = value (index);
        juce::uint32 bits;
        std::memcpy (&bits, &v, sizeof bits);
        return bits;
    };

    static_assert (numParameters % 4 == 0, "four at a time");
    juce::uint32 changed = 0;
    for (int i = 0; i < numParameters; i += 4)
        changed |= (bitsOf (i) ^ lastValueBits[(size_t) i]) | (bitsOf (i + 1) ^ lastValueBits[(size_t) i + 1])
                 | (bitsOf (i + 2) ^ lastValueBits[(size_t) i + 2]) | (bitsOf (i + 3) ^ lastValueBits[(size_t) i + 3]);

    juce::uint64 tempoBits;
    std::memcpy (&tempoBits, &lastHostPosition.tempoBpm, sizeof tempoBits);
    const float rate = e.getSampleRate();
    juce::uint32 rateBits;
    std::memcpy (&rateBits, &rate, sizeof rateBits);

    if (changed != 0 || tempoBits != lastTempoBits || rateBits != lastSampleRateBits)
    {
        for (int i = 0; i < numParameters; ++i)
            lastValueBits[(size_t) i] = bitsOf (i);
        lastTempoBits = tempoBits;
        lastSampleRateBits = rateBits;
        updatesWithTheseInputs = 1;
    }
    else if (updatesWithTheseInputs < updatesToSettle)
    {
        ++updatesWithTheseInputs;
    }
    else
    {
        return;
    }

    EngineControls c;
    c.left = { value (fPreDelayLeft), value (fDelayLeft), value (fFeedbackLeft),
               value (fFilterOnButton), value (fFilterLPButton), value (fFilterHPButton), value (fFilterBPButton),
               value (fFilterFreqLeft), value (fFilterResLeft), value (fPanLeft) };
    c.right = { value (fPreDelayRight), value (fDelayRight), value (fFeedbackRight),
                value (fFilterOnButtonB), value (fFilterLPButtonB), value (fFilterHPButtonB), value (fFilterBPButtonB),
                value (fFilterFreqRight), value (fFilterResRight), value (fPanRight) };
    c.sync = value (fDelaySyncButton);
    c.dotted = value (fDelayDotButton);
    c.triplet = value (fDelayTripletButton);
    c.pingPong = value (fPingPongModeButton);
    c.tempo = (float) lastHostPosition.tempoBpm;
    e.update (c);

    if (value (fOnButton) == 1.0f)
    {
        e.setBypass (false);

        outputGainLeft = outputGainFor (gainCacheLeft, inControlRange (value (fOutputLeft)));
        outputGainRight = outputGainFor (gainCacheRight, inControlRange (value (fOutputRight)));
    }
    else
    {
        e.setBypass (true);
        outputGainLeft = 1.0f;
        outputGainRight = 1.0f;
    }
}

float DemoJuceFilter::outputGainFor (GainCache& cache, float control) noexcept
{
    if (std::memcmp (&control, &cache.control, sizeof control) != 0)
    {
        // Output level: -12 dB at 0, 0 dB at 0.5, +12 dB at 1. The base is the
        // single-precision 1.12202, a rounded 10^(1/20).
        const float dB = control * 24.0f - 12.0f;
        cache.gain = (float) std::pow (1.1220200061798096, (double) dB);
        cache.control = control;
    }

    return cache.gain;
}

DemoJuceFilter::MixShares DemoJuceFilter::currentMixShares() const noexcept
{
    const float mixLeft = inControlRange (value (fMixLeft));
    const float mixRight = inControlRange (value (fMixRight));
    return { { 1.0f - mixLeft, 1.0f - mixRight }, { mixLeft, mixRight }, { outputGainLeft, outputGainRight } };
}

inline void DemoJuceFilter::mixFrame (float dryLeft, float dryRight, const float* wet, const MixShares& m,
                                      float& outLeft, float& outRight) noexcept
{
    // ((1 - mix) * dry + wet * mix) * gain, single precision, in this order.
    outLeft = (m.dry[0] * dryLeft + wet[0] * m.wet[0]) * m.gain[0];
    outRight = (m.dry[1] * dryRight + wet[1] * m.wet[1]) * m.gain[1];
}

template <bool accumulate>
void DemoJuceFilter::mixStretch (const float* dryLeft, const float* dryRight, const float* wet, const MixShares& m,
                                 float* outLeft, float* outRight, int n) noexcept
{
    int i = 0;
   #if QV_DSP_SSE2_LANES
    using namespace simdlanes;
    const V dryShareL = splat (m.dry[0]), dryShareR = splat (m.dry[1]);
    const V wetShareL = splat (m.wet[0]), wetShareR = splat (m.wet[1]);
    const V gainL = splat (m.gain[0]), gainR = splat (m.gain[1]);

    for (; i + 4 <= n; i += 4)
    {
        const V first = loadFour (wet + 2 * i), second = loadFour (wet + 2 * i + 4);
        const V wetL = evenLanes (first, second);
        const V wetR = oddLanes (first, second);
        const V dryL = loadFour (dryLeft + i), dryR = loadFour (dryRight + i);

        V l = mul (add (mul (dryShareL, dryL), mul (wetL, wetShareL)), gainL);
        V r = mul (add (mul (dryShareR, dryR), mul (wetR, wetShareR)), gainR);

        if (accumulate)
        {
            l = add (loadFour (outLeft + i), l);
            r = add (loadFour (outRight + i), r);
        }

        storeFour (outLeft + i, l);
        storeFour (outRight + i, r);
    }
   #endif

    for (; i < n; ++i)
    {
        float resultLeft, resultRight;
        mixFrame (dryLeft[i], dryRight[i], wet + 2 * i, m, resultLeft, resultRight);

        if (accumulate)
        {
            outLeft[i] += resultLeft;
            outRight[i] += resultRight;
        }
        else
        {
            outLeft[i] = resultLeft;
            outRight[i] = resultRight;
        }
    }
}

template <bool accumulate>
void DemoJuceFilter::mixStretchFollowing (const float* dryLeft, const float* dryRight, const float* wet,
                                          const MixShares& m, float* outLeft, float* outRight, int n) noexcept
{
    const float target[6] = { m.dry[0], m.dry[1], m.wet[0], m.wet[1], m.gain[0], m.gain[1] };
    if (mixFollower.isSettledAt (target))
    {
        mixStretch<accumulate> (dryLeft, dryRight, wet, m, outLeft, outRight, n);
        return;
    }

    const float coefficient = timechange::Rates::forSampleRate (engine->getSampleRate()).gainCoefficient;
    for (int i = 0; i < n; ++i)
    {
        mixFollower.step (target, coefficient);
        const float* const v = mixFollower.value;
        const MixShares now { { v[0], v[1] }, { v[2], v[3] }, { v[4], v[5] } };

        float resultLeft, resultRight;
        mixFrame (dryLeft[i], dryRight[i], wet + 2 * i, now, resultLeft, resultRight);

        if (accumulate)
        {
            outLeft[i] += resultLeft;
            outRight[i] += resultRight;
        }
        else
        {
            outLeft[i] = resultLeft;
            outRight[i] = resultRight;
        }
    }
}

void DemoJuceFilter::processBlock (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                                   bool accumulate, juce::MidiBuffer&)
{
    // The host's transport for this block first: a synced time follows the
    // tempo the block is played at, from the block where it changes.
    refreshHostPosition();
    // The time mode of this block; a mode newly taken up starts its gains
    // where the block's values are.
    const int mode = timeMode.load (std::memory_order_relaxed);
    const bool modeChanged = mode != timeModeInUse;
    timeModeInUse = mode;
    engine->setTimeMode (timechange::modeFromIndex (mode));

    updateEngine();

    if (input.getNumChannels() == 2 && output.getNumChannels() == 2)
    {
        const int numSamples = juce::jmin (input.getNumSamples(), output.getNumSamples());
        float* outL = output.getWritePointer (0);
        float* outR = output.getWritePointer (1);

        // Input selection, mix shares and output gains hold for the whole
        // block. The selection picks the channel each side reads: left to
        // both, else right to both, else each its own.
        const bool leftToBoth = value (fLeftSelButton) != 0.0f;
        const bool rightToBoth = ! leftToBoth && value (fRightSelButton) != 0.0f;
        const float* const dryL = input.getReadPointer (rightToBoth ? 1 : 0);
        const float* const dryR = input.getReadPointer (leftToBoth ? 0 : 1);
        const MixShares shares = currentMixShares();
        const bool following = mode != 0;
        if (following && modeChanged)
        {
            const float now[6] = { shares.dry[0], shares.dry[1], shares.wet[0], shares.wet[1], shares.gain[0], shares.gain[1] };
            mixFollower.settle (now);
        }

        for (int start = 0; start < numSamples; start += framesPerStretch)
        {
            const int n = juce::jmin (framesPerStretch, numSamples - start);

            // The lines read the host's input directly unless it holds a
            // sample that is not finite (the line-input rule then applies).
            if (allFinite (dryL + start, dryR + start, n))
            {
                engine->processFrames (dryL + start, dryR + start, wetFrames, n);
            }
            else
            {
                feedLines (dryL + start, dryR + start, wetFrames, n);
                engine->processFrames (wetFrames, n);
            }

            if (following)
            {
                if (accumulate)
                    mixStretchFollowing<true> (dryL + start, dryR + start, wetFrames, shares, outL + start, outR + start, n);
                else
                    mixStretchFollowing<false> (dryL + start, dryR + start, wetFrames, shares, outL + start, outR + start, n);
            }
            else if (accumulate)
                mixStretch<true> (dryL + start, dryR + start, wetFrames, shares, outL + start, outR + start, n);
            else
                mixStretch<false> (dryL + start, dryR + start, wetFrames, shares, outL + start, outR + start, n);
        }
    }
    else if (! accumulate)
    {
        output.clear();
    }
}

void DemoJuceFilter::refreshHostPosition()
{
    HostPosition position;

    if (getHostPosition (position))
    {
        if (position != lastHostPosition)
        {
            lastHostPosition = position;
            notifyChange();
        }
    }
    else
    {
        lastHostPosition = HostPosition::defaults();
    }
}
