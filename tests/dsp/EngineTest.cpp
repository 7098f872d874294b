// qDelaySyncCS: delay times free and synced, ping-pong, pan, filter chain
// switching, bypass, sample rate, the consequences of the setter order, and
// how it copes with control values outside their range.

#include "dsp/EngineMath.h"
#include "dsp/qDelaySyncCS.h"
#include "tests/dsp/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();

    // The engine's controls as the processor passes them; the defaults are
    // a free half-second delay without feedback, filters off.
    using Controls = EngineControls;

    // Two updates, as two blocks would give (one is enough: the update sets
    // what its setters read first).
    void settle (qDelaySyncCS& e, const Controls& c)
    {
        e.update (c);
        e.update (c);
    }

    struct Frame { float left, right; };

    Frame run (qDelaySyncCS& e, float left, float right)
    {
        float frame[2] = { left, right };
        EXPECT_EQ (e.processFrame (frame, 2), frame);
        return { frame[0], frame[1] };
    }

    // Output frames for an impulse on the chosen inputs at frame 0.
    std::vector<Frame> impulseResponse (qDelaySyncCS& e, int frames, float left = 1.0f, float right = 1.0f)
    {
        std::vector<float> data (2 * static_cast<size_t> (frames), 0.0f);
        data[0] = left;
        data[1] = right;
        e.processFrames (data.data(), frames);
        std::vector<Frame> out;
        for (int i = 0; i < frames; ++i)
            out.push_back ({ data[2 * static_cast<size_t> (i)], data[2 * static_cast<size_t> (i) + 1] });
        return out;
    }

    // Frames at which a side carries more than `threshold`.
    std::vector<int> peaks (const std::vector<Frame>& out, bool left, float threshold = 0.1f)
    {
        std::vector<int> at;
        for (size_t i = 0; i < out.size(); ++i)
            if (std::abs (left ? out[i].left : out[i].right) > threshold)
                at.push_back (static_cast<int> (i));
        return at;
    }
}

TEST (EngineDelay, FreeTimeFirstRepeatAndFeedbackRepeats)
{
    qDelaySyncCS e;
    Controls c;
    c.left.delay = 0.25f;
    c.right.delay = 0.1f;
    c.left.feedback = c.right.feedback = 0.5f;
    settle (e, c);

    const auto out = impulseResponse (e, 30000);
    EXPECT_EQ (peaks (out, true), (std::vector<int> { 11025, 22051 }));
    EXPECT_EQ (peaks (out, false), (std::vector<int> { 4410, 8821, 13232, 17643 }));
    EXPECT_NEAR (out[22051].left, 0.5f, 1e-6f);
    EXPECT_NEAR (out[13232].right, 0.25f, 1e-6f);
}

