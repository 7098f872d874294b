#include "dsp/qDelaySyncCS.h"

#include "dsp/EngineMath.h"
#include "dsp/SimdLanes.h"

#include <atomic>
#include <cmath>
#include <cstring>

// The engine's lane layout: lane 0 carries the left line, lane 1 the right
// one; lanes 2 and 3 carry a second filter stage of the two lines where
// stages are paired, else idle. What follows runs the lines and the filter
// stages on it.
namespace
{
using namespace simdlanes;

// Two-pole filters run lane by lane (dsp/TwoPole.h), with the history kept
// in registers for the length of a run. One Stage holds either one filter
// kind for both lines (lanes 0, 1) or two filter kinds that follow each
// other in the chain (lanes 0, 1 and 2, 3).
struct Stage
{
    TwoPoleTerms<V> terms;
    TwoPoleHistory<V> history;

    V step (V x, V bias) noexcept
    {
        return twoPoleStep (terms, history, x, bias);
    }

    // Lanes outside `active` pass x through and keep their history exactly.
    V step (V x, V bias, V active) noexcept
    {
        TwoPoleHistory<V> next = history;
        const V y = twoPoleStep (terms, next, x, bias);
        history.x2 = select (active, next.x2, history.x2);
        history.x1 = select (active, next.x1, history.x1);
        history.y2 = select (active, next.y2, history.y2);
        history.y1 = select (active, next.y1, history.y1);
        return select (active, y, x);
    }
};

template <typename L>
inline TwoPoleTerms<V> loadTerms (const TwoPoleTerms<L>& t) noexcept
{
    return { load (t.negA2), load (t.a1), load (t.b1), load (t.g), load (t.b0G), load (t.b2G) };
}

template <typename L>
inline TwoPoleHistory<V> loadHistory (const TwoPoleHistory<L>& h) noexcept
{
    return { load (h.x1), load (h.x2), load (h.y1), load (h.y2) };
}

template <typename L>
inline void storeHistory (TwoPoleHistory<L>& h, const TwoPoleHistory<V>& x) noexcept
{
    store (h.x1, x.x1);
    store (h.x2, x.x2);
    store (h.y1, x.y1);
    store (h.y2, x.y2);
}

// The lanes 0, 1 of two histories side by side, and back.
template <typename L>
inline TwoPoleHistory<V> loadHistoryPair (const TwoPoleHistory<L>& low, const TwoPoleHistory<L>& high) noexcept
{
    return { loadLowHalves (low.x1, high.x1), loadLowHalves (low.x2, high.x2),
             loadLowHalves (low.y1, high.y1), loadLowHalves (low.y2, high.y2) };
}

template <typename L>
inline void storeHistoryPair (TwoPoleHistory<L>& low, TwoPoleHistory<L>& high, const TwoPoleHistory<V>& x) noexcept
{
    storeHalves (low.x1, high.x1, x.x1);
    storeHalves (low.x2, high.x2, x.x2);
    storeHalves (low.y1, high.y1, x.y1);
    storeHalves (low.y2, high.y2, x.y2);
}

// Where the lines take their input from: interleaved frames, or one array
// per side. put (n, left, right) stores input frame n at the two pointers.
struct InterleavedInput
{
    const float* frames;

    void put (int n, float* left, float* right) const noexcept
    {
        storePair (left, right, loadPair (frames + 2 * n));
    }
};

struct SeparateInput
{
    const float* left;
    const float* right;

    void put (int n, float* l, float* r) const noexcept
    {
        *l = left[n];
        *r = right[n];
    }
};

// The pre-delays and the combs of both lines for `count` input frames (read
// only here), handing each comb output pair to body (frameIndex, x), except
// that of the first frame, which goes to first (x). All four rings advance
// together; the frames are cut into runs in which no write or read position
// wraps, so the inner loop only steps one index.
template <typename Input, typename Body, typename First>
inline void runLines (float* const buffers[4], const int Length, const int distances[4], int& writeIndex,
                      V feedback, V& feedbackSample, V bias,
                      const Input& input, int count, Body&& body, First&& first) noexcept
{
    int done = 0;
    while (done < count)
    {
        const int w = qDelay::nextWriteIndex (writeIndex, Length);

        int run = count - done;
        if (run > Length - w)
            run = Length - w;

        const float* read[4];
        for (int j = 0; j < 4; ++j)
        {
            const int r = qDelay::readIndex (w, distances[j], Length);
            if (run > Length - r)
                run = Length - r;
            read[j] = buffers[j] + r;
        }

        float* const preL = buffers[0] + w;
        float* const preR = buffers[1] + w;
        float* const combL = buffers[2] + w;
        float* const combR = buffers[3] + w;
        const float* const readPreL = read[0];
        const float* const readPreR = read[1];
        const float* const readCombL = read[2];
        const float* const readCombR = read[3];
        const auto step = [&] (int k) noexcept
        {
            // Write before read: a distance of 0 hands back this very input.
            input.put (done + k, preL + k, preR + k);
            const V x = gatherPair (readPreL + k, readPreR + k);

            // The fed-back term of the previous frame joins the input.
            storePair (combL + k, combR + k, add (x, feedbackSample));
            const V y = gatherPair (readCombL + k, readCombR + k);
            feedbackSample = qComb::feedbackTerm (feedback, y, bias);
            return y;
        };

        int k = 0;
        if (done == 0)
        {
            first (step (0));
            k = 1;
        }
        for (; k < run; ++k)
            body (done + k, step (k));

        writeIndex = w + run - 1;
        done += run;
    }
}

} // namespace

const qFilter2p& qDelaySyncCS::Line::filter (int kind) const noexcept
{
    const qFilter2p* const kinds[3] = { &lowPass, &highPass, &bandPass };
    return *kinds[kind];
}

qFilter2p& qDelaySyncCS::Line::filter (int kind) noexcept
{
    return const_cast<qFilter2p&> (static_cast<const Line&> (*this).filter (kind));
}

qDelaySyncCS::qDelaySyncCS()
{
    // A filter's coefficients start at zero, and a0 = 0 would fill its
    // history with NaN at the first sample. The processor sets frequency and
    // resonance before any frame, but a chain switched on without them must
    // not break the line for good: start from the stored 0 Hz (limited to
    // the bottom of the band) and resonance 0.
    for (Line& line : lines)
        for (int kind = 0; kind < 3; ++kind)
            line.filter (kind).computeCoefficients();
}

