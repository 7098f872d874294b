/*
 * Tests DemoJuceFilter's processBlock against known results: power off passing the selected input,
 * output level, a dry/wet mix checked against a directly driven qDelaySyncCS, mismatched channel
 * counts, accumulation, host position queries, and when changes reach the engine. FakeHost answers
 * the filter's position queries from a record the tests edit, and counts the queries.
 * PlainAudioPath restates the processing frame by frame with its own engine. The bit-for-bit tests
 * give the filter and PlainAudioPath the same values and noise, then compare the output bits. The
 * fixture sets two channels and prepares at 48000 Hz with 512-frame blocks.
 */
#include <gtest/gtest.h>
#include "dsp/qDelaySyncCS.h"
#include "processor/DemoJuceFilter.h"
#include "tests/support/MessagePump.h"
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace ParameterTable;

namespace
{
/** Stands in for the host: answers position queries from a record it holds. */
struct FakeHost : FilterNativeCallbacks
{
    bool queryHostPosition (HostPosition& p) override
    {
        // Every query is counted, answered or not, so a test can check that a block asks exactly
        // once.
        ++queries;
        // When unavailable, the filter gets no position; the position test below expects it to
        // fall back to HostPosition::defaults().
        if (! available)
            return false;
        p = position;
        return true;
    }

    void reportParameterChange (int, float) override {}

    // A frame rate of 99 makes this record differ from the defaults, so a test can see when the
    // filter takes it over.
    HostPosition position = [] { auto p = HostPosition::defaults(); p.smpteFrameRate = 99; return p; }();
    bool available = true;
    int queries = 0;
};

class AudioPath : public ::testing::Test
{
protected:
    AudioPath()
    {
        filter.numInputChannels = filter.numOutputChannels = 2;
        filter.attachHost (&host);
        filter.prepareToProcess (48000.0, 512);
    }

    /** Runs one block; the output arrays are separate from the input unless inPlace. */
    void run (std::vector<float>& left, std::vector<float>& right, bool accumulate = false)
    {
        // Both buffers wrap the same two arrays, so the block runs in place and left and right
        // hold the result afterwards.
        float* channels[2] = { left.data(), right.data() };
        juce::AudioBuffer<float> in (channels, 2, (int) left.size());
        juce::AudioBuffer<float> out (channels, 2, (int) left.size());
        juce::MidiBuffer midi;
        filter.processBlock (in, out, accumulate, midi);
    }

    // The same seed gives the same samples, so every input can be repeated; values are uniform in
    // [-1, 1).
    static std::vector<float> noise (size_t n, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> d (-1.0f, 1.0f);
        std::vector<float> v (n);
        for (auto& x : v) x = d (rng);
        return v;
    }