TEST (EngineDelay, SyncDivisorSplitsTheControlIntoSixthsAndTheTop)
{
    struct Case { float v; int n; };
    const Case cases[] = {
        { 0.0f, 64 }, { 0.1f, 64 }, { 0.17f, 32 }, { 0.4f, 16 }, { 0.5f, 8 }, { 0.7f, 4 },
        { 0.85f, 2 }, { 0.99f, 2 }, { 0.99999994f, 2 }, { 1.0f, 1 },
        { 1.5f, 1 }, { -0.5f, 1 }, { kNaN, 1 }, { kInf, 1 }, { -kInf, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ (syncDivisor (c.v), c.n) << c.v;
}

namespace
{
    struct SyncCase { float tempo; float v; float dotted; float triplet; double seconds; };
    class SyncedTime : public ::testing::TestWithParam<SyncCase> {};
}

TEST_P (SyncedTime, IsTheNoteValueOfAFourBeatBar)
{
    const SyncCase s = GetParam();
    qDelaySyncCS e;
    Controls c;
    c.sync = 1.0f;
    c.tempo = s.tempo;
    c.dotted = s.dotted;
    c.triplet = s.triplet;
    c.left.delay = c.right.delay = s.v;
    settle (e, c);
    EXPECT_NEAR (e.getDelayTimeLeft(), s.seconds, s.seconds * 1e-6);
    EXPECT_EQ (e.getDelayTimeRight(), e.getDelayTimeLeft());
}

INSTANTIATE_TEST_SUITE_P (Table, SyncedTime, ::testing::Values (
    SyncCase { 120.0f, 0.0f, 0, 0, 0.03125 },
    SyncCase { 120.0f, 0.2f, 0, 0, 0.0625 },
    SyncCase { 120.0f, 0.4f, 0, 0, 0.125 },
    SyncCase { 120.0f, 0.55f, 0, 0, 0.25 },
    SyncCase { 120.0f, 0.7f, 0, 0, 0.5 },
    SyncCase { 120.0f, 0.99f, 0, 0, 1.0 },
    SyncCase { 120.0f, 1.0f, 0, 0, 2.0 },
    SyncCase { 120.0f, 0.0f, 1, 0, 0.046875 },
    SyncCase { 120.0f, 0.7f, 1, 0, 0.75 },
    SyncCase { 120.0f, 1.0f, 1, 0, 3.0 },
    SyncCase { 120.0f, 0.0f, 0, 1, 1.0 / 48 },
    SyncCase { 120.0f, 0.7f, 0, 1, 1.0 / 3 },
    SyncCase { 120.0f, 1.0f, 0, 1, 4.0 / 3 },
    SyncCase { 120.0f, 0.7f, 1, 1, 0.75 },            // dotted wins
    SyncCase { 120.0f, 0.7f, 0.99f, 0, 0.5 },         // 0.99 is not on
    SyncCase { 90.0f, 0.55f, 0, 0, 240.0 / (90.0 * 8) },
    SyncCase { 60.0f, 1.0f, 1, 0, 6.0 }));

TEST (EngineDelay, TimesBeyondTheBufferAndTempoZeroUseTheLongestDelay)
{
    for (float tempo : { 60.0f, 0.0f })
    {
        qDelaySyncCS e;
        Controls c;
        c.sync = 1.0f;
        c.tempo = tempo;
        c.dotted = 1.0f;
        c.left.delay = c.right.delay = 1.0f;
        settle (e, c);
        const auto out = impulseResponse (e, qDelay::kLength + 5);
        EXPECT_EQ (peaks (out, true), std::vector<int> { qDelay::kMaxDistance }) << tempo;
        EXPECT_EQ (peaks (out, false), std::vector<int> { qDelay::kMaxDistance }) << tempo;
    }
}

TEST (EnginePingPong, LeftPreDelayIsHalfTheLeftDelayAndRightHasNone)
{
    qDelaySyncCS e;
    Controls c;
    c.pingPong = 1.0f;
    c.left.delay = 0.4f;
    c.right.delay = 0.3f;
    c.left.preDelay = 0.9f;
    c.right.preDelay = 0.7f;
    settle (e, c);
    EXPECT_FLOAT_EQ (e.getPreDelayTimeLeft(), 0.2f);
    EXPECT_EQ (e.getPreDelayTimeRight(), 0.0f);
}

TEST (EnginePingPong, RepeatsAlternateBetweenTheSides)
{
    qDelaySyncCS e;
    e.setSampleRate (1000.0f);
    Controls c;
    c.pingPong = 1.0f;
    c.left.delay = c.right.delay = 0.1f;          // T = 100 samples
    c.left.feedback = c.right.feedback = 0.5f;
    settle (e, c);

    const auto out = impulseResponse (e, 400);
    EXPECT_EQ (peaks (out, false), (std::vector<int> { 100, 201, 302 }));   // T, 2T, 3T (+1 per repeat)
    EXPECT_EQ (peaks (out, true), (std::vector<int> { 150, 251, 352 }));    // 1.5T, 2.5T, 3.5T
}

namespace
{
    struct PanCase { float panLeft, panRight; Frame fromLeft, fromRight; };
    class PanMatrix : public ::testing::TestWithParam<PanCase> {};
}

TEST_P (PanMatrix, MixesEachLineIntoBothOutputs)
{
    const PanCase p = GetParam();
    qDelaySyncCS e;
    Controls c;
    c.left.delay = c.right.delay = 0.0f;           // lines pass straight through
    c.left.pan = p.panLeft;
    c.right.pan = p.panRight;
    settle (e, c);

    const Frame l = run (e, 1.0f, 0.0f);
    EXPECT_NEAR (l.left, p.fromLeft.left, 1e-6f);
    EXPECT_NEAR (l.right, p.fromLeft.right, 1e-6f);
    const Frame r = run (e, 0.0f, 1.0f);
    EXPECT_NEAR (r.left, p.fromRight.left, 1e-6f);
    EXPECT_NEAR (r.right, p.fromRight.right, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P (Table, PanMatrix, ::testing::Values (
    PanCase { 0.0f, 0.0f, { 1.0f, 0.0f }, { 0.0f, 1.0f } },        // straight
    PanCase { 1.0f, 1.0f, { 0.0f, 1.0f }, { 1.0f, 0.0f } },        // swapped
    PanCase { 0.5f, 0.5f, { 0.5f, 0.5f }, { 0.5f, 0.5f } },        // both centred
    PanCase { 0.25f, 0.0f, { 0.75f, 0.25f }, { 0.0f, 1.0f } },
    PanCase { 0.0f, 0.8f, { 1.0f, 0.0f }, { 0.8f, 0.2f } }));

TEST (EngineFilters, ChainNeedsBothItsSwitchAndAType)
{
    // Reference: no filtering at all.
    auto render = [] (const Controls& c)
    {
        qDelaySyncCS e;
        settle (e, c);
        std::vector<float> data (2000);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<float> (std::sin (0.05 * static_cast<double> (i)));
        e.processFrames (data.data(), 1000);
        return data;
    };

    Controls plain;
    plain.left.delay = plain.right.delay = 0.001f;
    plain.left.frequency = plain.right.frequency = 0.7f;
    const auto unfiltered = render (plain);

    Controls chainOnly = plain;
    chainOnly.left.filterOn = chainOnly.right.filterOn = 1.0f;
    EXPECT_EQ (render (chainOnly), unfiltered);

    Controls typesOnly = plain;
    typesOnly.left.lowPass = typesOnly.right.highPass = typesOnly.left.bandPass = 1.0f;
    EXPECT_EQ (render (typesOnly), unfiltered);

    Controls both = typesOnly;
    both.left.filterOn = both.right.filterOn = 1.0f;
    EXPECT_NE (render (both), unfiltered);
}

TEST (EngineFilters, OneFrequencyControlMovesLowPassAgainstTheOthers)
{
    // Gain of the left line at 1 kHz with one filter type switched in.
    auto gainAt1k = [] (float freq, bool lowPass)
    {
        qDelaySyncCS e;
        Controls c;
        c.left.delay = c.right.delay = 0.0f;
        c.left.filterOn = 1.0f;
        (lowPass ? c.left.lowPass : c.left.highPass) = 1.0f;
        c.left.frequency = freq;
        settle (e, c);
        return signals::measuredGain ([&] (float x) { return run (e, x, 0.0f).left; }, 1000.0, 44100.0);
    };

    EXPECT_NEAR (gainAt1k (0.0f, true), 1.0, 0.01);     // low-pass at 12.5 kHz
    EXPECT_LT (gainAt1k (1.0f, true), 1e-4);            // low-pass at 8.2 Hz
    EXPECT_NEAR (gainAt1k (0.0f, false), 1.0, 0.01);    // high-pass at 8.2 Hz
    EXPECT_LT (gainAt1k (1.0f, false), 0.01);           // high-pass at 12.5 kHz
}

TEST (EngineFilters, ResonanceControlReachesQ10AtItsTop)
{
    // Band-pass alone, tuned by the control to note 63.5 (320.25 Hz).
    qDelaySyncCS e;
    Controls c;
    c.left.delay = c.right.delay = 0.0f;
    c.left.filterOn = c.left.bandPass = 1.0f;
    c.left.frequency = 0.5f;
    c.left.resonance = 1.0f;
    settle (e, c);
    const double gain = signals::measuredGain ([&] (float x) { return run (e, x, 0.0f).left; },
                                               noteToFrequency (63.5f), 44100.0, 60000, 88200);
    EXPECT_NEAR (gain, 10.0, 0.15);
}

TEST (EngineFilters, SwitchedOutFilterResumesWithItsHistory)
{
    // A low-pass switched out for a while continues where it stopped, so its
    // first output after switching back in differs from a fresh filter's.
    Controls c;
    c.left.delay = c.right.delay = 0.0f;
    c.left.filterOn = c.left.lowPass = 1.0f;
    c.left.frequency = 0.8f;

    qDelaySyncCS used, fresh;
    settle (used, c);
    for (int i = 0; i < 200; ++i)
        run (used, 1.0f, 0.0f);

    Controls off = c;
    off.left.filterOn = 0.0f;
    settle (used, off);
    EXPECT_EQ (run (used, 0.25f, 0.0f).left, 0.25f + 1e-13f);   // passes the comb output

    settle (used, c);
    settle (fresh, c);
    EXPECT_GT (run (used, 0.0f, 0.0f).left, 0.5f * run (fresh, 1.0f, 0.0f).left);
}

TEST (EngineBypass, FreezesEverythingAndResumesTheRepeats)
{
    qDelaySyncCS e;
    e.setSampleRate (1000.0f);
    Controls c;
    c.left.delay = c.right.delay = 0.05f;
    c.left.feedback = c.right.feedback = 0.5f;
    c.left.filterOn = c.left.lowPass = 1.0f;
    c.left.frequency = 0.2f;
    settle (e, c);

    qDelaySyncCS twin;              // the same history, never bypassed
    twin.setSampleRate (1000.0f);
    settle (twin, c);

    for (int i = 0; i < 30; ++i)
    {
        run (e, i == 0 ? 1.0f : 0.0f, i == 0 ? -1.0f : 0.0f);
        run (twin, i == 0 ? 1.0f : 0.0f, i == 0 ? -1.0f : 0.0f);
    }

    e.setBypass (true);
    for (int i = 0; i < 500; ++i)
    {
        const Frame f = run (e, 0.125f * static_cast<float> (i % 7), -0.5f);
        ASSERT_EQ (f.left, 0.125f * static_cast<float> (i % 7));
        ASSERT_EQ (f.right, -0.5f);
    }
    float block[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    e.processFrames (block, 4);
    EXPECT_EQ (block[7], 8.0f);

    e.setBypass (false);
    for (int i = 0; i < 300; ++i)
    {
        const Frame a = run (e, 0.0f, 0.0f), b = run (twin, 0.0f, 0.0f);
        ASSERT_EQ (a.left, b.left) << i;
        ASSERT_EQ (a.right, b.right) << i;
    }
}

TEST (EngineSampleRate, ReachesEveryPartAndIgnoresUnusableRates)
{
    qDelaySyncCS e;
    Controls c;
    c.left.delay = 0.25f;
    c.right.preDelay = 0.1f;
    c.right.delay = 0.0f;
    settle (e, c);
    e.setSampleRate (48000.0f);
    for (float bad : { 0.0f, -1.0f, kNaN, kInf })
        e.setSampleRate (bad);
    EXPECT_EQ (e.getSampleRate(), 48000.0f);

    const auto out = impulseResponse (e, 13000);
    EXPECT_EQ (peaks (out, true), std::vector<int> { 12000 });
    EXPECT_EQ (peaks (out, false), std::vector<int> { 4800 });
}

TEST (EngineSetterOrder, OneUpdateAppliesEverythingItsSettersRead)
{
    qDelaySyncCS e;
    Controls c;
    c.left.delay = 0.7f;
    c.sync = 1.0f;
    c.left.preDelay = 0.1f;
    c.pingPong = 1.0f;

    // The first update already syncs the delay (n = 4 at 120 BPM) and halves
    // it for the left pre-delay in ping-pong.
    e.update (c);
    EXPECT_FLOAT_EQ (e.getDelayTimeLeft(), 0.5f);
    EXPECT_FLOAT_EQ (e.getPreDelayTimeLeft(), 0.25f);

    // A new delay time and ping-pong off in one update: the pre-delay is
    // the free one again, and the time is the new one.
    c.pingPong = 0.0f;
    c.sync = 0.0f;
    c.left.delay = 0.3f;
    e.update (c);
    EXPECT_FLOAT_EQ (e.getDelayTimeLeft(), 0.3f);
    EXPECT_FLOAT_EQ (e.getPreDelayTimeLeft(), 0.1f);

    // The setters alone still read the others as they stand: a tempo change
    // reaches the time only through the next delay setter.
    e.setSyncAndTempo (1.0f, 60.0f);
    EXPECT_FLOAT_EQ (e.getDelayTimeLeft(), 0.3f);
    e.setDelayLeft (0.7f);
    EXPECT_FLOAT_EQ (e.getDelayTimeLeft(), 1.0f);
}

TEST (EngineSetterOrder, OneUpdateLeavesNothingForASecond)
{
    // The processor leaves the update out once the same controls have gone
    // in; that is only right if a second update would change nothing. Each
    // case switches from a free, plain setting to one where the delays and
    // pre-delays depend on switches and the tempo.
    Controls start;
    start.left.delay = 0.3f;
    start.right.delay = 0.2f;
    start.left.preDelay = 0.05f;
    start.left.feedback = start.right.feedback = 0.5f;

    struct Case { const char* name; float sync, dotted, triplet, pingPong, tempo; };
    const Case cases[] = {
        { "sync", 1, 0, 0, 0, 120.0f },
        { "sync dotted", 1, 1, 0, 0, 120.0f },
        { "sync triplet at 90 BPM", 1, 0, 1, 0, 90.0f },
        { "ping-pong", 0, 0, 0, 1, 120.0f },
        { "ping-pong synced at 140 BPM", 1, 0, 0, 1, 140.0f },
        { "ping-pong synced dotted at 60 BPM", 1, 1, 0, 1, 60.0f },
    };

    for (const Case& k : cases)
    {
        Controls next = start;
        next.sync = k.sync;
        next.dotted = k.dotted;
        next.triplet = k.triplet;
        next.pingPong = k.pingPong;
        next.tempo = k.tempo;

        qDelaySyncCS one, two, fresh;
        settle (one, start);
        settle (two, start);
        one.update (next);
        two.update (next);
        two.update (next);
        fresh.update (next);

        for (const qDelaySyncCS* other : { &two, &fresh })
        {
            EXPECT_EQ (one.getDelayTimeLeft(), other->getDelayTimeLeft()) << k.name;
            EXPECT_EQ (one.getDelayTimeRight(), other->getDelayTimeRight()) << k.name;
            EXPECT_EQ (one.getPreDelayTimeLeft(), other->getPreDelayTimeLeft()) << k.name;
            EXPECT_EQ (one.getPreDelayTimeRight(), other->getPreDelayTimeRight()) << k.name;
        }

        const auto a = impulseResponse (one, 40000), b = impulseResponse (two, 40000);
        EXPECT_EQ (0, std::memcmp (a.data(), b.data(), a.size() * sizeof (Frame))) << k.name;
    }
}

TEST (EngineSetterOrder, NothingIsClearedBySetters)
{
    qDelaySyncCS e;
    e.setSampleRate (1000.0f);
    Controls c;
    c.left.delay = c.right.delay = 0.02f;
    settle (e, c);
    run (e, 1.0f, 1.0f);

    // Shorter time, then back: the impulse is still in the ring.
    Controls other = c;
    other.left.delay = other.right.delay = 0.005f;
    other.sync = 1.0f;
    settle (e, other);
    settle (e, c);
    for (int i = 1; i < 20; ++i)
        run (e, 0.0f, 0.0f);
    EXPECT_NEAR (run (e, 0.0f, 0.0f).left, 1.0f, 1e-6f);
}

TEST (EngineRobustness, OutOfRangeControlsNeverLeaveNaNOrInfinityBehind)
{
    // Controls the host should never send but a damaged preset can hold.
    // Afterwards the engine must sound normal again with sane controls.
    Controls wild;
    wild.left.delay = 1.0f;  wild.right.delay = 0.001f;
    wild.left.feedback = 1.5f;  wild.right.feedback = kNaN;
    wild.left.filterOn = wild.right.filterOn = 1.0f;
    wild.left.lowPass = wild.left.highPass = wild.left.bandPass = 1.0f;
    wild.right.bandPass = 1.0f;
    wild.left.frequency = kNaN;  wild.right.frequency = -kInf;
    wild.left.resonance = 1.2f;   wild.right.resonance = -kInf;
    wild.left.pan = kNaN;   wild.right.pan = kInf;

    qDelaySyncCS e;
    e.setSampleRate (48000.0f);
    settle (e, wild);
    std::vector<float> data (2 * 48000);
    for (int second = 0; second < 5; ++second)
    {
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = (i / 2) % 100 < 50 ? 1.0f : -1.0f;
        e.processFrames (data.data(), 48000);
        for (float x : data)
            ASSERT_TRUE (std::isfinite (x)) << "second " << second;
    }

    Controls sane;
    sane.left.delay = sane.right.delay = 0.01f;
    sane.left.feedback = sane.right.feedback = 0.3f;
    sane.left.filterOn = sane.right.filterOn = 1.0f;
    sane.left.lowPass = sane.right.bandPass = 1.0f;
    settle (e, sane);
    std::fill (data.begin(), data.end(), 0.0f);
    e.processFrames (data.data(), 48000);
    for (float x : data)
        ASSERT_TRUE (std::isfinite (x));
}

TEST (EngineRobustness, FeedbackAboveOneActsAsOne)
{
    auto render = [] (float feedback)
    {
        qDelaySyncCS e;
        Controls c;
        c.left.delay = c.right.delay = 0.001f;
        c.left.feedback = feedback;
        c.right.feedback = -feedback;
        settle (e, c);
        std::vector<float> data (4000, 0.0f);
        data[0] = data[1] = 1.0f;
        e.processFrames (data.data(), 2000);
        return data;
    };
    EXPECT_EQ (render (1.5f), render (1.0f));
    EXPECT_EQ (render (1e30f), render (1.0f));
}

TEST (EngineRobustness, FiltersSwitchedOnBeforeAnyFrequencyIsSetStayFinite)
{
    qDelaySyncCS e;
    e.setDelayLeft (0.0f);
    e.setFilterOnLeft (1.0f);
    e.setFilterLPLeft (1.0f);
    e.setFilterHPLeft (1.0f);
    e.setFilterBPLeft (1.0f);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE (std::isfinite (run (e, i % 2 == 0 ? 1.0f : -1.0f, 0.0f).left)) << i;
}