qDelaySyncCS::~qDelaySyncCS() = default;

void qDelaySyncCS::setSampleRate (float newRate)
{
    if (! isUsableSampleRate (newRate))
        return;

    qEffect::setSampleRate (newRate);
    timeRates = timechange::Rates::forSampleRate (newRate);
    timeSettlePending = true;
    for (Line& line : lines)
    {
        line.preDelay.setSampleRate (newRate);
        line.comb.setSampleRate (newRate);
        for (int kind = 0; kind < 3; ++kind)
            line.filter (kind).setSampleRate (newRate);

        // Every coefficient depends on the rate: the next frequency or
        // resonance call forms them again even when its control value is
        // the one it had.
        line.frequencyControl.known = false;
        line.resonanceControl.known = false;
    }
    settingsDirty = true;
}

int qDelaySyncCS::lineLengthFor (float rate) noexcept
{
    return qDelay::lengthFor (rate);
}

qDelaySyncCS::LineMemory qDelaySyncCS::makeLineMemory (int length)
{
    LineMemory memory;
    for (qDelay::Ring& ring : memory.rings)
        ring = qDelay::makeRing (length);
    return memory;
}

// The rings are handed over in the order the runs use them: pre-delay left,
// right, comb left, right.
void qDelaySyncCS::adoptLineMemory (LineMemory& memory) noexcept
{
    for (const qDelay::Ring& ring : memory.rings)
        if (ring.samples == nullptr || ring.length != memory.rings[0].length)
            return;

    lines[0].preDelay.swapRing (memory.rings[0]);
    lines[1].preDelay.swapRing (memory.rings[1]);
    lines[0].comb.getDelayLine().swapRing (memory.rings[2]);
    lines[1].comb.getDelayLine().swapRing (memory.rings[3]);

    // The new rings are silent; what the old lines fed back and the filters
    // remember goes with them.
    state = {};
    settingsDirty = true;
    untouched = true;
    timeSettlePending = true;
}

void qDelaySyncCS::reset() noexcept
{
    if (untouched)
        return;

    for (Line& line : lines)
    {
        line.preDelay.clear();
        line.comb.getDelayLine().clear();
    }
    state = {};
    untouched = true;
    timeSettlePending = true;
}

float qDelaySyncCS::delayTimeFor (float v) const
{
    if (! delaySync)
        return v;

    float x = 1.0f / static_cast<float> (syncDivisor (v));
    if (delayDotted)
        x = x * 1.5f;
    else if (delayTriplet)
        x = static_cast<float> (static_cast<double> (x) * 0.6666666666666666);

    // A tempo of 0 gives an infinite time (IEEE division), which the delay
    // line turns into its longest delay.
    const float beatsPerSecond = static_cast<float> (static_cast<double> (tempo) * 0.016666666666666666);
    return (4.0f / beatsPerSecond) * x;
}

namespace
{
    bool sameBits (float a, float b) noexcept
    {
        std::uint32_t x, y;
        std::memcpy (&x, &a, sizeof x);
        std::memcpy (&y, &b, sizeof y);
        return x == y;
    }
}

bool qDelaySyncCS::ControlCache::holds (float v) const noexcept
{
    return known && sameBits (v, value);
}

void qDelaySyncCS::ControlCache::remember (float v) noexcept
{
    value = v;
    known = true;
}

// The order below is the rule the header states: what a setter reads is set
// before it, so one update brings the engine to where the controls put it.
void qDelaySyncCS::update (const EngineControls& c)
{
    // The switches and the tempo the times are made from...
    setSyncAndTempo (c.sync, c.tempo);
    setDotted (c.dotted);
    setTriplet (c.triplet);
    setPingPong (c.pingPong);
    // ...then the delay times, then the pre-delays (in ping-pong the left one
    // is half the left delay time just set).
    setDelayLeft (c.left.delay);
    setDelayRight (c.right.delay);
    setPreDelayLeft (c.left.preDelay);
    setPreDelayRight (c.right.preDelay);
    setFeedbackLeft (c.left.feedback);
    setFeedbackRight (c.right.feedback);
    setFilterOnLeft (c.left.filterOn);
    setFilterOnRight (c.right.filterOn);
    setFilterLPLeft (c.left.lowPass);
    setFilterLPRight (c.right.lowPass);
    setFilterHPLeft (c.left.highPass);
    setFilterHPRight (c.right.highPass);
    setFilterBPLeft (c.left.bandPass);
    setFilterBPRight (c.right.bandPass);
    setFilterFreqLeft (c.left.frequency);
    setFilterFreqRight (c.right.frequency);
    setFilterResLeft (c.left.resonance);
    setFilterResRight (c.right.resonance);
    setPanLeft (c.left.pan);
    setPanRight (c.right.pan);
}

// The run settings hold only the distance a time gives.
void qDelaySyncCS::setTime (qDelay& line, float seconds) noexcept
{
    const int before = line.getDistance();
    line.setDelayTime (seconds);
    if (line.getDistance() != before)
        settingsDirty = true;
}

void qDelaySyncCS::setPreDelayLeft (float v)   { setTime (lines[0].preDelay, pingPong ? 0.5f * lines[0].comb.getDelayTime() : v); }
void qDelaySyncCS::setPreDelayRight (float v)  { setTime (lines[1].preDelay, pingPong ? 0.0f : v); }
void qDelaySyncCS::setDelayLeft (float v)      { setTime (lines[0].comb.getDelayLine(), delayTimeFor (v)); }
void qDelaySyncCS::setDelayRight (float v)     { setTime (lines[1].comb.getDelayLine(), delayTimeFor (v)); }

namespace
{
    // Recursive state never recovers from a NaN or an infinity (nothing
    // clears it), so control values that would put one there are held back.
    float finiteOrZero (float v) noexcept   { return std::isfinite (v) ? v : 0.0f; }

    // |g| above 1 grows without bound until the line holds infinities.
    float limitFeedback (float g) noexcept
    {
        if (std::isnan (g))
            return 0.0f;
        return g > 1.0f ? 1.0f : (g < -1.0f ? -1.0f : g);
    }

