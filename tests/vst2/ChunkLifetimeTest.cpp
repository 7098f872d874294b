#include <gtest/gtest.h>
#include "vst2/JuceVSTWrapper.h"
#include "processor/DemoJuceFilter.h"
#include "tests/support/MessagePump.h"
#include <cstring>
#include <thread>
#include <vector>

using namespace vst;

namespace
{
intptr_t QV_VSTCALL host (AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

std::vector<uint8_t> bytesOf (const void* data, intptr_t size)
{
    const auto* p = static_cast<const uint8_t*> (data);
    return { p, p + size };
}

// The data effGetChunk hands out is the calling thread's until it asks again
// (the timer never takes it), and a chunk set meanwhile leaves it alone.
TEST (ChunkLifetime, AHandedOutChunkIsKeptPerCallingThreadUntilItAsksAgain)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto* wrapper = new JuceVSTWrapper (host, std::make_unique<DemoJuceFilter>());
    AEffect* e = wrapper->getAeffect();
    e->dispatcher (e, effOpen, 0, 0, nullptr, 0.0f);

    void* data = nullptr;
    const auto size = e->dispatcher (e, effGetChunk, 1, 0, &data, 0.0f);
    ASSERT_GT (size, 0);
    ASSERT_NE (data, nullptr);
    const auto copy = bytesOf (data, size);
    EXPECT_EQ (wrapper->heldChunkCount(), 1);

    // Timers run (a second of them is enough to see that none takes it).
    qvtest::pumpMessagesFor (600);
    EXPECT_EQ (wrapper->heldChunkCount(), 1);

    // Given back as it is, and a second thread asks for its own.
    e->dispatcher (e, effSetChunk, 1, size, data, 0.0f);
    EXPECT_EQ (wrapper->heldChunkCount(), 1);
    std::thread other ([e] { void* d = nullptr; e->dispatcher (e, effGetChunk, 0, 0, &d, 0.0f); });
    other.join();
    EXPECT_EQ (wrapper->heldChunkCount(), 2);
    EXPECT_EQ (bytesOf (data, size), copy);

    // Asking again on this thread replaces this thread's chunk only.
    e->dispatcher (e, effGetChunk, 1, 0, &data, 0.0f);
    EXPECT_EQ (wrapper->heldChunkCount(), 2);

    // More threads than are kept: the oldest hand-outs go, never more than the limit are kept.
    std::vector<std::thread> many;
    for (int i = 0; i < JuceVSTWrapper::chunkHolders + 3; ++i)
        many.emplace_back ([e] { void* d = nullptr; e->dispatcher (e, effGetChunk, 1, 0, &d, 0.0f); });
    for (auto& t : many)
        t.join();
    EXPECT_EQ (wrapper->heldChunkCount(), JuceVSTWrapper::chunkHolders);

    EXPECT_EQ (e->dispatcher (e, effClose, 0, 0, nullptr, 0.0f), 1);
}
}
