// The engine's tail: after it has passed, an impulse's echoes are 100 dB
// down whatever the lines are set to; without end while the repeats never
// decay; none while bypassed.
#include "dsp/EngineTail.h"
#include "dsp/qDelaySyncCS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    constexpr float rate = 8000.0f;   // a low rate keeps long tails quick to run

    struct Setting
    {
        const char* what;
        EngineControls controls;
    };

    EngineControls with (float delay, float feedback)
    {
        EngineControls c;
        c.left.delay = c.right.delay = delay;
        c.left.feedback = c.right.feedback = feedback;
        return c;
    }

    /** The loudest output sample from frame `from` on, for an impulse on both inputs. */
    float loudestAfter (qDelaySyncCS& engine, int from, int frames)
    {
        // The buffer is interleaved stereo, so frame i sits at indices 2i and 2i+1 and the size is
        // twice the frame count; only frame 0 carries the impulse.
        std::vector<float> data (2 * (size_t) frames, 0.0f);
        data[0] = data[1] = 1.0f;
        // The output overwrites the input in place, so data holds the engine's response from here
        // on.
        engine.processFrames (data.data(), frames);

        float loudest = 0.0f;
        // Starting at index 2 * from skips every sample before the tail has passed and searches
        // both channels of each later frame.
        for (size_t i = 2 * (size_t) from; i < data.size(); ++i)
            loudest = std::max (loudest, std::abs (data[i]));
        return loudest;
    }
}

TEST (EngineTail, AfterItTheEchoesOfAnImpulseAre100DbDown)
{
    std::vector<Setting> settings {
        { "one echo", with (0.5f, 0.0f) },
        { "some feedback", with (0.25f, 0.5f) },
        { "much feedback", with (0.1f, 0.9f) },
        { "negative feedback", with (0.2f, -0.8f) },
    };

    auto prePing = with (0.4f, 0.6f);
    prePing.left.preDelay = 0.3f;
    prePing.right.preDelay = 0.1f;
    prePing.pingPong = 1.0f;
    settings.push_back ({ "ping-pong with pre-delays", prePing });

    auto lines = with (0.05f, 0.3f);
    lines.right.delay = 0.7f;
    lines.right.feedback = 0.85f;
    settings.push_back ({ "the longer line counts", lines });

    auto resonant = with (0.05f, 0.7f);
    for (auto* line : { &resonant.left, &resonant.right })
    {
        line->filterOn = 1.0f;
        line->lowPass = 1.0f;
        line->bandPass = 1.0f;
        line->frequency = 0.8f;
        line->resonance = 1.0f;
    }
    settings.push_back ({ "resonant filters ringing", resonant });

    auto synced = with (0.4f, 0.5f);
    synced.sync = 1.0f;
    synced.dotted = 1.0f;
    synced.tempo = 90.0f;
    settings.push_back ({ "synced, dotted, at 90 BPM", synced });

    for (const auto& s : settings)
    {
        SCOPED_TRACE (s.what);
        // A fresh engine for each setting keeps one setting's echoes from leaking into the next
        // setting's measurement.
        qDelaySyncCS engine;
        engine.setSampleRate (rate);
        // Repeated updates let every setter read the others' final values before the tail is asked
        // for.
        for (int i = 0; i < 3; ++i)
            engine.update (s.controls);

        const double tail = engineTailSeconds (engine);
        ASSERT_TRUE (std::isfinite (tail));
        // The tail is rounded up to whole frames: for example, 0.5 s at 8000 Hz gives 4000, and
        // one more second (8000 frames) is then rendered past it.
        const int tailFrames = (int) std::ceil (tail * rate);
        // A limit of 1e-5 against a unit impulse is 20 * log10(1e-5) = -100 dB.
        EXPECT_LT (loudestAfter (engine, tailFrames, tailFrames + (int) rate), 1.0e-5f);
    }
}

TEST (EngineTail, GrowsWithTheFeedbackAndHasNoEndWhenTheRepeatsNeverDecay)
{
    const auto tailOf = [] (const EngineControls& c, bool bypassed = false)
    {
        qDelaySyncCS engine;
        engine.setSampleRate (rate);
        for (int i = 0; i < 3; ++i)
            engine.update (c);
        // Bypass is set after the updates, so the controls stay the same and only the bypass
        // decides the tail.
        engine.setBypass (bypassed);
        return engineTailSeconds (engine);
    };

    const double none = tailOf (with (0.5f, 0.0f));
    const double some = tailOf (with (0.5f, 0.5f));
    const double more = tailOf (with (0.5f, 0.9f));
    // Even without feedback, the single echo arrives 0.5 s late, so the tail cannot be shorter
    // than the delay.
    EXPECT_GE (none, 0.5);
    EXPECT_GT (some, none);
    EXPECT_GT (more, some);

    constexpr double endless = std::numeric_limits<double>::infinity();
    EXPECT_EQ (tailOf (with (0.5f, 1.0f)), endless);
    // A feedback magnitude just below one is also expected to count as endless, not only exactly
    // one.
    EXPECT_EQ (tailOf (with (0.5f, -0.9995f)), endless);
    EXPECT_EQ (tailOf (with (0.5f, 0.9f), true), 0.0) << "bypassed, the lines are held and silent";
}