    // A control that only ever comes from 0 ... 1 kept to that range, NaN
    // counting as 0. Resonance at or past 1 makes the filters unstable (an
    // infinite one turns their coefficients into NaN; top 1.0 -> 0.95); a pan
    // far outside it overflows a line's share to infinity (a damaged preset).
    float limitToControlRange (float v) noexcept
    {
        if (! (v >= 0.0f))
            return 0.0f;
        return v > 1.0f ? 1.0f : v;
    }
}

void qDelaySyncCS::setFeedbackLeft (float g)   { setFeedback (lines[0], g); }
void qDelaySyncCS::setFeedbackRight (float g)  { setFeedback (lines[1], g); }

void qDelaySyncCS::setFeedback (Line& line, float g) noexcept
{
    g = limitFeedback (g);
    if (! sameBits (g, line.comb.getFeedback()))
    {
        line.comb.setFeedback (g);
        settingsDirty = true;
    }
}

void qDelaySyncCS::setSwitch (bool& field, float v) noexcept
{
    if (field != isOn (v))
    {
        field = isOn (v);
        settingsDirty = true;
    }
}

void qDelaySyncCS::setSyncAndTempo (float v, float bpm)
{
    delaySync = isOn (v);
    tempo = bpm;
}

void qDelaySyncCS::setDotted (float v)     { delayDotted = isOn (v); }
void qDelaySyncCS::setTriplet (float v)    { delayTriplet = isOn (v); }
void qDelaySyncCS::setPingPong (float v)   { pingPong = isOn (v); }

void qDelaySyncCS::setFilterOnLeft (float v)   { setSwitch (lines[0].filterOn, v); }
void qDelaySyncCS::setFilterOnRight (float v)  { setSwitch (lines[1].filterOn, v); }
void qDelaySyncCS::setFilterLPLeft (float v)   { setSwitch (lines[0].kindOn[0], v); }
void qDelaySyncCS::setFilterLPRight (float v)  { setSwitch (lines[1].kindOn[0], v); }
void qDelaySyncCS::setFilterHPLeft (float v)   { setSwitch (lines[0].kindOn[1], v); }
void qDelaySyncCS::setFilterHPRight (float v)  { setSwitch (lines[1].kindOn[1], v); }
void qDelaySyncCS::setFilterBPLeft (float v)   { setSwitch (lines[0].kindOn[2], v); }
void qDelaySyncCS::setFilterBPRight (float v)  { setSwitch (lines[1].kindOn[2], v); }

void qDelaySyncCS::setFilterFreqLeft (float v)   { setFrequency (lines[0], v); }
void qDelaySyncCS::setFilterFreqRight (float v)  { setFrequency (lines[1], v); }
void qDelaySyncCS::setFilterResLeft (float v)    { setResonance (lines[0], v); }
void qDelaySyncCS::setFilterResRight (float v)   { setResonance (lines[1], v); }

// The coefficients are a function of the frequency and resonance controls
// and the sample rate alone, so a call that repeats the control value the
// coefficients were last formed from (at the rate in use) would form the
// same bits again, and is skipped.
void qDelaySyncCS::setFrequency (Line& line, float v) noexcept
{
    v = finiteOrZero (v);
    if (line.frequencyControl.holds (v))
        return;

    // The low-pass runs the other way: it closes as the control rises.
    line.lowPass.setFrequency (noteToFrequency (static_cast<float> (static_cast<double> (1.0f - v) * 127.0)));
    const float upward = noteToFrequency (static_cast<float> (static_cast<double> (v) * 127.0));
    line.highPass.setFrequency (upward);
    line.bandPass.setFrequency (upward);
    line.frequencyControl.remember (v);
    settingsDirty = true;
}

void qDelaySyncCS::setResonance (Line& line, float v) noexcept
{
    v = limitToControlRange (v);
    if (line.resonanceControl.holds (v))
        return;

    const float r = static_cast<float> (static_cast<double> (v) * 0.95);
    for (int kind = 0; kind < 3; ++kind)
        line.filter (kind).setResonance (r);
    line.resonanceControl.remember (v);
    settingsDirty = true;
}

void qDelaySyncCS::setPanLeft (float p)   { setPan (lines[0], p); }
void qDelaySyncCS::setPanRight (float p)  { setPan (lines[1], p); }

void qDelaySyncCS::setPan (Line& line, float p) noexcept
{
    p = limitToControlRange (p);
    if (! sameBits (p, line.pan))
    {
        line.pan = p;
        settingsDirty = true;
    }
}

void qDelaySyncCS::prepare() noexcept
{
    settingsDirty = false;
    Settings& s = settings;

    const Line& left = lines[0];
    const Line& right = lines[1];
    s.distance[0] = left.preDelay.getDistance();
    s.distance[1] = right.preDelay.getDistance();
    s.distance[2] = left.comb.getDelayLine().getDistance();
    s.distance[3] = right.comb.getDelayLine().getDistance();
    s.length = left.preDelay.getLength();
    s.feedback = { { left.comb.getFeedback(), right.comb.getFeedback(), 0.0f, 0.0f } };

    // Left output = (1 - panL) * L + (1 - (1 - panR)) * R, right output =
    // panL * L + (1 - panR) * R, every factor rounded as the pan split forms
    // it: 1 - (1 - panR) is not always panR in single precision.
    const float q = 1.0f - right.pan;
    s.panOwn   = { { 1.0f - left.pan, q, 0.0f, 0.0f } };
    s.panOther = { { left.pan, 1.0f - q, 0.0f, 0.0f } };

    s.stagesInUse = 0;
    s.linesDiffer = false;

    for (int type = 0; type < 3; ++type)
    {
        if (! left.runs (type) && ! right.runs (type))
            continue;

        const int k = s.stagesInUse++;
        s.stageIndex[k] = type;
        s.linesDiffer = s.linesDiffer || left.runs (type) != right.runs (type);

        StageSettings& st = s.single[k];
        st = {};

        for (int lane = 0; lane < 2; ++lane)
        {
            // A lane that does not run this type keeps zero coefficients:
            // its result is discarded, and zeros keep it free of NaN and
            // subnormal arithmetic.
            if (! lines[lane].runs (type))
                continue;

            const TwoPoleTerms<float> t = twoPoleTerms (lines[lane].filter (type).getCoefficients());
            st.terms.negA2.v[lane] = t.negA2;
            st.terms.a1.v[lane] = t.a1;
            st.terms.b1.v[lane] = t.b1;
            st.terms.g.v[lane] = t.g;
            st.terms.b0G.v[lane] = t.b0G;
            st.terms.b2G.v[lane] = t.b2G;
            const std::uint32_t allOnes = 0xffffffffu;
            std::memcpy (&st.active.v[lane], &allOnes, sizeof (float));
        }
    }

    if (s.stagesInUse >= 2)
    {
        auto join = [] (const Lanes& a, const Lanes& b) { return Lanes { { a.v[0], a.v[1], b.v[0], b.v[1] } }; };
        const StageSettings& a = s.single[0];
        const StageSettings& b = s.single[1];
        s.pair = { { join (a.terms.negA2, b.terms.negA2), join (a.terms.a1, b.terms.a1), join (a.terms.b1, b.terms.b1),
                     join (a.terms.g, b.terms.g), join (a.terms.b0G, b.terms.b0G), join (a.terms.b2G, b.terms.b2G) },
                   join (a.active, b.active) };
    }
}

