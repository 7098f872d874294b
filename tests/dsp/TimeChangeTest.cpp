// How delay-time and gain changes sound in the engine's three time modes.
// A 440 Hz sine and a speech-like sound run through the engine, updated
// block by block as the processor does, while a time changes: a step of the
// left time 250 -> 500 ms, a knob drag of 50 steps over 0.5 s, sync switched
// on and off, dotted -> triplet, and the tempo 120 -> 80 BPM. Around each
// change, in fade and glide, no sample-to-sample step may exceed 1.5 x the
// largest step of the same render without the change, and for the sine the
// energy above 5 kHz in every 100 ms window stays 50 dB below the whole.
// Jump's figures are printed beside them: its clicks are what the other
// modes remove.

#include "dsp/TimeChange.h"
#include "dsp/qDelaySyncCS.h"
#include "tests/dsp/ClickMeasure.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
    constexpr double kRate = 44100.0;
    constexpr int kBlock = 64;
    constexpr double kChangeAt = 1.5;       // seconds into the render
    constexpr double kLength = 3.7;
    constexpr double kStepBound = 1.5;
    constexpr double kAboveLimitDb = -50.0;

    using Apply = std::function<void (EngineControls&, double sinceChange)>;

    struct Case
    {
        const char* name;
        EngineControls start;
        Apply apply;           // the change, as it stands `sinceChange` seconds after it began
        bool jumpPhaseJumps;   // whether the sine's phase leaps in jump (a whole number of cycles does not)
    };

    EngineControls base()
    {
        EngineControls c;
        c.left.delay = 0.25f;
        c.right.delay = 0.3f;
        c.left.feedback = 0.3f;
        c.right.feedback = 0.3f;
        return c;
    }

    std::vector<Case> timeCases()
    {
        std::vector<Case> cases;

        // 250 -> 500 ms is 110 whole cycles of 440 Hz: jump leaps back to
        // the same phase, so only the speech-like sound shows its click.
        cases.push_back ({ "step 250 -> 500 ms", base(),
                           [] (EngineControls& c, double) { c.left.delay = 0.5f; }, false });

        cases.push_back ({ "drag 50 steps in 0.5 s", base(),
                           [] (EngineControls& c, double t)
                           {
                               const int step = std::min (50, 1 + static_cast<int> (t / 0.01));
                               c.left.delay = 0.25f + 0.25f * static_cast<float> (step) / 50.0f;
                           }, true });

        EngineControls syncStart = base();
        syncStart.left.delay = syncStart.right.delay = 0.3f;   // free 0.3 s, synced 1/32 (62.5 ms)
        cases.push_back ({ "sync on, then off", syncStart,
                           [] (EngineControls& c, double t) { c.sync = t < 0.6 ? 1.0f : 0.0f; }, true });

        EngineControls dotted = base();
        dotted.sync = 1.0f;
        dotted.dotted = 1.0f;
        dotted.left.delay = dotted.right.delay = 0.7f;          // 1/4: 0.75 s dotted, 0.333 s triplet
        cases.push_back ({ "dotted -> triplet", dotted,
                           [] (EngineControls& c, double) { c.dotted = 0.0f; c.triplet = 1.0f; }, true });

        EngineControls tempo = base();
        tempo.sync = 1.0f;
        tempo.triplet = 1.0f;
        tempo.left.delay = tempo.right.delay = 0.7f;            // 1/4 triplet: 0.333 s -> 0.5 s
        cases.push_back ({ "tempo 120 -> 80 BPM", tempo,
                           [] (EngineControls& c, double) { c.tempo = 80.0f; }, true });
        return cases;
    }

    // Both output sides, one after the other.
    std::vector<float> render (TimeMode mode, const std::vector<float>& input, const EngineControls& start,
                               const Apply& apply, bool change)
    {
        qDelaySyncCS e;
        e.setSampleRate (static_cast<float> (kRate));
        e.setTimeMode (mode);

        const size_t frames = input.size();
        std::vector<float> left (frames), right (frames), block (2 * kBlock);
        for (size_t at = 0; at < frames; at += kBlock)
        {
            const double t = static_cast<double> (at) / kRate - kChangeAt;
            EngineControls c = start;
            if (change && t >= 0.0)
                apply (c, t);
            e.update (c);

            const int n = static_cast<int> (std::min<size_t> (kBlock, frames - at));
            for (int i = 0; i < n; ++i)
                block[2 * i] = block[2 * i + 1] = input[at + i];
            e.processFrames (block.data(), n);
            for (int i = 0; i < n; ++i)
            {
                left[at + i] = block[2 * i];
                right[at + i] = block[2 * i + 1];
            }
        }

        left.insert (left.end(), right.begin(), right.end());
        return left;
    }

    struct Figures
    {
        double stepRatio;      // largest step around the change / largest step without it
        double worstAboveDb;   // worst 100 ms window
    };

    // The stretch measured on each side: 50 ms before the change to 2 s after.
    Figures measure (const std::vector<float>& out, const std::vector<float>& withoutA,
                     const std::vector<float>& withoutB)
    {
        const size_t side = out.size() / 2;
        const size_t from = static_cast<size_t> ((kChangeAt - 0.05) * kRate);
        const size_t to = std::min (side, static_cast<size_t> ((kChangeAt + 2.0) * kRate));
        const size_t settled = static_cast<size_t> (1.0 * kRate);   // the lines full and echoing

        double reference = 0.0, around = 0.0, worst = -300.0;
        for (size_t s = 0; s < 2; ++s)
        {
            const size_t o = s * side;
            reference = std::max ({ reference, clicks::largestStep (withoutA, o + settled, o + side),
                                    clicks::largestStep (withoutB, o + settled, o + side) });
            around = std::max (around, clicks::largestStep (out, o + from, o + to));

            const size_t window = static_cast<size_t> (0.1 * kRate), hop = static_cast<size_t> (0.025 * kRate);
            for (size_t w = from; w + window <= to; w += hop)
                worst = std::max (worst, clicks::energyAboveDb (out, o + w, window, 5000.0, kRate));
        }
        return { around / reference, worst };
    }

    const char* modeName (TimeMode m)
    {
        return m == TimeMode::jump ? "jump" : (m == TimeMode::fade ? "fade" : "glide");
    }

    // One case, one signal, all three modes: the figures of each.
    std::vector<Figures> figuresFor (const Case& c, const std::vector<float>& input, const char* signalName)
    {
        std::vector<Figures> all;
        for (TimeMode mode : { TimeMode::jump, TimeMode::fade, TimeMode::glide })
        {
            const auto before = render (mode, input, c.start, c.apply, false);
            EngineControls finalControls = c.start;
            c.apply (finalControls, 1.0e9);
            const auto after = render (mode, input, finalControls, c.apply, false);
            const auto changed = render (mode, input, c.start, c.apply, true);
            const Figures f = measure (changed, before, after);
            std::printf ("%-24s %-7s %-6s  largest step %.2f x without the change, worst >5 kHz window %.1f dB\n",
                         c.name, signalName, modeName (mode), f.stepRatio, f.worstAboveDb);
            all.push_back (f);
        }
        return all;
    }
}

