// The module through its entry point across the host's lifecycle calls: a
// resume after a suspend starts from silence while the power switch keeps
// its frozen repeats, and the delay lines hold every delay the controls allow
// at high sample rates, whichever order the host sends rate and resume in.
#include "tests/vst2/ModuleFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace vst;

namespace
{
constexpr int32_t fOnButton = 0, fPreDelayLeft = 7, fPreDelayRight = 8, fDelaySyncButton = 9, fDelayDotButton = 11,
                  fDelayLeft = 12, fDelayRight = 13, fFeedbackLeft = 14, fFeedbackRight = 15, fFilterOnButton = 18,
                  fFilterLPButton = 19, fFilterOnButtonB = 22, fFilterLPButtonB = 23, fFilterFreqLeft = 26,
                  fFilterResLeft = 27, fFilterFreqRight = 28, fFilterResRight = 29, fMixLeft = 30, fMixRight = 31;

struct Stereo
{
    std::vector<float> left, right;
};

class ModuleLifecycle : public qvtest::ModuleFixture
{
protected:
    /** Wet only, no filters, no feedback: each line gives back a clean click. */
    void cleanLines()
    {
        for (int32_t i : { fFilterOnButton, fFilterOnButtonB, fFeedbackLeft, fFeedbackRight })
            plugin->setParameter (i, 0.0f);
        plugin->setParameter (fMixLeft, 1.0f);
        plugin->setParameter (fMixRight, 1.0f);
    }

    /** `frames` of input (a click on both sides at frame 0 if asked) in
        blocks of 512 frames, as the host sends them. */
    Stereo render (int frames, bool click)
    {
        std::vector<float> in ((size_t) frames, 0.0f);
        if (click && frames > 0)
            in[0] = 1.0f;
        Stereo out { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };

        for (int start = 0; start < frames; start += 512)
        {
            float* blockIn[2] = { in.data() + start, in.data() + start };
            float* blockOut[2] = { out.left.data() + start, out.right.data() + start };
            plugin->process (blockIn, blockOut, std::min (512, frames - start));
        }
        return out;
    }

    static float peak (const std::vector<float>& x)
    {
        float p = 0.0f;
        for (float v : x)
            p = std::max (p, std::abs (v));
        return p;
    }