// One frame on its own: the settings and the running state stay in memory
// and are used from there, which for a single frame is cheaper than setting
// up the registers of a run.
template <int Stages, bool Masked>
void qDelaySyncCS::runOneFrame (float* frame) noexcept
{
    const int length = settings.length;
    const int w = qDelay::nextWriteIndex (state.writeIndex, length);
    state.writeIndex = w;

    const V bias = splat (kDenormalBias);
    float* const preL = lines[0].preDelay.ring();
    float* const preR = lines[1].preDelay.ring();
    float* const combL = lines[0].comb.getDelayLine().ring();
    float* const combR = lines[1].comb.getDelayLine().ring();
    const int* const d = settings.distance;

    storePair (preL + w, preR + w, loadPair (frame));
    V x = gatherPair (preL + qDelay::readIndex (w, d[0], length), preR + qDelay::readIndex (w, d[1], length));
    storePair (combL + w, combR + w, add (x, load (state.feedbackSample)));
    x = gatherPair (combL + qDelay::readIndex (w, d[2], length), combR + qDelay::readIndex (w, d[3], length));
    store (state.feedbackSample, qComb::feedbackTerm (load (settings.feedback), x, bias));

    for (int k = 0; k < Stages; ++k)
    {
        const StageSettings& c = settings.single[k];
        TwoPoleHistory<Lanes>& history = state.history[settings.stageIndex[k]];
        Stage st { loadTerms (c.terms), loadHistory (history) };
        x = Masked ? st.step (x, bias, load (c.active)) : st.step (x, bias);
        storeHistory (history, st.history);
    }

    storeFrame (frame, add (mul (x, load (settings.panOwn)), swapPair (mul (x, load (settings.panOther)))));
}

float* qDelaySyncCS::processFrame (float* frame, int)
{
    if (bypassed)
        return frame;

    if (settingsDirty)
        prepare();

    untouched = false;
    if (timeMode != TimeMode::jump && timeChanging())
    {
        runChanging (InterleavedInput { frame }, frame, 1);
        return frame;
    }

    switch (settings.stagesInUse + (settings.linesDiffer ? 4 : 0))
    {
        case 0:      runOneFrame<0, false> (frame); break;
        case 1:      runOneFrame<1, false> (frame); break;
        case 2:      runOneFrame<2, false> (frame); break;
        case 3:      runOneFrame<3, false> (frame); break;
        case 4 + 1:  runOneFrame<1, true> (frame); break;
        case 4 + 2:  runOneFrame<2, true> (frame); break;
        default:     runOneFrame<3, true> (frame); break;
    }
    return frame;
}

// Every filter type in use runs in lanes 0 and 1 (left and right line), one
// type after the other. Used for short runs and for a single type in use.
template <int Stages, bool Masked, typename Lines>
void qDelaySyncCS::runSideBySide (Lines&& runLinesOf, float* frames, int numFrames) noexcept
{
    const V bias = splat (kDenormalBias);

    Stage st[3] {};
    V active[3] {};
    for (int k = 0; k < Stages; ++k)
    {
        const StageSettings& c = settings.single[k];
        const int type = settings.stageIndex[k];
        st[k] = { loadTerms (c.terms), loadHistory (state.history[type]) };
        active[k] = load (c.active);
    }

    const auto body = [&] (int n, V x, V panOwn, V panOther)
    {
        for (int k = 0; k < Stages; ++k)
            x = Masked ? st[k].step (x, bias, active[k]) : st[k].step (x, bias);

        // [(1-panL)*L, q*R] + [(1-q)*R, panL*L]
        storeFrame (frames + 2 * n, add (mul (x, panOwn), swapPair (mul (x, panOther))));
    };

    runLinesOf (numFrames, body, [&] (V x, V panOwn, V panOther) { body (0, x, panOwn, panOther); });

    for (int k = 0; k < Stages; ++k)
        storeHistory (state.history[settings.stageIndex[k]], st[k].history);
}

// Two or three filter types in use. The first two share one register, the
// second one a frame behind the first: while lanes 0, 1 filter frame n,
// lanes 2, 3 filter frame n - 1 with what lanes 0, 1 gave for it one step
// earlier. A third type runs on its own in lanes 0, 1, also on frame n - 1.
// Both lines and two filter types then cost one set of vector operations,
// and the recursions of all three types overlap. Every lane still performs
// exactly the operations of its filter, so the samples are unchanged.
template <int Stages, bool Masked, typename Lines>
void qDelaySyncCS::runPipelined (Lines&& runLinesOf, float* frames, int numFrames) noexcept
{
    static_assert (Stages == 2 || Stages == 3, "pairs only");

    const V bias = splat (kDenormalBias);

    const int firstType = settings.stageIndex[0], secondType = settings.stageIndex[1];
    const int thirdType = settings.stageIndex[Stages - 1];
    const StageSettings& p = settings.pair;
    Stage pair { loadTerms (p.terms), loadHistoryPair (state.history[firstType], state.history[secondType]) };
    const V pairActive = load (p.active);

    Stage third {};
    V thirdActive {};
    if (Stages == 3)
    {
        const StageSettings& c = settings.single[2];
        third = { loadTerms (c.terms), loadHistory (state.history[thirdType]) };
        thirdActive = load (c.active);
    }

    // Lane halves for filling and draining the pipeline.
    const V lowLanes = halfMask (true), highLanes = halfMask (false);

    // The pan shares of the frame the pipeline finishes next.
    V ownBefore {}, otherBefore {};

    auto finish = [&] (int n, V pairOut)
    {
        V y = highHalf (pairOut);
        if (Stages == 3)
            y = Masked ? third.step (y, bias, thirdActive) : third.step (y, bias);
        storeFrame (frames + 2 * n, add (mul (y, ownBefore), swapPair (mul (y, otherBefore))));
    };

    V pairOut {};

    // Fill: frame 0 goes through the first type only; from then on each
    // step finishes the frame before.
    runLinesOf (numFrames,
                [&] (int n, V x, V panOwn, V panOther)
                {
                    pairOut = Masked ? pair.step (joinLow (x, pairOut), bias, pairActive)
                                     : pair.step (joinLow (x, pairOut), bias);
                    finish (n - 1, pairOut);
                    ownBefore = panOwn;
                    otherBefore = panOther;
                },
                [&] (V x, V panOwn, V panOther)
                {
                    pairOut = pair.step (x, bias, bitAnd (pairActive, lowLanes));
                    ownBefore = panOwn;
                    otherBefore = panOther;
                });

    // Drain: the last frame through the second (and third) type.
    pairOut = pair.step (joinLow (pairOut, pairOut), bias, bitAnd (pairActive, highLanes));
    finish (numFrames - 1, pairOut);

    storeHistoryPair (state.history[firstType], state.history[secondType], pair.history);
    if (Stages == 3)
        storeHistory (state.history[thirdType], third.history);
}