TEST (TimeChange, FadeAndGlideChangeTimesWithoutClicksWhereJumpClicks)
{
    const size_t frames = static_cast<size_t> (kLength * kRate);
    const auto sine = clicks::sine (440.0, kRate, frames);
    const auto speech = clicks::speechLike (kRate, frames);

    for (const Case& c : timeCases())
    {
        SCOPED_TRACE (c.name);

        const auto sineFigures = figuresFor (c, sine, "sine");
        for (int m = 1; m < 3; ++m)
        {
            SCOPED_TRACE (m == 1 ? "fade, sine" : "glide, sine");
            EXPECT_LE (sineFigures[(size_t) m].stepRatio, kStepBound);
            EXPECT_LE (sineFigures[(size_t) m].worstAboveDb, kAboveLimitDb);
        }
        if (c.jumpPhaseJumps)
        {
            EXPECT_GT (sineFigures[0].worstAboveDb, kAboveLimitDb + 20.0) << "jump shows its click";
        }

        const auto speechFigures = figuresFor (c, speech, "speech");
        for (int m = 1; m < 3; ++m)
        {
            SCOPED_TRACE (m == 1 ? "fade, speech" : "glide, speech");
            EXPECT_LE (speechFigures[(size_t) m].stepRatio, kStepBound);
        }
    }
}

// Feedback and pan steps: in fade and glide they follow over a few
// milliseconds; in jump they step at the block.
TEST (TimeChange, FadeAndGlideSmoothFeedbackAndPanSteps)
{
    const size_t frames = static_cast<size_t> (kLength * kRate);
    const auto sine = clicks::sine (440.0, kRate, frames);

    const Case gains[] = {
        { "pan step 0 -> 1", base(), [] (EngineControls& c, double) { c.left.pan = 1.0f; c.right.pan = 0.7f; }, true },
        { "feedback step 0.3 -> 0.8", base(), [] (EngineControls& c, double) { c.left.feedback = 0.8f; c.right.feedback = 0.0f; }, true },
    };

    for (const Case& c : gains)
    {
        SCOPED_TRACE (c.name);
        const auto f = figuresFor (c, sine, "sine");
        EXPECT_LE (f[1].stepRatio, kStepBound);
        EXPECT_LE (f[2].stepRatio, kStepBound);
        EXPECT_LE (f[1].worstAboveDb, kAboveLimitDb);
        EXPECT_LE (f[2].worstAboveDb, kAboveLimitDb);
    }
}