    /** The first frame above half scale, or -1. */
    static long firstEcho (const std::vector<float>& x)
    {
        for (size_t i = 0; i < x.size(); ++i)
            if (std::abs (x[i]) > 0.5f)
                return (long) i;
        return -1;
    }
};

// Echoes with long feedback (one line through a resonant low-pass) are
// playing when the host suspends; what follows the next resume is silence.
TEST_F (ModuleLifecycle, ResumeAfterSuspendStartsFromSilence)
{
    cleanLines();
    plugin->setParameter (fDelayLeft, 0.25f);
    plugin->setParameter (fDelayRight, 0.1f);
    plugin->setParameter (fFeedbackLeft, 0.9f);
    plugin->setParameter (fFeedbackRight, 0.9f);
    for (int32_t i : { fFilterOnButtonB, fFilterLPButtonB })
        plugin->setParameter (i, 1.0f);
    plugin->setParameter (fFilterFreqRight, 0.2f);
    plugin->setParameter (fFilterResRight, 0.9f);

    plugin->resume();
    const Stereo before = render (22050, true);
    ASSERT_GT (peak (before.left), 0.1f);
    ASSERT_GT (peak (before.right), 0.1f);

    plugin->suspend();
    plugin->resume();
    const Stereo after = render (44100, false);
    EXPECT_LT (peak (after.left), 1e-6f);
    EXPECT_LT (peak (after.right), 1e-6f);

    // The same when the host goes straight to a block after the suspend
    // (the host library does not resume: it did not see the suspend).
    render (22050, true);
    plugin->dispatch (effMainsChanged, 0, 0);
    const Stereo straight = render (44100, false);
    EXPECT_LT (peak (straight.left), 1e-6f);
    EXPECT_LT (peak (straight.right), 1e-6f);
}

// A second resume while running is not a new start: the echo stays.
TEST_F (ModuleLifecycle, ResumeWhileRunningKeepsTheEcho)
{
    cleanLines();
    plugin->setParameter (fDelayLeft, 0.25f);
    plugin->resume();
    const Stereo first = render (5000, true);
    plugin->dispatch (effMainsChanged, 0, 1);
    const Stereo rest = render (10000, false);
    EXPECT_EQ (firstEcho (rest.left), 11025 - 5000);
}

// The power switch freezes the lines and keeps them: switched on again, the
// echo continues where it stopped.
TEST_F (ModuleLifecycle, PowerOffStillFreezesTheRepeats)
{
    cleanLines();
    plugin->setParameter (fDelayLeft, 0.25f);
    plugin->resume();
    render (5120, true);

    plugin->setParameter (fOnButton, 0.0f);
    const Stereo off = render (30000, false);
    EXPECT_EQ (peak (off.left), 0.0f);

    plugin->setParameter (fOnButton, 1.0f);
    const Stereo on = render (10000, false);
    EXPECT_EQ (firstEcho (on.left), 11025 - 5120);
}

struct LongCase
{
    const char* what;
    int rate;
    bool synced;
    long left, right;   // frames of the first echo: left delay, right pre-delay + delay
};

void PrintTo (const LongCase& c, std::ostream* os) { *os << c.what; }

class LongDelays : public ModuleLifecycle, public testing::WithParamInterface<LongCase>
{
};

// Free: 1 s on the left, 1 s of pre-delay and 1 s of delay on the right.
// Synced at 90 BPM, dotted: a whole bar (4 s) on the left, 1 s of pre-delay
// and a half (2 s) on the right. 44.1 and 48 kHz keep the lines they always
// had (4.0 s is one sample too long at 48 kHz).
TEST_P (LongDelays, ReachedAtTheirWholeLength)
{
    const LongCase& c = GetParam();
    plugin->setSampleRate (c.rate);
    plugin->timeline().setTempo (90.0);
    cleanLines();
    plugin->setParameter (fPreDelayRight, 1.0f);
    if (c.synced)
    {
        plugin->setParameter (fDelaySyncButton, 1.0f);
        plugin->setParameter (fDelayDotButton, 1.0f);
        plugin->setParameter (fDelayLeft, 1.0f);
        plugin->setParameter (fDelayRight, 0.99f);
    }
    else
    {
        plugin->setParameter (fDelayLeft, 1.0f);
        plugin->setParameter (fDelayRight, 1.0f);
    }

    plugin->resume();
    const Stereo out = render ((int) std::max (c.left, c.right) + 1000, true);
    EXPECT_EQ (firstEcho (out.left), c.left);
    EXPECT_EQ (firstEcho (out.right), c.right);
}

INSTANTIATE_TEST_SUITE_P (Table, LongDelays, testing::Values (
    LongCase { "free_44100", 44100, false, 44100, 88200 },
    LongCase { "synced_44100", 44100, true, 176400, 132300 },
    LongCase { "synced_48000", 48000, true, 191999, 144000 },
    LongCase { "free_96000", 96000, false, 96000, 192000 },
    LongCase { "synced_96000", 96000, true, 384000, 288000 },
    LongCase { "free_192000", 192000, false, 192000, 384000 },
    LongCase { "synced_192000", 192000, true, 768000, 576000 },
    LongCase { "free_384000", 384000, false, 384000, 768000 },
    LongCase { "synced_384000", 384000, true, 1536000, 1152000 }),
    [] (const auto& info) { return std::string (info.param.what); });

// The longest synced time 44.1 kHz reaches (a dotted bar at 84 BPM, 4.29 s)
// lasts as long at every higher rate the lines are sized for; 48 kHz keeps
// the lines it always had and cuts it at 191999 samples.
TEST_F (ModuleLifecycle, HigherRatesReachWhatTheLowestReaches)
{
    const auto secondsToEcho = [this] (int rate)
    {
        plugin->setSampleRate (rate);
        plugin->timeline().setTempo (84.0);
        cleanLines();
        plugin->setParameter (fDelaySyncButton, 1.0f);
        plugin->setParameter (fDelayDotButton, 1.0f);
        plugin->setParameter (fDelayLeft, 1.0f);
        plugin->resume();
        const Stereo out = render ((int) (rate * 4.4), true);
        return (double) firstEcho (out.left) / rate;
    };

    const double at44 = secondsToEcho (44100);
    ASSERT_GT (at44, 4.28);
    EXPECT_EQ (secondsToEcho (48000), 191999.0 / 48000);
    for (const int rate : { 96000, 192000, 384000 })
        EXPECT_NEAR (secondsToEcho (rate), at44, 1.0 / 44100) << rate;
}

// Audacity's order: resumed at 44.1 kHz, then the project's rate without a
// new resume. The lines are made long enough when the rate is set, not in
// the block that first runs at it.
TEST_F (ModuleLifecycle, RateAfterResumeGetsLinesLongEnough)
{
    plugin->dispatch (effSetSampleRate, 0, 0, nullptr, 44100.0f);
    plugin->dispatch (effMainsChanged, 0, 1);
    plugin->dispatch (effStartProcess);
    render (512, false);

    plugin->dispatch (effSetSampleRate, 0, 0, nullptr, 384000.0f);
    plugin->dispatch (effSetBlockSize, 0, 512);
    cleanLines();
    plugin->setParameter (fDelayLeft, 1.0f);
    render (2048, false);   // the new delay time settles

    const Stereo out = render (384000 + 1000, true);
    EXPECT_EQ (firstEcho (out.left), 384000);
}
}
