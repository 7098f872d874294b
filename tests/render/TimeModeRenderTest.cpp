// The time modes through the real VST 2.4 module, driven block by block as
// a host drives it: a 440 Hz sine and a speech-like sound while the left
// time steps 250 -> 500 ms, the left time is dragged in 50 steps over 0.5 s,
// sync goes on and off, dotted turns to triplet, and the host's tempo goes
// from 120 to 80 BPM. The mode reaches the module in its program chunk, as
// a VST 2.4 host's session brings it. In fade and glide no sample-to-sample
// step exceeds 1.5 x the largest of the same render without the change, and
// the sine's energy above 5 kHz stays 50 dB under the whole in every 100 ms
// window; jump's figures are printed beside. And `qvhost render --time-mode`.

#include "tests/vst2/ModuleFixture.h"
#include "tests/dsp/ClickMeasure.h"
#include "host/tool/TimeModeOption.h"

#include <cmath>
#include <sndfile.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace
{
constexpr int32_t fDelaySyncButton = 9, fDelayTripletButton = 10, fDelayDotButton = 11, fDelayLeft = 12,
                  fDelayRight = 13, fFeedbackLeft = 14, fFeedbackRight = 15, fFilterOnButton = 18, fFilterOnButtonB = 22;
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr double kChangeAt = 1.5, kLength = 3.7;

struct Change
{
    const char* name;
    std::function<void (qvhost::PluginInstance&)> start;
    std::function<void (qvhost::PluginInstance&, double sinceChange)> apply;
    bool jumpPhaseJumps;
};

std::vector<Change> changes()
{
    const auto free = [] (qvhost::PluginInstance& p, float left, float right)
    {
        p.setParameter (fDelayLeft, left);
        p.setParameter (fDelayRight, right);
    };
    return {
        { "step 250 -> 500 ms", [=] (auto& p) { free (p, 0.25f, 0.3f); },
          [] (auto& p, double) { p.setParameter (fDelayLeft, 0.5f); }, false },
        { "drag 50 steps in 0.5 s", [=] (auto& p) { free (p, 0.25f, 0.3f); },
          [] (auto& p, double t) { p.setParameter (fDelayLeft, 0.25f + 0.005f * (float) (int) std::min (50.0, 1.0 + std::floor (t / 0.01))); }, true },
        { "sync on, then off", [=] (auto& p) { free (p, 0.3f, 0.3f); },
          [] (auto& p, double t) { p.setParameter (fDelaySyncButton, t < 0.6 ? 1.0f : 0.0f); }, true },
        { "dotted -> triplet", [=] (auto& p) { free (p, 0.7f, 0.7f); p.setParameter (fDelaySyncButton, 1.0f); p.setParameter (fDelayDotButton, 1.0f); },
          [] (auto& p, double) { p.setParameter (fDelayDotButton, 0.0f); p.setParameter (fDelayTripletButton, 1.0f); }, true },
        { "tempo 120 -> 80 BPM", [=] (auto& p) { free (p, 0.7f, 0.7f); p.setParameter (fDelaySyncButton, 1.0f); p.setParameter (fDelayTripletButton, 1.0f); },
          [] (auto& p, double) { p.timeline().setTempo (80.0); }, true },
    };
}

class TimeModeRender : public qvtest::ModuleFixture
{
protected:
    // Both outputs (left, then right) of one render; the change applied
    // from kChangeAt on when `change`, from the start when `from0`.
    std::vector<float> render (int mode, const Change& c, const std::vector<float>& input, bool change, bool from0)
    {
        TearDown();
        SetUp();
        auto& p = *plugin;
        p.setParameter (fFilterOnButton, 0.0f);
        p.setParameter (fFilterOnButtonB, 0.0f);
        p.setParameter (fFeedbackLeft, 0.3f);
        p.setParameter (fFeedbackRight, 0.3f);
        c.start (p);
        if (from0)
            c.apply (p, 1.0e9);
        p.setChunk (qvhost::withTimeMode (p.getChunk (true), mode), true);

        const size_t frames = input.size();
        std::vector<float> left (frames), right (frames), in (kBlock);
        for (size_t at = 0; at < frames; at += kBlock)
        {
            const double t = (double) at / kRate - kChangeAt;
            if (change && t >= 0.0)
                c.apply (p, t);
            const int n = (int) std::min<size_t> (kBlock, frames - at);
            std::copy (input.begin() + (long) at, input.begin() + (long) at + n, in.begin());
            float* ins[2] = { in.data(), in.data() };
            float* outs[2] = { left.data() + at, right.data() + at };
            p.process (ins, outs, n);
            p.timeline().advance (n);
        }
        left.insert (left.end(), right.begin(), right.end());
        return left;
    }

    struct Figures { double stepRatio, worstAboveDb; };

    Figures measure (int mode, const Change& c, const std::vector<float>& input)
    {
        const auto before = render (mode, c, input, false, false), after = render (mode, c, input, false, true);
        const auto out = render (mode, c, input, true, false);
        const size_t side = out.size() / 2;
        const size_t from = (size_t) ((kChangeAt - 0.05) * kRate), to = std::min (side, (size_t) ((kChangeAt + 2.0) * kRate));
        const size_t window = (size_t) (0.1 * kRate), hop = (size_t) (0.025 * kRate);

        double reference = 0.0, around = 0.0, worst = -300.0;
        for (size_t o : { (size_t) 0, side })
        {
            reference = std::max ({ reference, clicks::largestStep (before, o + 44100, o + side),
                                    clicks::largestStep (after, o + 44100, o + side) });
            around = std::max (around, clicks::largestStep (out, o + from, o + to));
            for (size_t w = from; w + window <= to; w += hop)
                worst = std::max (worst, clicks::energyAboveDb (out, o + w, window, 5000.0, kRate));
        }
        return { around / reference, worst };
    }
};

const char* const modeNames[] = { "jump", "fade", "glide" };
}

