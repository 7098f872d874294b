// The LV2 plug-in renders the samples the VST module renders, bit for bit:
// through lv2apply (one frame per run, no transport) against qvhost with one
// frame per block, and through this test's own lilv host sending the host's
// tempo and meter as time:Position against qvhost with the same tempo.
#include "processor/ParameterTable.h"
#include "tests/lv2/Lv2TestHost.h"
#include "tests/lv2/Lv2TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace qvlv2;

namespace
{

// An identifier and its value text. They are passed unchanged as qvhost's --param, lv2apply's -c,
// or through stof to the test host's ports.
struct Setting
{
    std::string name, value;
};

struct RenderCase
{
    const char* what;
    std::vector<Setting> settings;
};

// Two arguments per setting; for example, fDelayLeft with 0.031 becomes --param fDelayLeft=0.031.
std::vector<std::string> qvhostParams (const std::vector<Setting>& settings)
{
    std::vector<std::string> args;
    for (const auto& s : settings)
    {
        args.push_back ("--param");
        args.push_back (s.name + "=" + s.value);
    }
    return args;
}

Stereo renderWithQvhost (const std::string& in, const std::string& out, const std::vector<Setting>& settings,
                         std::vector<std::string> options)
{
    // The order is render, module, input, output, then the options, then the parameters.
    std::vector<std::string> args { "render", vstModulePath(), in, out };
    args.insert (args.end(), options.begin(), options.end());
    const auto params = qvhostParams (settings);
    args.insert (args.end(), params.begin(), params.end());
    const auto r = qvtest::runQvhost (args);
    // A failed exit is recorded, but the output file is still read.
    EXPECT_EQ (r.exitCode, 0) << r.out << r.err;
    return readWav (out);
}

// The synced case must stay fourth (index 3), since the tempo check below takes it by index.
const std::vector<RenderCase> freeCases {
    { "free delay with feedback", { { "fDelayLeft", "0.031" }, { "fDelayRight", "0.047" },
                                    { "fFeedbackLeft", "0.6" }, { "fFeedbackRight", "0.4" }, { "fMixLeft", "0.7" } } },
    { "filters: resonant high-pass and band-pass, output levels",
      { { "fDelayLeft", "0.02" }, { "fDelayRight", "0.025" }, { "fFeedbackLeft", "0.5" }, { "fFeedbackRight", "0.5" },
        { "fFilterLPButton", "0" }, { "fFilterHPButton", "1" }, { "fFilterFreqLeft", "0.44" }, { "fFilterResLeft", "0.8" },
        { "fFilterLPButtonB", "0" }, { "fFilterBPButtonB", "1" }, { "fFilterFreqRight", "0.3" },
        { "fOutputLeft", "0.8" }, { "fOutputRight", "0.3" } } },
    { "ping-pong, linked, pan and the left input to both lines",
      { { "fStereoModeButton", "0" }, { "fLinkModeButton", "1" }, { "fPingPongModeButton", "1" },
        { "fLeftSelButton", "1" }, { "fDelayLeft", "0.04" }, { "fDelayRight", "0.04" },
        { "fFeedbackLeft", "0.55" }, { "fFeedbackRight", "0.55" }, { "fPanLeft", "0.3" }, { "fMixLeft", "0.5" } } },
    { "tempo-synced dotted delay (no transport: the processor's 120 BPM)",
      { { "fDelaySyncButton", "1" }, { "fDelayDotButton", "1" }, { "fDelayLeft", "0.2" }, { "fDelayRight", "0.1" },
        { "fFeedbackLeft", "0.5" }, { "fFeedbackRight", "0.5" } } },
    { "power off", { { "fOnButton", "0" }, { "fDelayLeft", "0.01" }, { "fFeedbackLeft", "0.5" } } },
};

TEST (Lv2Render, Lv2applyRendersWhatTheVstModuleRenders)
{
    if (! qvtest::fileExists ("/usr/bin/lv2apply"))
        GTEST_SKIP() << "lv2apply missing (scripts/install-deps.sh test)";

    qvtest::TempFolder folder;
    BundleFolder bundles;
    const int rate = 44100;
    const std::string in = folder.file ("in.wav");
    // Half a second: 22050 frames at 44.1 kHz.
    writeWav (in, testSignal (rate, rate / 2), rate);

    for (const auto& c : freeCases)
    {
        SCOPED_TRACE (c.what);
        std::vector<std::string> args { "-i", in, "-o", folder.file ("lv2.wav") };
        for (const auto& s : c.settings)
            args.insert (args.end(), { "-c", s.name, s.value });
        args.push_back ("urn:quarvel:qv-delay-tx");
        const auto r = qvtest::runProcess ("lv2apply", args, toolEnvironment (bundles.path()));
        ASSERT_EQ (r.exitCode, 0) << r.out << r.err;

        const Stereo lv2 = readWav (folder.file ("lv2.wav"));
        // One-frame blocks at 120 BPM match lv2apply, which runs one frame per call and sends no
        // transport, leaving the processor at its own 120 BPM.
        const Stereo vst = renderWithQvhost (in, folder.file ("vst.wav"), c.settings, { "--block", "1", "--tempo", "120" });
        // lv2apply must have written every one of the 22050 frames.
        ASSERT_EQ (lv2.left.size(), (size_t) rate / 2);
        EXPECT_TRUE (sameBits (lv2.left, vst.left));
        EXPECT_TRUE (sameBits (lv2.right, vst.right));
    }

    // The synced case really follows a tempo: at another one the VST module differs.
    const Stereo at90 = renderWithQvhost (in, folder.file ("vst90.wav"), freeCases[3].settings,
                                          { "--block", "1", "--tempo", "90" });
    const Stereo at120 = readWav (folder.file ("vst.wav"));
    EXPECT_FALSE (sameBits (at90.left, at120.left));
}

// One transport case: tempo, meter, block size and the settings.
struct TransportCase
{
    const char* what;
    double tempo;
    int beatsPerBar, beatUnit;
    // Frames per run, used by the test host and by qvhost alike.
    uint32_t block;
    std::vector<Setting> settings;
};

TEST (Lv2Render, SyncedDelayFollowsTheTempoTheHostSends)
{
    const std::vector<Setting> synced { { "fDelaySyncButton", "1" }, { "fDelayLeft", "0.58" }, { "fDelayRight", "0.75" },
                                        { "fFeedbackLeft", "0.5" }, { "fFeedbackRight", "0.4" } };
    // The synced settings plus triplet, linked ping-pong.
    auto tripletPingPong = synced;
    tripletPingPong.insert (tripletPingPong.end(), { { "fDelayTripletButton", "1" }, { "fStereoModeButton", "0" },
                                                     { "fLinkModeButton", "1" }, { "fPingPongModeButton", "1" } });

    const std::vector<TransportCase> cases {
        { "90 BPM in 4/4, 256-frame blocks", 90.0, 4, 4, 256, synced },
        { "147 BPM in 3/4, 100-frame blocks", 147.0, 3, 4, 100, synced },
        { "200 BPM in 7/8, triplet ping-pong, 512-frame blocks", 200.0, 7, 8, 512, tripletPingPong },
    };

    qvtest::TempFolder folder;
    const int rate = 48000;
    const Stereo signal = testSignal (rate, rate);
    const std::string in = folder.file ("in.wav");
    writeWav (in, signal, rate);

    Lv2World w;
    ASSERT_NE (w.plugin, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Lv2Instance lv2 (w, rate);
        ASSERT_TRUE (lv2.valid());
        // A setting is applied by matching its name to the parameter identifiers; an unknown name
        // is skipped.
        for (const auto& s : c.settings)
            for (int i = 0; i < ParameterTable::numParameters; ++i)
                if (s.name == ParameterTable::identifiers[i])
                    lv2.controls[(size_t) i] = std::stof (s.value);

        Transport t;
        t.beatsPerMinute = c.tempo;
        // A float, because the forged time:Position carries beatsPerBar as a float.
        t.beatsPerBar = (float) c.beatsPerBar;
        t.beatUnit = c.beatUnit;
        // Queued, so the position goes out with the first block of the render below.
        lv2.sendTransport (t);

        Stereo out;
        lv2.render (signal.left, signal.right, out.left, out.right, c.block);

        // For example, 7 and 8 give "7/8". The stream prints 90.0 as 90 and 147.0 as 147.
        const std::string timesig = std::to_string (c.beatsPerBar) + "/" + std::to_string (c.beatUnit);
        std::ostringstream tempo;
        tempo << c.tempo;
        const Stereo vst = renderWithQvhost (in, folder.file ("vst.wav"), c.settings,
                                             { "--block", std::to_string (c.block), "--tempo", tempo.str(),
                                               "--timesig", timesig, "--playing" });
        EXPECT_TRUE (sameBits (out.left, vst.left));
        EXPECT_TRUE (sameBits (out.right, vst.right));

        // And not what the processor's own 120 BPM would give.
        const Stereo at120 = renderWithQvhost (in, folder.file ("vst120.wav"), c.settings,
                                               { "--block", std::to_string (c.block), "--tempo", "120" });
        EXPECT_FALSE (sameBits (out.left, at120.left));
    }
}

TEST (Lv2Render, WithoutAUridMapItStillRendersAndKeepsNoState)
{
    // lv2apply's way: instantiated with no features at all.
    Lv2World w;
    ASSERT_NE (w.plugin, nullptr);
    // false: no features at all, so no URID map.
    Lv2Instance bare (w, 44100, false);
    ASSERT_TRUE (bare.valid());
    Lv2Instance full (w, 44100);
    // Both instances get the same two control values.
    bare.controls[12] = full.controls[12] = 0.01f;
    bare.controls[14] = full.controls[14] = 0.5f;

    const Stereo signal = testSignal (44100, 8192);
    Stereo a, b;
    // 8192 frames in blocks of 512: sixteen runs each.
    bare.render (signal.left, signal.right, a.left, a.right, 512);
    full.render (signal.left, signal.right, b.left, b.right, 512);
    EXPECT_TRUE (sameBits (a.left, b.left));
    EXPECT_TRUE (sameBits (a.right, b.right));
    // Without a map the plug-in can save nothing and reports the missing feature.
    EXPECT_EQ (bare.saveDirect().status, LV2_STATE_ERR_NO_FEATURE);
}

} // namespace
