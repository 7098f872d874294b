// The host's audio thread and a control thread working on one instance at
// the same time, as the threading of the plug-in allows: no lock around
// parameter writes, program changes, renames or chunks.
#include "tests/concurrency/ConcurrentHost.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace vst;

namespace
{
TEST_F (ConcurrentHost, AudioAndControlThreadsLeaveTheStateTheControlThreadAloneWouldHaveLeft)
{
    runAndCompare (1);
}

TEST_F (ConcurrentHost, ADifferentScriptAlsoHoldsUp)
{
    runAndCompare (2);
}
}

namespace
{
// Hosts resume, suspend and change the rate from their user-interface thread at device
// changes and transport restarts, while the audio thread may be inside a block.
TEST_F (ConcurrentHost, ResumeSuspendAndRateChangesWhileABlockRuns)
{
    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 };
    std::atomic<bool> allFinite { true };
    plugin->setParameter (12, 0.1f);   // fDelayLeft
    plugin->setParameter (14, 0.5f);   // fFeedbackLeft
    plugin->resume();

    std::thread audio ([&]
    {
        std::vector<float> l (256), r (256), outL (256), outR (256);
        float* in[2] = { l.data(), r.data() };
        float* out[2] = { outL.data(), outR.data() };
        for (uint32_t n = 0; ! stop.load(); ++n)
        {
            for (size_t i = 0; i < l.size(); ++i)
                l[i] = r[i] = (float) ((n * 256 + i) % 97) / 97.0f - 0.5f;
            effect()->processReplacing (effect(), in, out, 256);
            for (size_t i = 0; i < outL.size(); ++i)
                if (! std::isfinite (outL[i]) || ! std::isfinite (outR[i]))
                    allFinite = false;
            ++blocks;
        }
    });

    const float rates[] = { 44100.0f, 48000.0f, 96000.0f, 22050.0f };
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (std::min (secondsToRun(), 2.0));
    for (int i = 0; std::chrono::steady_clock::now() < end || blocks.load() < 50; ++i)
    {
        plugin->dispatch (effMainsChanged, 0, 0);
        plugin->dispatch (effSetSampleRate, 0, 0, nullptr, rates[i % 4]);
        plugin->dispatch (effSetBlockSize, 0, 64 << (i % 4));
        plugin->dispatch (effMainsChanged, 0, 1);
        plugin->dispatch (effSetSampleRate, 0, 0, nullptr, rates[(i + 1) % 4]);
    }

    stop = true;
    audio.join();
    EXPECT_TRUE (allFinite.load());
    EXPECT_GE (blocks.load(), 50);
}
}