template <typename Lines>
void qDelaySyncCS::runFilters (Lines&& lines, float* frames, int numFrames) noexcept
{
    // Filling and draining the pipeline costs about two frames, so very
    // short runs go side by side.
    const bool pipelined = settings.stagesInUse >= 2 && numFrames >= 4;
    const int variant = settings.stagesInUse + (settings.linesDiffer ? 4 : 0) + (pipelined ? 8 : 0);

    switch (variant)
    {
        case 0:      runSideBySide<0, false> (lines, frames, numFrames); break;
        case 1:      runSideBySide<1, false> (lines, frames, numFrames); break;
        case 2:      runSideBySide<2, false> (lines, frames, numFrames); break;
        case 3:      runSideBySide<3, false> (lines, frames, numFrames); break;
        case 4 + 1:  runSideBySide<1, true> (lines, frames, numFrames); break;
        case 4 + 2:  runSideBySide<2, true> (lines, frames, numFrames); break;
        case 4 + 3:  runSideBySide<3, true> (lines, frames, numFrames); break;
        case 8 + 2:  runPipelined<2, false> (lines, frames, numFrames); break;
        case 8 + 3:  runPipelined<3, false> (lines, frames, numFrames); break;
        case 12 + 2: runPipelined<2, true> (lines, frames, numFrames); break;
        case 12 + 3: runPipelined<3, true> (lines, frames, numFrames); break;
        default:     break;
    }
}

template <typename Input>
void qDelaySyncCS::run (const Input& input, float* frames, int numFrames) noexcept
{
    if (settingsDirty)
        prepare();

    untouched = false;
    if (timeMode != TimeMode::jump && timeChanging())
    {
        if (numFrames == 1)
            runChanging (input, frames, numFrames);
        else if (timeMode == TimeMode::glide)
            runFilters ([&] (int count, auto&& body, auto&& first) { runGlidingLines (input, count, body, first); }, frames, numFrames);
        else
            runFilters ([&] (int count, auto&& body, auto&& first) { runFadingLines (input, count, body, first); }, frames, numFrames);
        return;
    }

    // The whole-sample read: distances, feedback and pan shares as set.
    runFilters ([&] (int count, auto&& body, auto&& first)
                {
                    float* const buffers[4] = { lines[0].preDelay.ring(), lines[1].preDelay.ring(),
                                                lines[0].comb.getDelayLine().ring(), lines[1].comb.getDelayLine().ring() };
                    const V bias = splat (kDenormalBias);
                    const V panOwn = load (settings.panOwn), panOther = load (settings.panOther);
                    V feedbackSample = load (state.feedbackSample);
                    runLines (buffers, settings.length, settings.distance, state.writeIndex, load (settings.feedback), feedbackSample,
                              bias, input, count,
                              [&] (int n, V x) { body (n, x, panOwn, panOther); },
                              [&] (V x) { first (x, panOwn, panOther); });
                    store (state.feedbackSample, feedbackSample);
                },
                frames, numFrames);
}

float* qDelaySyncCS::processFrames (float* frames, int numFrames)
{
    if (bypassed || numFrames <= 0)
        return frames;

    // A single frame costs less without the set-up of a run.
    if (numFrames == 1)
        return qDelaySyncCS::processFrame (frames, 2);

    run (InterleavedInput { frames }, frames, numFrames);
    return frames;
}

float* qDelaySyncCS::processFrames (const float* left, const float* right, float* frames, int numFrames)
{
    if (numFrames <= 0)
        return frames;

    if (bypassed || numFrames == 1)
    {
        for (int i = 0; i < numFrames; ++i)
        {
            frames[2 * i] = left[i];
            frames[2 * i + 1] = right[i];
        }
        return processFrames (frames, numFrames);
    }

    run (SeparateInput { left, right }, frames, numFrames);
    return frames;
}

//==============================================================================
// Fade and glide (dsp/TimeChange.h): while a read position or a gain moves,
// the lines run frame by frame with the readers and the followed gains, the
// filters side by side as in runSideBySide; the running state is the same
// one the whole-sample runs carry on with.

void qDelaySyncCS::setTimeMode (TimeMode mode) noexcept
{
    if (mode != TimeMode::fade && mode != TimeMode::glide)
        mode = TimeMode::jump;

    if (mode != timeMode)
    {
        timeMode = mode;
        timeSettlePending = true;
    }
}

void qDelaySyncCS::gainTargets (float (&t)[6]) const noexcept
{
    const Settings& s = settings;
    t[0] = s.feedback.v[0];
    t[1] = s.feedback.v[1];
    t[2] = s.panOwn.v[0];
    t[3] = s.panOwn.v[1];
    t[4] = s.panOther.v[0];
    t[5] = s.panOther.v[1];
}

