// qvhost with a CLAP module: info describes it, and render writes the same
// samples as it does through the VST module for the same options.
#include "tests/clap/ClapTestSupport.h"
#include "tests/support/RunProcess.h"

#include <gtest/gtest.h>
#include <sndfile.h>

using namespace claptest;

namespace
{
    // Runs the qvhost command-line tool as a separate process on the CLAP module. It checks what
    // info prints and that render writes the same output file as for the VST module. writeInput
    // makes a stereo 48 kHz float WAV of plucks to feed both renders. readSamples reads a rendered
    // file back as interleaved floats through libsndfile, so two renders can be compared value for
    // value.
    std::vector<float> readSamples (const std::string& path)
    {
        SF_INFO info {};
        SNDFILE* f = sf_open (path.c_str(), SFM_READ, &info);
        if (f == nullptr)
            return {};
        // Frames times channels, interleaved; an unopened file returns empty, which then fails the
        // size check in the test.
        std::vector<float> data ((size_t) (info.frames * info.channels));
        sf_readf_float (f, data.data(), info.frames);
        sf_close (f);
        return data;
    }

    void writeInput (const std::string& path)
    {
        // Two channels of 30000 frames each, indexed as [channel][frame].
        const auto channels = plucks (30000);
        SF_INFO info {};
        info.samplerate = 48000;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* f = sf_open (path.c_str(), SFM_WRITE, &info);
        ASSERT_NE (f, nullptr);
        std::vector<float> interleaved;
        // Interleaves as left, right, left, right, as libsndfile expects for frame writes.
        for (size_t i = 0; i < channels[0].size(); ++i)
            interleaved.insert (interleaved.end(), { channels[0][i], channels[1][i] });
        sf_writef_float (f, interleaved.data(), (sf_count_t) channels[0].size());
        sf_close (f);
    }
}

TEST (ClapQvhost, InfoDescribesThePlugin)
{
    const auto r = qvtest::runQvhost ({ "info", clapPath() });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    // Each expected fragment is searched as a substring anywhere in the output, so neither order
    // nor exact line layout matters.
    for (const char* line : { "Plug-in id:      com.quarvel.qv-delay-tx", "Features:        audio-effect delay stereo",
                              "Parameters:      37", "Left feedback", "0.0db", "Time mode", "Jump" })
        EXPECT_NE (r.out.find (line), std::string::npos) << line;
}

TEST (ClapQvhost, RendersTheVstModulesSamples)
{
    qvtest::TempFolder folder;
    writeInput (folder.file ("in.wav"));
    // A failed ASSERT inside writeInput returns only from writeInput, so the test checks for a
    // fatal failure here before going on.
    ASSERT_FALSE (HasFatalFailure());

    // Synced dotted eighths in ping-pong at 100 BPM in 3/4, playing; a state file sets the
    // left line's filter, the parameters the rest (by identifier, by name and by index).
    const auto chunk = makeVst (48000.0, 512);
    // Set on the VST instance before taking its chunk, so this value reaches both renders only
    // through the state file.
    chunk->setParameter (26, 0.4f);
    const auto bytes = chunk->getChunk (true);
    {
        FILE* f = std::fopen (folder.file ("state.chunk").c_str(), "wb");
        ASSERT_NE (f, nullptr);
        std::fwrite (bytes.data(), 1, bytes.size(), f);
        std::fclose (f);
    }

    const std::vector<std::string> options { "--tempo", "100", "--timesig", "3/4", "--playing", "--tail", "1", "--block", "300",
                                             "--chunk", folder.file ("state.chunk"),
                                             "--param", "fDelaySyncButton=1", "--param", "fDelayDotButton=1",
                                             "--param", "fDelayLeft=0.5", "--param", "13=0.5",
                                             "--param", "fFeedbackLeft=0.45", "--param", "fPingPongModeButton=1" };

    auto vstArguments = std::vector<std::string> { "render", vstPath(), folder.file ("in.wav"), folder.file ("vst.wav") };
    auto clapArguments = std::vector<std::string> { "render", clapPath(), folder.file ("in.wav"), folder.file ("clap.wav") };
    vstArguments.insert (vstArguments.end(), options.begin(), options.end());
    clapArguments.insert (clapArguments.end(), options.begin(), options.end());
    // The same right feedback is given by name to the CLAP render and by identifier to the VST
    // render, yet the samples must match.
    clapArguments.insert (clapArguments.end(), { "--param", "Right feedback=0.3" });
    vstArguments.insert (vstArguments.end(), { "--param", "fFeedbackRight=0.3" });

    const auto vst = qvtest::runQvhost (vstArguments);
    ASSERT_EQ (vst.exitCode, 0) << vst.err;
    const auto clap = qvtest::runQvhost (clapArguments);
    ASSERT_EQ (clap.exitCode, 0) << clap.err;

    const auto a = readSamples (folder.file ("vst.wav"));
    const auto b = readSamples (folder.file ("clap.wav"));
    // 30000 input frames plus a 1 second tail at 48 kHz, 48000 frames, times 2 channels gives
    // 156000 values.
    ASSERT_EQ (a.size(), (size_t) (30000 + 48000) * 2);
    // Exact float equality: every sample must be bit-for-bit the same, not merely close.
    EXPECT_TRUE (a == b) << "the CLAP render differs from the VST render";

    // Programs are a VST matter.
    const auto refused = qvtest::runQvhost ({ "render", clapPath(), folder.file ("in.wav"), folder.file ("x.wav"), "--program", "2" });
    // qvhost must refuse --program for a CLAP module with exit code 2.
    EXPECT_EQ (refused.exitCode, 2);
}