    // Declared first, so JUCE is set up before the filter is built and shut down after the filter
    // is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    FakeHost host;
    DemoJuceFilter filter;
};

TEST_F (AudioPath, PowerOffPassesTheSelectedInputWhateverTheMixAndOutput)
{
    struct Case { float power; float leftSel; float rightSel; };
    // Power 0.99 is included because power counts as on only at exactly 1.0; the other cases cover
    // each input selection with power at 0.
    for (const auto& c : { Case { 0.0f, 0, 0 }, Case { 0.99f, 0, 0 }, Case { 0.0f, 1, 0 }, Case { 0.0f, 0, 1 }, Case { 0.0f, 1, 1 } })
    {
        filter.setParameter (fOnButton, c.power);
        filter.setParameter (fLeftSelButton, c.leftSel);
        filter.setParameter (fRightSelButton, c.rightSel);
        // Mix, output level and strong feedback are set so that any route through the engine or
        // the gain would show in the result.
        filter.setParameter (fMixLeft, 0.8f);
        filter.setParameter (fOutputRight, 1.0f);
        filter.setParameter (fDelayLeft, 0.01f);
        filter.setParameter (fFeedbackLeft, 0.9f);

        auto l = noise (256, 1), r = noise (256, 2);
        const auto inL = l, inR = r;
        run (l, r);

        for (size_t i = 0; i < l.size(); ++i)
        {
            // Left select copies left to both sides and wins over right select; right select alone
            // copies right to both. With both selected, each side gets inL.
            const float expectL = c.leftSel != 0 ? inL[i] : (c.rightSel != 0 ? inR[i] : inL[i]);
            const float expectR = c.leftSel != 0 ? inL[i] : inR[i];
            // (1 - mix) * x + x * mix equals x up to rounding.
            ASSERT_NEAR (l[i], expectL, 1e-6f) << "power " << c.power << " sel " << c.leftSel << c.rightSel << " at " << i;
            ASSERT_NEAR (r[i], expectR, 1e-6f) << "power " << c.power << " sel " << c.leftSel << c.rightSel << " at " << i;
        }
    }
}

TEST_F (AudioPath, OutputLevelMapsMinus12To12Decibels)
{
    struct Case { float control; float gain; };
    // Control 0.5 is unity gain. Control 0.75 gives an exponent of 0.75 × 24 − 12 = 6, and a gain
    // of 1.99528.
    for (const auto& c : { Case { 0.0f, 0.25118f }, Case { 0.25f, 0.50118f }, Case { 0.5f, 1.0f },
                           Case { 0.75f, 1.99528f }, Case { 1.0f, 3.98114f } })
    {
        filter.setParameter (fOutputLeft, c.control);
        // The right level is set opposite to the left, so mixing up the two sides would change the
        // left gain.
        filter.setParameter (fOutputRight, 1.0f - c.control);
        filter.updateEngine();
        EXPECT_NEAR (filter.getOutputGainLeft(), c.gain, 1e-5f) << c.control;
        // Exact equality: the filter must compute the gain with this same double-precision
        // formula, then round it to float.
        EXPECT_EQ (filter.getOutputGainLeft(), (float) std::pow (1.1220200061798096, (double) (c.control * 24.0f - 12.0f)));
    }

    // With power off, both sides get unity gain whatever levels were set above.
    filter.setParameter (fOnButton, 0.0f);
    filter.updateEngine();
    EXPECT_EQ (filter.getOutputGainLeft(), 1.0f);
    EXPECT_EQ (filter.getOutputGainRight(), 1.0f);
}

TEST_F (AudioPath, MixBlendsDryInputWithAReferenceEngineRunSampleForSample)
{
    // The same engine settings driven directly: the processor must add
    // exactly the dry part and the output gain around it.
    qDelaySyncCS reference;
    // The same rate as the fixture's prepareToProcess, so a delay in seconds gives the same number
    // of samples.
    reference.setSampleRate (48000.0f);

    filter.setParameter (fDelayLeft, 0.003f);
    filter.setParameter (fDelayRight, 0.002f);
    filter.setParameter (fFeedbackLeft, 0.5f);
    filter.setParameter (fFeedbackRight, 0.25f);
    filter.setParameter (fMixLeft, 0.3f);
    filter.setParameter (fMixRight, 1.0f);
    filter.setParameter (fOutputLeft, 0.6f);
    filter.setParameter (fPanLeft, 0.2f);

    // These calls restate the engine state the filter should reach from the parameters above plus
    // the processor's defaults.
    reference.setPreDelayLeft (0.0f);
    reference.setPreDelayRight (0.0f);
    reference.setDelayLeft (0.003f);
    reference.setDelayRight (0.002f);
    reference.setFeedbackLeft (0.5f);
    reference.setFeedbackRight (0.25f);
    reference.setSyncAndTempo (0.0f, 120.0f);
    reference.setFilterOnLeft (1.0f);
    reference.setFilterOnRight (1.0f);
    reference.setFilterLPLeft (1.0f);
    reference.setFilterLPRight (1.0f);
    reference.setFilterFreqLeft (0.0f);
    reference.setFilterFreqRight (0.0f);
    reference.setFilterResLeft (0.0f);
    reference.setFilterResRight (0.0f);
    reference.setPanLeft (0.2f);

    auto l = noise (1024, 3), r = noise (1024, 4);
    const auto inL = l, inR = r;
    run (l, r);

    const float gainLeft = (float) std::pow (1.1220200061798096, (double) (0.6f * 24.0f - 12.0f));
    for (size_t i = 0; i < l.size(); ++i)
    {
        float frame[2] = { inL[i], inR[i] };
        reference.processFrame (frame, 2);
        // Exact float equality: the filter must use this same expression and order. With mix 0.3
        // the dry part is 0.7 × input.
        ASSERT_EQ (l[i], ((1.0f - 0.3f) * inL[i] + frame[0] * 0.3f) * gainLeft) << i;
        // Mix 1.0 leaves no dry part, and the right level is not changed, so its gain is 1.
        ASSERT_EQ (r[i], ((1.0f - 1.0f) * inR[i] + frame[1] * 1.0f) * 1.0f) << i;
    }
}

TEST_F (AudioPath, MismatchedChannelCountsGiveSilenceOrLeaveAccumulatedOutputAlone)
{
    std::vector<float> mono (64, 0.5f), outL (64, 0.25f), outR (64, 0.25f);
    float* in[1] = { mono.data() };
    float* out[2] = { outL.data(), outR.data() };
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> monoIn (in, 1, 64);
    juce::AudioBuffer<float> stereoOut (out, 2, 64);
    // Mono in, stereo out, accumulating: the output is left as it was.
    filter.processBlock (monoIn, stereoOut, true, midi);
    EXPECT_EQ (outL, std::vector<float> (64, 0.25f));

    // Without accumulation, the same mismatch clears both output channels.
    filter.processBlock (monoIn, stereoOut, false, midi);
    EXPECT_EQ (outL, std::vector<float> (64, 0.0f));
    EXPECT_EQ (outR, std::vector<float> (64, 0.0f));

    outL.assign (64, 0.25f);
    juce::AudioBuffer<float> stereoIn (out, 2, 64);
    juce::AudioBuffer<float> monoOut (in, 1, 64);
    // Stereo in, mono out: the single output channel, which is the mono array here, is cleared.
    filter.processBlock (stereoIn, monoOut, false, midi);
    EXPECT_EQ (mono, std::vector<float> (64, 0.0f));
}

TEST_F (AudioPath, AccumulationAddsTheResultToTheOutput)
{
    filter.setParameter (fOnButton, 0.0f);   // result = input, so the sum is easy to state
    std::vector<float> inL (32, 0.5f), inR (32, -0.5f), outL (32, 1.0f), outR (32, 1.0f);
    float* in[2] = { inL.data(), inR.data() };
    float* out[2] = { outL.data(), outR.data() };
    juce::AudioBuffer<float> input (in, 2, 32), output (out, 2, 32);
    juce::MidiBuffer midi;
    filter.processBlock (input, output, true, midi);
    // 0.5 + 1.0 and -0.5 + 1.0: the result is added to what the output already held.
    EXPECT_EQ (outL, std::vector<float> (32, 1.5f));
    EXPECT_EQ (outR, std::vector<float> (32, 0.5f));
}

TEST_F (AudioPath, EmptyBlockStillUpdatesTheEngineAndAsksForThePosition)
{
    filter.setParameter (fDelayLeft, 0.25f);
    // Empty vectors make a block of zero frames.
    std::vector<float> l, r;
    run (l, r);
    EXPECT_EQ (filter.getEngine().getDelayTimeLeft(), 0.25f);
    // One query, because this is the fixture's first block.
    EXPECT_EQ (host.queries, 1);
}

TEST_F (AudioPath, PositionChangesAloneRaiseChangeMessages)
{
    std::vector<float> l (16), r (16);
    run (l, r);   // takes over the host's record
    // Messages from the first block are delivered before the counter starts, so they are not
    // counted.
    qvtest::pumpMessages();
    qvtest::ChangeCounter changes (filter);

    run (l, r);
    run (l, r);
    qvtest::pumpMessagesFor (40);
    // Two blocks with an unchanged position raise no change message.
    EXPECT_EQ (changes.count, 0);

    host.position.tempoBpm = 90.0;
    run (l, r);
    qvtest::pumpMessagesFor (40);
    EXPECT_EQ (changes.count, 1);
    {
        // lastHostPosition is read under processLock.
        const juce::ScopedLock sl (filter.processLock);
        EXPECT_EQ (filter.lastHostPosition.tempoBpm, 90.0);
    }

    // No answer: the defaults, silently.
    host.available = false;
    run (l, r);
    qvtest::pumpMessagesFor (40);
    // Falling back to the defaults raises no message, even though the record changed from tempo 90
    // and frame rate 99.
    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (filter.lastHostPosition, HostPosition::defaults());
}

TEST_F (AudioPath, SyncTempoAndPingPongReachTheDelayTimesInTheBlockTheyArriveIn)
{
    std::vector<float> l (8), r (8);
    filter.setParameter (fDelayLeft, 0.5f);
    run (l, r);
    EXPECT_EQ (filter.getEngine().getDelayTimeLeft(), 0.5f);   // free: 0.5 s

    filter.setParameter (fDelaySyncButton, 1.0f);
    run (l, r);
    // At 120 BPM a quarter note is 0.5 s, so the eighth note chosen by control 0.5 is 0.25 s.
    EXPECT_EQ (filter.getEngine().getDelayTimeLeft(), 0.25f);  // an eighth at 120 BPM

    host.position.tempoBpm = 60.0;
    // At 60 BPM the eighth note is 0.5 s, and it takes effect in the same block that reports the
    // tempo.
    run (l, r);                                                 // the block's own tempo
    EXPECT_EQ (filter.getEngine().getDelayTimeLeft(), 0.5f);

    filter.setParameter (fPingPongModeButton, 1.0f);
    run (l, r);
    EXPECT_EQ (filter.getEngine().getPreDelayTimeLeft(), 0.25f); // half the left delay
    EXPECT_EQ (filter.getEngine().getPreDelayTimeRight(), 0.0f);
}

/** The audio path as the plain per-frame reading of it: every block the 24
    engine setters in the processor's order, then per frame the input
    selection, the line-input rule, the engine frame by frame and the mix.
    Values are read at the start of each block. */
struct PlainAudioPath
{
    // The same rate as the fixture, so both engines count delays in the same number of samples.
    PlainAudioPath() { engine.setSampleRate (48000.0f); }