bool qDelaySyncCS::timeChanging() noexcept
{
    float targets[6];
    gainTargets (targets);

    if (timeSettlePending)
    {
        timeSettlePending = false;
        for (int j = 0; j < 4; ++j)
            readers[j].settle (settings.distance[j]);
        gains.settle (targets);
        return false;
    }

    for (int j = 0; j < 4; ++j)
        if (! readers[j].isSettledAt (settings.distance[j]))
            return true;

    return ! gains.isSettledAt (targets);
}

template <typename Input>
void qDelaySyncCS::runChanging (const Input& input, float* frames, int numFrames) noexcept
{
    switch (settings.stagesInUse + (settings.linesDiffer ? 4 : 0))
    {
        case 0:      runChangingFrames<0, false> (input, frames, numFrames); break;
        case 1:      runChangingFrames<1, false> (input, frames, numFrames); break;
        case 2:      runChangingFrames<2, false> (input, frames, numFrames); break;
        case 3:      runChangingFrames<3, false> (input, frames, numFrames); break;
        case 4 + 1:  runChangingFrames<1, true> (input, frames, numFrames); break;
        case 4 + 2:  runChangingFrames<2, true> (input, frames, numFrames); break;
        default:     runChangingFrames<3, true> (input, frames, numFrames); break;
    }
}

template <int Stages, bool Masked, typename Input>
void qDelaySyncCS::runChangingFrames (const Input& input, float* frames, int numFrames) noexcept
{
    const V bias = splat (kDenormalBias);
    V feedbackSample = load (state.feedbackSample);

    Stage st[3] {};
    V active[3] {};
    for (int k = 0; k < Stages; ++k)
    {
        const StageSettings& c = settings.single[k];
        st[k] = { loadTerms (c.terms), loadHistory (state.history[settings.stageIndex[k]]) };
        active[k] = load (c.active);
    }

    float* const rings[4] = { lines[0].preDelay.ring(), lines[1].preDelay.ring(),
                              lines[0].comb.getDelayLine().ring(), lines[1].comb.getDelayLine().ring() };
    const int length = settings.length;
    const int* const target = settings.distance;
    const bool glide = timeMode == TimeMode::glide;
    const timechange::Rates& rates = timeRates;

    float gainTarget[6];
    gainTargets (gainTarget);
    const bool gainsMove = ! gains.isSettledAt (gainTarget);

    const auto read = [&] (int j, int w) noexcept
    {
        return glide ? readers[j].readGlide (rings[j], w, length, target[j], rates)
                     : readers[j].readFade (rings[j], w, length, target[j], rates);
    };

    int w = state.writeIndex;
    for (int n = 0; n < numFrames; ++n)
    {
        w = qDelay::nextWriteIndex (w, length);
        if (gainsMove)
            gains.step (gainTarget, rates.gainCoefficient);
        const float* const g = gains.value;

        // Write before read, as in the whole-sample runs.
        input.put (n, rings[0] + w, rings[1] + w);
        // Lanes gathered from single floats: a four-float store read back
        // as one vector would stall the load.
        const float preL = read (0, w), preR = read (1, w);
        const V fed = add (gatherPair (&preL, &preR), feedbackSample);
        storePair (rings[2] + w, rings[3] + w, fed);

        const float combL = read (2, w), combR = read (3, w);
        V x = gatherPair (&combL, &combR);
        feedbackSample = qComb::feedbackTerm (gatherPair (g, g + 1), x, bias);

        for (int k = 0; k < Stages; ++k)
            x = Masked ? st[k].step (x, bias, active[k]) : st[k].step (x, bias);

        storeFrame (frames + 2 * n, add (mul (x, gatherPair (g + 2, g + 3)), swapPair (mul (x, gatherPair (g + 4, g + 5)))));
    }

    state.writeIndex = w;
    store (state.feedbackSample, feedbackSample);
    for (int k = 0; k < Stages; ++k)
        storeHistory (state.history[settings.stageIndex[k]], st[k].history);
}

//==============================================================================
// Runs of two or more frames while a change is under way. They produce the
// samples and leave the readers, the gains and the running state exactly
// where runChangingFrames does, frame by frame; the per-frame choices that
// cannot change within a stretch of frames are made once for the stretch.

namespace
{
// The followed gains of both lines in lanes 0 and 1: feedback and the two
// pan shares (GainFollower's one-pole stage, lane by lane).
struct FollowedGains
{
    V feedback, own, other;
    V feedbackTarget, ownTarget, otherTarget;

    FollowedGains (const float* value, const float* target) noexcept
        : feedback (gatherPair (value, value + 1)), own (gatherPair (value + 2, value + 3)),
          other (gatherPair (value + 4, value + 5)),
          feedbackTarget (gatherPair (target, target + 1)), ownTarget (gatherPair (target + 2, target + 3)),
          otherTarget (gatherPair (target + 4, target + 5))
    {
    }

    static V follow (V value, V target, V coefficient) noexcept
    {
        const V d = sub (target, value);
        const V lands = bitAnd (lessEqual (d, splat (1.0e-6f)), lessEqual (splat (-1.0e-6f), d));
        return select (lands, target, add (value, mul (coefficient, d)));
    }

    void step (V coefficient) noexcept
    {
        feedback = follow (feedback, feedbackTarget, coefficient);
        own = follow (own, ownTarget, coefficient);
        other = follow (other, otherTarget, coefficient);
    }

    void storeTo (float* value) const noexcept
    {
        storePair (value, value + 1, feedback);
        storePair (value + 2, value + 3, own);
        storePair (value + 4, value + 5, other);
    }
};

// All bits set in lane 0 where `left`, in lane 1 where `right`.
inline V pairMask (bool left, bool right) noexcept
{
    const float lanes[2] = { left ? 1.0f : 0.0f, right ? 1.0f : 0.0f };
    return equal (gatherPair (&lanes[0], &lanes[1]), splat (1.0f));
}

// The fade's read: (1 - g) * older + g * newer in the lanes of `fading`,
// the plain newer read in the others.
inline V fadeRead (V newer, V older, V g, V fading, V one) noexcept
{
    return select (fading, add (mul (sub (one, g), older), mul (g, newer)), newer);
}
}