// Without a change, fade and glide read the lines exactly as jump does, so
// a steady setting sounds the same in every mode, to the bit; and a mode
// chosen while the lines run starts from where they are.
TEST (TimeChange, SteadySettingsRenderTheSameSamplesInEveryMode)
{
    const size_t frames = static_cast<size_t> (0.8 * kRate);
    const auto speech = clicks::speechLike (kRate, frames);
    EngineControls c = base();
    c.left.filterOn = c.right.filterOn = 1.0f;
    c.left.lowPass = c.right.highPass = c.right.bandPass = 1.0f;
    c.left.pan = 0.25f;

    const auto jump = render (TimeMode::jump, speech, c, {}, false);
    for (TimeMode mode : { TimeMode::fade, TimeMode::glide })
    {
        const auto other = render (mode, speech, c, {}, false);
        ASSERT_EQ (other.size(), jump.size());
        EXPECT_EQ (0, std::memcmp (other.data(), jump.data(), jump.size() * sizeof (float))) << modeName (mode);
    }

    // Switched to glide halfway with the settings held: nothing moves.
    qDelaySyncCS a, b;
    for (qDelaySyncCS* e : { &a, &b })
    {
        e->setSampleRate (static_cast<float> (kRate));
        e->update (c);
        e->update (c);
    }
    std::vector<float> x (2 * 4096), y;
    for (size_t i = 0; i < 4096; ++i)
        x[2 * i] = x[2 * i + 1] = speech[i];
    y = x;
    a.processFrames (x.data(), 2048);
    b.processFrames (y.data(), 2048);
    b.setTimeMode (TimeMode::glide);
    a.processFrames (x.data() + 4096, 2048);
    b.processFrames (y.data() + 4096, 2048);
    EXPECT_EQ (0, std::memcmp (x.data(), y.data(), x.size() * sizeof (float)));
}

// A change during a fade is not cut short: the fade in progress ends, then
// the next one starts from where it ended, and the read always settles on
// the newest setting.
TEST (TimeChange, ChangesDuringAFadeContinueAndSettleOnTheNewestTime)
{
    qDelaySyncCS e;
    e.setSampleRate (static_cast<float> (kRate));
    e.setTimeMode (TimeMode::fade);
    EngineControls c = base();
    c.left.feedback = c.right.feedback = 0.0f;
    e.update (c);

    // A ramp in the ring: frame n holds n, so the output names the distance.
    std::vector<float> frame (2);
    int n = 0;
    auto step = [&] { frame[0] = frame[1] = static_cast<float> (n++); e.processFrames (frame.data(), 1); return frame[0]; };
    for (int i = 0; i < 30000; ++i)
        step();
    const auto distance = [&] { const float out = step(); return static_cast<float> (n - 1) - out; };
    EXPECT_EQ (distance(), 11025.0f);

    c.left.delay = 0.3f;     // 13230 samples
    e.update (c);
    for (int i = 0; i < 100; ++i)
        step();
    c.left.delay = 0.2f;     // 8820 samples, arriving mid-fade
    e.update (c);

    double largest = 0.0;
    float before = step();
    for (int i = 0; i < 4000; ++i)
    {
        const float now = step();
        largest = std::max (largest, std::abs (static_cast<double> (now) - before));
        before = now;
    }
    EXPECT_EQ (distance(), 8820.0f);

    // A crossfade of two ramps 2205 and 4410 samples apart moves at most
    // 1 + 1.875 * 4410 / 1323 per sample; a cut fade would leap by thousands.
    EXPECT_LT (largest, 8.0);
}

TEST (TimeChange, GlideMovesAtABoundedSpeedAndLandsOnTheTime)
{
    qDelaySyncCS e;
    e.setSampleRate (static_cast<float> (kRate));
    e.setTimeMode (TimeMode::glide);
    EngineControls c = base();
    c.left.feedback = c.right.feedback = 0.0f;
    e.update (c);

    std::vector<float> frame (2);
    int n = 0;
    auto distance = [&] { frame[0] = frame[1] = static_cast<float> (n++); e.processFrames (frame.data(), 1); return static_cast<double> (n - 1) - frame[0]; };
    for (int i = 0; i < 30000; ++i)
        distance();

    c.left.delay = 0.5f;
    e.update (c);
    double previous = distance(), fastest = 0.0;
    for (int i = 0; i < 3 * 44100; ++i)
    {
        const double d = distance();
        fastest = std::max (fastest, std::abs (d - previous));
        previous = d;
    }
    EXPECT_EQ (previous, 22050.0);
    EXPECT_LE (fastest, timechange::kGlideMaxSpeed + 0.02);
    EXPECT_GT (fastest, timechange::kGlideMaxSpeed * 0.9);
}