TEST_F (TimeModeRender, FadeAndGlideChangeWithoutClicksThroughTheModule)
{
    const size_t frames = (size_t) (kLength * kRate);
    const auto sine = clicks::sine (440.0, kRate, frames);
    const auto speech = clicks::speechLike (kRate, frames);

    for (const Change& c : changes())
    {
        SCOPED_TRACE (c.name);
        double jumpWorst = 0.0;
        for (int mode = 0; mode < 3; ++mode)
        {
            const Figures s = measure (mode, c, sine);
            const Figures v = measure (mode, c, speech);
            std::printf ("%-24s %-6s sine: step %.2f x, worst >5 kHz %.1f dB; speech: step %.2f x\n", c.name,
                         modeNames[mode], s.stepRatio, s.worstAboveDb, v.stepRatio);
            if (mode == 0)
            {
                jumpWorst = s.worstAboveDb;
                continue;
            }
            // Where jump moves the sine's phase, its click stands well clear
            // of what the smooth modes leave: the measure sees the click.
            if (c.jumpPhaseJumps)
                EXPECT_GT (jumpWorst, s.worstAboveDb + 10.0) << "jump against " << modeNames[mode];
            EXPECT_LE (s.stepRatio, 1.5) << modeNames[mode];
            EXPECT_LE (s.worstAboveDb, -50.0) << modeNames[mode];
            EXPECT_LE (v.stepRatio, 1.5) << modeNames[mode];
        }
    }
}

// qvhost render --time-mode: jump renders what a render without the option
// does; fade differs where a time changes (the delay time moves half a second
// in); a bad name is refused.
TEST_F (TimeModeRender, QvhostRenderTakesTheTimeMode)
{
    namespace fs = std::filesystem;
    const char* dirEnv = std::getenv ("QV_BUILD_DIR");
    const std::string build = dirEnv != nullptr ? dirEnv : QV_TEST_BUILD_DIR;
    const fs::path dir = fs::temp_directory_path() / ("qv-time-mode-" + std::to_string (::getpid()));
    fs::create_directories (dir);

    const auto sine = clicks::sine (440.0, kRate, 44100);
    SF_INFO info {};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open ((dir / "in.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE (f, nullptr);
    sf_writef_float (f, sine.data(), (sf_count_t) sine.size());
    sf_close (f);

    const auto run = [&] (const std::string& options, const char* name)
    {
        const std::string command = build + "/qvhost render " + build + "/QV-DelayTX.so " + (dir / "in.wav").string() + " "
                                    + (dir / name).string() + " --param fFilterOnButton=0 --param fFilterOnButtonB=0 --param fDelayLeft=0.3 --param fDelayRight=0.3"
                                    + " --at 0.5:fDelayLeft=0.6 --at 0.5:fDelayRight=0.6 --tail 1 "
                                    + options + " > /dev/null 2>&1";
        return std::system (command.c_str());
    };
    const auto samples = [&] (const char* name)
    {
        SF_INFO i {};
        SNDFILE* s = sf_open ((dir / name).c_str(), SFM_READ, &i);
        std::vector<float> data ((size_t) (i.frames * i.channels));
        if (s != nullptr)
        {
            sf_readf_float (s, data.data(), i.frames);
            sf_close (s);
        }
        return data;
    };

    ASSERT_EQ (run ("", "plain.wav"), 0);
    ASSERT_EQ (run ("--time-mode jump", "jump.wav"), 0);
    ASSERT_EQ (run ("--time-mode Fade", "fade.wav"), 0);
    EXPECT_NE (run ("--time-mode wobble", "bad.wav"), 0);
    EXPECT_FALSE (fs::exists (dir / "bad.wav"));

    const auto plain = samples ("plain.wav");
    ASSERT_FALSE (plain.empty());
    EXPECT_EQ (samples ("jump.wav"), plain);
    EXPECT_NE (samples ("fade.wav"), plain);
    fs::remove_all (dir);
}