template <typename Input, typename Body, typename First>
void qDelaySyncCS::runFadingLines (const Input& input, int count, Body&& body, First&& first) noexcept
{
    const timechange::Rates& rates = timeRates;
    const int length = settings.length;
    const int* const target = settings.distance;
    float* const rings[4] = { lines[0].preDelay.ring(), lines[1].preDelay.ring(),
                              lines[0].comb.getDelayLine().ring(), lines[1].comb.getDelayLine().ring() };

    RingReader::Head head[4];
    for (int j = 0; j < 4; ++j)
        head[j] = readers[j].head();

    float gainTarget[6];
    gainTargets (gainTarget);
    const bool gainsMove = ! gains.isSettledAt (gainTarget);
    FollowedGains g (gains.value, gainTarget);
    const V coefficient = splat (rates.gainCoefficient);

    const V bias = splat (kDenormalBias), one = splat (1.0f);
    V feedbackSample = load (state.feedbackSample);

    // The weights of the new reads over a stretch, one row per ring; a
    // stretch ends where a fade does, or after kChunk frames.
    constexpr int kChunk = 64;
    alignas (16) float weight[4][kChunk];
    const int fadeLength = rates.fadeLength;
    const V step = splat (rates.fadeStep);

    int w = state.writeIndex;
    int n = 0;
    while (n < count)
    {
        // A reader off its distance starts a fade: at once, or where the one
        // it was in ends.
        int stretch = count - n < kChunk ? count - n : kChunk;
        for (int j = 0; j < 4; ++j)
        {
            RingReader::Head& h = head[j];
            if (! h.moving && h.at != target[j])
            {
                h.from = h.at;
                h.at = target[j];
                h.fadeDone = 0;
                h.moving = true;
            }
            if (h.moving)
            {
                const int left = fadeLength - h.fadeDone;
                stretch = left < 1 ? 1 : (left < stretch ? left : stretch);
            }
        }

        // fadeWeight for frames fadeDone + 1 ... fadeDone + stretch, four at a time.
        for (int j = 0; j < 4; ++j)
        {
            if (! head[j].moving)
                continue;

            const int firstDone = head[j].fadeDone + 1;
            alignas (16) std::int32_t done[4];
            for (int k = 0; k < stretch; k += 4)
            {
                for (int i = 0; i < 4; ++i)
                    done[i] = firstDone + k + i;
                const V t = mul (fromInts (done), step);
                const V rise = mul (mul (t, t), t);
                storeFour (weight[j] + k, mul (rise, add (mul (t, sub (mul (t, splat (6.0f)), splat (15.0f))), splat (10.0f))));
            }
            // At the fade's length the weight is exactly 1.
            for (int k = fadeLength - firstDone < 0 ? 0 : fadeLength - firstDone; k < stretch; ++k)
                weight[j][k] = 1.0f;
        }

        const bool preFades = head[0].moving || head[1].moving;
        const bool combFades = head[2].moving || head[3].moving;
        const V preFading = pairMask (head[0].moving, head[1].moving);
        const V combFading = pairMask (head[2].moving, head[3].moving);

        // A ring that is not fading takes its partner's weights: its lane
        // keeps the plain read.
        const float* rowOf[4];
        int newerAt[4], olderAt[4];
        for (int j = 0; j < 4; ++j)
        {
            rowOf[j] = weight[head[j].moving ? j : (j ^ 1)];
            newerAt[j] = head[j].at;
            olderAt[j] = head[j].moving ? head[j].from : head[j].at;
        }

        // The frames of the stretch, in runs in which no position wraps.
        int s = 0;
        while (s < stretch)
        {
            const int wNext = qDelay::nextWriteIndex (w, length);
            int run = stretch - s;
            if (run > length - wNext)
                run = length - wNext;

            const float* newer[4];
            const float* older[4];
            for (int j = 0; j < 4; ++j)
            {
                const int rn = qDelay::readIndex (wNext, newerAt[j], length);
                const int ro = qDelay::readIndex (wNext, olderAt[j], length);
                if (run > length - rn)
                    run = length - rn;
                if (run > length - ro)
                    run = length - ro;
                newer[j] = rings[j] + rn;
                older[j] = rings[j] + ro;
            }

            float* const preL = rings[0] + wNext;
            float* const preR = rings[1] + wNext;
            float* const combL = rings[2] + wNext;
            float* const combR = rings[3] + wNext;
            const float* const newPreL = newer[0];
            const float* const newPreR = newer[1];
            const float* const newCombL = newer[2];
            const float* const newCombR = newer[3];
            const float* const oldPreL = older[0];
            const float* const oldPreR = older[1];
            const float* const oldCombL = older[2];
            const float* const oldCombR = older[3];
            const float* const g0 = rowOf[0] + s;
            const float* const g1 = rowOf[1] + s;
            const float* const g2 = rowOf[2] + s;
            const float* const g3 = rowOf[3] + s;
            const int frame = n + s;

            const auto stepFrame = [&] (int k) noexcept
            {
                if (gainsMove)
                    g.step (coefficient);

                // Write before read, as in the whole-sample runs. The fences
                // keep every read of a ring after the write before it: GCC 12
                // at -O3 moved a read at distance 0 above the write in the
                // portable lanes' build (found by comparing it with the frame
                // by frame reads); they emit no instruction.
                input.put (frame + k, preL + k, preR + k);
                std::atomic_signal_fence (std::memory_order_seq_cst);
                V x = gatherPair (newPreL + k, newPreR + k);
                if (preFades)
                    x = fadeRead (x, gatherPair (oldPreL + k, oldPreR + k), gatherPair (g0 + k, g1 + k), preFading, one);

                storePair (combL + k, combR + k, add (x, feedbackSample));
                std::atomic_signal_fence (std::memory_order_seq_cst);
                V y = gatherPair (newCombL + k, newCombR + k);
                if (combFades)
                    y = fadeRead (y, gatherPair (oldCombL + k, oldCombR + k), gatherPair (g2 + k, g3 + k), combFading, one);

                feedbackSample = qComb::feedbackTerm (g.feedback, y, bias);
                return y;
            };

            int k = 0;
            if (frame == 0)
            {
                const V y = stepFrame (0);
                first (y, g.own, g.other);
                k = 1;
            }
            for (; k < run; ++k)
            {
                const V y = stepFrame (k);
                body (frame + k, y, g.own, g.other);
            }

            w = wNext + run - 1;
            s += run;
        }

        for (RingReader::Head& h : head)
        {
            if (! h.moving)
                continue;
            h.fadeDone += stretch;
            if (h.fadeDone >= fadeLength)
                h.moving = false;
        }
        n += stretch;
    }

    for (int j = 0; j < 4; ++j)
        readers[j].setHead (head[j]);
    g.storeTo (gains.value);
    state.writeIndex = w;
    store (state.feedbackSample, feedbackSample);
}

