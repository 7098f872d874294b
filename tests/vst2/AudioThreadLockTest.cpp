// What the module's audio-thread calls lock, seen from the host: this program
// stands in for the C library's pthread_mutex_lock (the module's references
// resolve to it first) and counts the locks the calling thread takes while
// it is inside a watched call.
#include "tests/vst2/ModuleFixture.h"
#include <dlfcn.h>
#include <pthread.h>
#include <thread>

using namespace vst;

namespace
{
thread_local bool watching = false;
thread_local int locksTaken = 0;
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    static const Lock next = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

    if (watching)
        ++locksTaken;

    return next (mutex);
}

namespace
{
VstTimeInfo timeInfo {};

intptr_t QV_VSTCALL host (AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterGetTime)
        return reinterpret_cast<intptr_t> (&timeInfo);
    return 0;
}

template <typename Call>
int locksDuring (Call&& call)
{
    locksTaken = 0;
    watching = true;
    call();
    watching = false;
    return locksTaken;
}

// With the transport running every block finds a new position and tells the
// message thread; automation arrives on the audio thread. Neither may take a
// lock other threads take, beyond the block's own processLock.
TEST (AudioThreadLocks, BlocksAndAutomationTakeNoLockButTheBlocksOwn)
{
    auto module = qvhost::VstModule::load (qvtest::modulePath());
    timeInfo.sampleRate = 48000.0;
    timeInfo.tempo = 120.0;
    timeInfo.timeSigNumerator = timeInfo.timeSigDenominator = 4;
    timeInfo.flags = kVstTransportPlaying | kVstTempoValid;

    AEffect* e = module->entry() (host);
    ASSERT_NE (e, nullptr);
    e->dispatcher (e, effOpen, 0, 0, nullptr, 0.0f);
    e->dispatcher (e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    e->dispatcher (e, effSetBlockSize, 0, 256, nullptr, 0.0f);
    e->dispatcher (e, effMainsChanged, 0, 1, nullptr, 0.0f);

    int mostInABlock = 0, mostInAutomation = 0;
    std::thread audio ([&]
    {
        std::vector<float> l (256), r (256);
        float* channels[2] = { l.data(), r.data() };

        for (int block = 0; block < 200; ++block)
        {
            timeInfo.samplePos = 256.0 * block;
            timeInfo.ppqPos = timeInfo.samplePos / 24000.0;
            mostInABlock = std::max (mostInABlock, locksDuring ([&] { e->processReplacing (e, channels, channels, 256); }));
            mostInAutomation = std::max (mostInAutomation,
                                         locksDuring ([&] { e->setParameter (e, 26, (float) (block % 10) / 10.0f); }));
        }
    });
    audio.join();

    EXPECT_LE (mostInABlock, 1);
    EXPECT_EQ (mostInAutomation, 0);

    e->dispatcher (e, effMainsChanged, 0, 0, nullptr, 0.0f);
    e->dispatcher (e, effClose, 0, 0, nullptr, 0.0f);
}
}