    void update (const std::vector<float>& v, double tempo)
    {
        auto& e = engine;
        e.setPreDelayLeft (v[fPreDelayLeft]);
        e.setPreDelayRight (v[fPreDelayRight]);
        e.setDelayLeft (v[fDelayLeft]);
        e.setDelayRight (v[fDelayRight]);
        e.setFeedbackLeft (v[fFeedbackLeft]);
        e.setFeedbackRight (v[fFeedbackRight]);
        // The tempo comes from the caller; block passes 120.
        e.setSyncAndTempo (v[fDelaySyncButton], (float) tempo);
        e.setDotted (v[fDelayDotButton]);
        e.setTriplet (v[fDelayTripletButton]);
        e.setPingPong (v[fPingPongModeButton]);
        e.setFilterOnLeft (v[fFilterOnButton]);
        e.setFilterOnRight (v[fFilterOnButtonB]);
        e.setFilterLPLeft (v[fFilterLPButton]);
        e.setFilterLPRight (v[fFilterLPButtonB]);
        e.setFilterHPLeft (v[fFilterHPButton]);
        e.setFilterHPRight (v[fFilterHPButtonB]);
        e.setFilterBPLeft (v[fFilterBPButton]);
        e.setFilterBPRight (v[fFilterBPButtonB]);
        e.setFilterFreqLeft (v[fFilterFreqLeft]);
        e.setFilterFreqRight (v[fFilterFreqRight]);
        e.setFilterResLeft (v[fFilterResLeft]);
        e.setFilterResRight (v[fFilterResRight]);
        e.setPanLeft (v[fPanLeft]);
        e.setPanRight (v[fPanRight]);
        // Bypass is anything other than exactly 1.0, so a power value of 0.99 also bypasses the
        // engine.
        e.setBypass (v[fOnButton] != 1.0f);
    }