template <typename Input, typename Body, typename First>
void qDelaySyncCS::runGlidingLines (const Input& input, int count, Body&& body, First&& first) noexcept
{
    const timechange::Rates& rates = timeRates;
    const int length = settings.length;
    const int last = length - 1;
    const int* const target = settings.distance;
    float* const rings[4] = { lines[0].preDelay.ring(), lines[1].preDelay.ring(),
                              lines[0].comb.getDelayLine().ring(), lines[1].comb.getDelayLine().ring() };

    // A pair of readers both settled on their distances reads them whole
    // for the run. In a pair that glides both heads take the glide's steps:
    // a head settled on its distance stands at it with its first stage, so
    // each step lands it there again and reads the whole sample, as the
    // settled read does.
    const bool preGlides = ! (readers[0].isSettledAt (target[0]) && readers[1].isSettledAt (target[1]));
    const bool combGlides = ! (readers[2].isSettledAt (target[2]) && readers[3].isSettledAt (target[3]));

    RingReader::Head head[4];
    double position[4], approach[4], goal[4];
    bool landed[4] = {};
    for (int j = 0; j < 4; ++j)
    {
        head[j] = readers[j].head();
        if (! head[j].moving)
            head[j].position = head[j].approach = static_cast<double> (head[j].at);
        position[j] = head[j].position;
        approach[j] = head[j].approach;
        goal[j] = static_cast<double> (target[j]);
    }

    float gainTarget[6];
    gainTargets (gainTarget);
    const bool gainsMove = ! gains.isSettledAt (gainTarget);
    FollowedGains g (gains.value, gainTarget);
    const V coefficient = splat (rates.gainCoefficient);

    const V bias = splat (kDenormalBias);
    V feedbackSample = load (state.feedbackSample);

    const double glideCoefficient = rates.glideCoefficient;
    const double maxSpeed = rates.glideMaxSpeed;

    // One step of head j (RingReader::readGlide): where it reads now, as a
    // whole distance d and a fraction f.
    const auto move = [&] (int j, int& d, float& f) noexcept
    {
        approach[j] += glideCoefficient * (goal[j] - approach[j]);

        double speed = glideCoefficient * (approach[j] - position[j]);
        if (speed > maxSpeed)
            speed = maxSpeed;
        else if (speed < -maxSpeed)
            speed = -maxSpeed;
        position[j] += speed;

        landed[j] = std::fabs (goal[j] - position[j]) < 1.0e-3 && std::fabs (goal[j] - approach[j]) < 1.0e-3;
        if (landed[j])
            position[j] = approach[j] = goal[j];

        if (position[j] < 0.0)
            position[j] = 0.0;
        d = static_cast<int> (position[j]);
        f = static_cast<float> (position[j] - d);
    };

    // Both heads of a pair moved and read (timechange::interpolatedAt, lane
    // by lane; a whole distance reads the sample there).
    const auto glidePair = [&] (int j, int w) noexcept
    {
        int d[2];
        float f[2];
        move (j, d[0], f[0]);
        move (j + 1, d[1], f[1]);

        int at[2][4];
        for (int i = 0; i < 2; ++i)
        {
            const int e = d[i];
            at[i][0] = qDelay::readIndex (w, e > 0 ? e - 1 : e, length);
            at[i][1] = qDelay::readIndex (w, e, length);
            at[i][2] = qDelay::readIndex (w, e + 1 < last ? e + 1 : last, length);
            at[i][3] = qDelay::readIndex (w, e + 2 < last ? e + 2 : last, length);
        }

        const float* const a = rings[j];
        const float* const b = rings[j + 1];
        const V xm1 = gatherPair (a + at[0][0], b + at[1][0]);
        const V x0 = gatherPair (a + at[0][1], b + at[1][1]);
        const V x1 = gatherPair (a + at[0][2], b + at[1][2]);
        const V x2 = gatherPair (a + at[0][3], b + at[1][3]);
        const V fraction = gatherPair (&f[0], &f[1]);

        const V half = splat (0.5f);
        const V c1 = mul (half, sub (x1, xm1));
        const V c2 = sub (add (sub (xm1, mul (splat (2.5f), x0)), mul (splat (2.0f), x1)), mul (half, x2));
        const V c3 = add (mul (half, sub (x2, xm1)), mul (splat (1.5f), sub (x0, x1)));
        const V y = add (mul (add (mul (add (mul (c3, fraction), c2), fraction), c1), fraction), x0);
        return select (equal (fraction, zero()), x0, y);
    };

    int w = state.writeIndex;
    for (int n = 0; n < count; ++n)
    {
        w = qDelay::nextWriteIndex (w, length);
        if (gainsMove)
            g.step (coefficient);

        // Write before read, as in the whole-sample runs (the fences: see
        // runFadingLines).
        input.put (n, rings[0] + w, rings[1] + w);
        std::atomic_signal_fence (std::memory_order_seq_cst);
        const V x = preGlides ? glidePair (0, w)
                              : gatherPair (rings[0] + qDelay::readIndex (w, target[0], length),
                                            rings[1] + qDelay::readIndex (w, target[1], length));
        storePair (rings[2] + w, rings[3] + w, add (x, feedbackSample));
        std::atomic_signal_fence (std::memory_order_seq_cst);

        const V y = combGlides ? glidePair (2, w)
                               : gatherPair (rings[2] + qDelay::readIndex (w, target[2], length),
                                             rings[3] + qDelay::readIndex (w, target[3], length));
        feedbackSample = qComb::feedbackTerm (g.feedback, y, bias);

        if (n == 0)
            first (y, g.own, g.other);
        else
            body (n, y, g.own, g.other);
    }

    for (int j = 0; j < 4; ++j)
    {
        if ((j < 2 ? preGlides : combGlides) == false)
            continue;

        RingReader::Head& h = head[j];
        h.position = position[j];
        h.approach = approach[j];
        h.moving = ! landed[j];
        if (landed[j])
            h.at = target[j];
        readers[j].setHead (h);
    }
    g.storeTo (gains.value);
    state.writeIndex = w;
    store (state.feedbackSample, feedbackSample);
}