    // Clamps to [0, 1]. NaN fails x >= 0 and becomes 0; 1.7 becomes 1.
    static float range (float x) { return x >= 0.0f ? (x <= 1.0f ? x : 1.0f) : 0.0f; }

    /** One block; out gets the result (added to it when accumulating). */
    void block (const std::vector<float>& v, const float* inL, const float* inR, float* outL, float* outR,
                int n, bool accumulate)
    {
        // 120 BPM is the tempo the fake host reports unless a test changes it.
        update (v, 120.0);
        const bool on = v[fOnButton] == 1.0f;
        const auto gain = [on] (float level)
        {
            // With power off the gain is 1 whatever the level. With power on, level 0.7 gives
            // 1.12202 raised to 0.7 × 24 − 12 = 4.8.
            return on ? (float) std::pow (1.1220200061798096, (double) (range (level) * 24.0f - 12.0f)) : 1.0f;
        };
        const float gainL = gain (v[fOutputLeft]), gainR = gain (v[fOutputRight]);
        const float mixL = range (v[fMixLeft]), mixR = range (v[fMixRight]);

        for (int i = 0; i < n; ++i)
        {
            float l = inL[i], r = inR[i];
            if (v[fLeftSelButton] != 0.0f)
                r = l;
            else if (v[fRightSelButton] != 0.0f)
                l = r;

            // x - x is 0 only for finite x, so NaN and ±inf enter the engine as 0, while the dry
            // term below keeps the sample as it came.
            float frame[2] = { l - l == 0.0f ? l : 0.0f, r - r == 0.0f ? r : 0.0f };
            engine.processFrame (frame, 2);
            const float resultL = ((1.0f - mixL) * l + frame[0] * mixL) * gainL;
            const float resultR = ((1.0f - mixR) * r + frame[1] * mixR) * gainR;
            // Accumulating adds to whatever out held; the bit-for-bit test fills it with 0.25 and
            // -0.5 first.
            outL[i] = accumulate ? outL[i] + resultL : resultL;
            outR[i] = accumulate ? outR[i] + resultR : resultR;
        }
    }

    qDelaySyncCS engine;
};

std::vector<float> defaultValues()
{
    // The values a new processor starts with, which the plain path uses as its starting state.
    return std::vector<float> (defaults, defaults + numParameters);
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    // Compares bits, not values, so NaN outputs match when their bits match, and -0 differs from
    // +0.
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

TEST_F (AudioPath, EveryBlockSizeSelectionAndLayoutGivesThePlainPerFrameResultBitForBit)
{
    // Block sizes around the groups of four frames the path works in and
    // around its stretch length; every input selection; separate, in-place
    // and crossed output arrays, and accumulation; values outside their
    // range and host samples that are not finite.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Selection { float left, right; };
    enum Layout { Separate, InPlace, Crossed, Accumulating };
    // Sizes sit on and on either side of multiples of four and of 1024, from 1 up to 2051.
    const int sizes[] = { 1, 2, 3, 4, 5, 7, 8, 9, 33, 255, 1023, 1024, 1025, 2051 };

    for (const Selection sel : { Selection { 0, 0 }, Selection { 1, 0 }, Selection { 0, 1 }, Selection { 1, 1 } })
        for (const Layout layout : { Separate, InPlace, Crossed, Accumulating })
        {
            SCOPED_TRACE (testing::Message() << "selection " << sel.left << sel.right << ", layout " << layout);
            // A fresh processor and plain path for each of the 16 combinations, so every case
            // starts from the same state.
            DemoJuceFilter processor;
            processor.numInputChannels = processor.numOutputChannels = 2;
            processor.attachHost (&host);
            processor.prepareToProcess (48000.0, 512);
            PlainAudioPath plain;
            std::vector<float> v = defaultValues();
            // A value that is not finite changes nothing in the processor.
            const auto set = [&] (int index, float x) { processor.setParameter (index, x); if (std::isfinite (x)) v[(size_t) index] = x; };

            set (fLeftSelButton, sel.left);
            set (fRightSelButton, sel.right);
            set (fDelayLeft, 0.004f);
            set (fDelayRight, 0.0007f);
            set (fFeedbackLeft, 0.6f);
            set (fFeedbackRight, 0.3f);
            set (fFilterHPButtonB, 1.0f);
            set (fFilterBPButton, 1.0f);
            set (fFilterFreqLeft, 0.5f);
            set (fFilterResRight, 0.4f);
            set (fPanRight, 0.25f);
            set (fMixLeft, 0.3f);
            set (fMixRight, 0.8f);
            set (fOutputLeft, 0.7f);

            std::mt19937 rng (5);
            int blockNumber = 0;
            for (const int n : sizes)
            {
                // Changes between blocks: a mix share out of range, a level,
                // power off for one block.
                ++blockNumber;
                // Block 4 sets a right mix of 1.7, which the plain path clamps to 1.
                if (blockNumber == 4) set (fMixRight, 1.7f);
                // The NaN goes to the processor but not to v, so the plain path keeps the left mix
                // at 0.3.
                if (blockNumber == 6) set (fMixLeft, nan);
                if (blockNumber == 8) set (fOutputRight, 0.2f);
                // Power is off only for block 10, the 255-frame block; the engine is bypassed and
                // the gain is 1.
                if (blockNumber == 10) set (fOnButton, 0.0f);
                if (blockNumber == 11) set (fOnButton, 1.0f);

                // Fresh noise for every block, drawn from a seeded generator, so each run repeats.
                auto inL = noise ((size_t) n, (unsigned) rng()), inR = noise ((size_t) n, (unsigned) rng());
                // Blocks longer than 5 frames get a NaN at frame 3 on the left and -inf at the
                // next-to-last frame on the right.
                if (n > 5)
                {
                    inL[3] = nan;
                    inR[n - 2] = -inf;
                }
                // The expected arrays start as the real outputs do, 0.25 and -0.5, so accumulation
                // adds to the same values.
                std::vector<float> expectL (inL.size(), 0.25f), expectR (inR.size(), -0.5f);
                plain.block (v, inL.data(), inR.data(), expectL.data(), expectR.data(), n, layout == Accumulating);

                std::vector<float> a = inL, b = inR, outL (inL.size(), 0.25f), outR (inR.size(), -0.5f);
                float* in[2] = { a.data(), b.data() };
                float* out[2] = { outL.data(), outR.data() };
                // In place, the outputs overwrite the input arrays; crossed, the left result goes
                // into the right input array and the right result into the left.
                if (layout == InPlace)  { out[0] = a.data(); out[1] = b.data(); }
                if (layout == Crossed)  { out[0] = b.data(); out[1] = a.data(); }
                juce::AudioBuffer<float> input (in, 2, n), output (out, 2, n);
                juce::MidiBuffer midi;
                processor.processBlock (input, output, layout == Accumulating, midi);

                // Results are read through out, which points wherever the layout put them.
                const std::vector<float> gotL (out[0], out[0] + n), gotR (out[1], out[1] + n);
                ASSERT_TRUE (sameBits (gotL, expectL)) << "block of " << n << " (left)";
                ASSERT_TRUE (sameBits (gotR, expectR)) << "block of " << n << " (right)";
            }
        }
}

TEST_F (AudioPath, ASwitchChangeTakesEffectInTheBlockItArrivesInAndHolds)
{
    // In ping-pong the left pre-delay is half the left delay, and the delay
    // follows the sync switch: switching sync on reaches both in the first
    // block after it. Blocks with unchanged values (the update left out)
    // keep it.
    std::vector<float> l (16), r (16);
    filter.setParameter (fDelayLeft, 0.5f);
    filter.setParameter (fPingPongModeButton, 1.0f);
    run (l, r);
    ASSERT_EQ (filter.getEngine().getPreDelayTimeLeft(), 0.25f);

    filter.setParameter (fDelaySyncButton, 1.0f);
    // Four more blocks with no changes: the synced 0.25 s delay and its 0.125 s pre-delay must
    // stay.
    for (int block = 0; block < 4; ++block)
    {
        run (l, r);
        EXPECT_EQ (filter.getEngine().getDelayTimeLeft(), 0.25f) << block;
        EXPECT_EQ (filter.getEngine().getPreDelayTimeLeft(), 0.125f) << block;
    }
}

TEST_F (AudioPath, OutputLevelReturnsWhenPowerComesBackAndFollowsItsControl)
{
    filter.setParameter (fOutputLeft, 0.75f);
    filter.updateEngine();
    // Kept so the test can require exactly this gain once power comes back.
    const float gain = filter.getOutputGainLeft();
    EXPECT_NEAR (gain, 1.99528f, 1e-5f);

    filter.setParameter (fOnButton, 0.0f);
    filter.updateEngine();
    EXPECT_EQ (filter.getOutputGainLeft(), 1.0f);
    filter.setParameter (fOnButton, 1.0f);
    filter.updateEngine();
    EXPECT_EQ (filter.getOutputGainLeft(), gain);

    filter.setParameter (fOutputLeft, 0.25f);
    filter.updateEngine();
    // Control 0.25 gives an exponent of −6, a gain of about 0.50118.
    EXPECT_NEAR (filter.getOutputGainLeft(), 0.50118f, 1e-5f);
}

TEST_F (AudioPath, ASampleRateChangeBetweenBlocksReachesTheFiltersWithUnchangedValues)
{
    // Many blocks with the same values, then the host changes the rate (the
    // processor is prepared again) and keeps the values: the filters must
    // work at the new rate from the next block on, as a plain update of
    // every setter per block gives.
    PlainAudioPath plain;
    std::vector<float> v = defaultValues();
    // Every value set here is finite, so v records each one.
    const auto set = [&] (int index, float x) { filter.setParameter (index, x); v[(size_t) index] = x; };
    set (fDelayLeft, 0.002f);
    set (fFeedbackLeft, 0.5f);
    set (fFilterHPButton, 1.0f);
    set (fFilterBPButtonB, 1.0f);
    set (fFilterFreqLeft, 0.6f);
    set (fFilterFreqRight, 0.4f);
    set (fFilterResLeft, 0.5f);
    set (fMixLeft, 1.0f);
    set (fMixRight, 1.0f);

    std::mt19937 rng (9);
    // Five blocks at 48000, then 96000, then 44100, so the unchanged values must apply at each new
    // rate.
    for (const double rate : { 48000.0, 48000.0, 48000.0, 48000.0, 48000.0, 96000.0, 96000.0, 96000.0, 44100.0, 44100.0 })
    {
        // The filter is prepared again only when the rate changes, and the plain engine is given
        // the same rate.
        if (rate != (double) plain.engine.getSampleRate())
        {
            filter.prepareToProcess (rate, 512);
            plain.engine.setSampleRate ((float) rate);
        }

        auto l = noise (300, (unsigned) rng()), r = noise (300, (unsigned) rng());
        std::vector<float> expectL (300), expectR (300);
        // The plain path must run first: run then overwrites l and r in place with the filter's
        // result, and those are compared below.
        plain.block (v, l.data(), r.data(), expectL.data(), expectR.data(), 300, false);
        run (l, r);
        ASSERT_TRUE (sameBits (l, expectL)) << "rate " << rate;
        ASSERT_TRUE (sameBits (r, expectR)) << "rate " << rate;
    }
}
}

