/*
 * Checks how long the wrapper keeps a chunk it handed out through effGetChunk. With messages
 * pumped, it must drop the chunk between 2000 and 2300 ms later, and an effSetChunk call must drop
 * a held one at once. The effect is opened and closed through its dispatcher, as a host would do.
 */
#include <gtest/gtest.h>
#include "vst2/JuceVSTWrapper.h"
#include "processor/DemoJuceFilter.h"
#include "tests/support/MessagePump.h"

using namespace vst;

namespace
{
intptr_t QV_VSTCALL host (AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    // Answers only the version query, with 2400; every other opcode gets 0.
    return opcode == audioMasterVersion ? 2400 : 0;
}

TEST (ChunkLifetime, TheTimerDropsAHandedOutChunkAfterTwoSeconds)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto* wrapper = new JuceVSTWrapper (host, std::make_unique<DemoJuceFilter>());
    AEffect* e = wrapper->getAeffect();
    e->dispatcher (e, effOpen, 0, 0, nullptr, 0.0f);

    void* data = nullptr;
    const auto size = e->dispatcher (e, effGetChunk, 1, 0, &data, 0.0f);
    ASSERT_GT (size, 0);
    ASSERT_NE (data, nullptr);
    const auto handedOut = juce::Time::getApproximateMillisecondCounter();
    EXPECT_TRUE (wrapper->isHoldingChunk());

    // Pumps messages in 10 ms steps so the wrapper's timer can fire; the 4000 ms cap ends the loop
    // if the chunk is never dropped.
    while (wrapper->isHoldingChunk() && juce::Time::getApproximateMillisecondCounter() - handedOut < 4000)
        qvtest::pumpMessagesFor (10);

    const auto heldFor = juce::Time::getApproximateMillisecondCounter() - handedOut;
    EXPECT_FALSE (wrapper->isHoldingChunk());
    EXPECT_GE (heldFor, 2000u);
    EXPECT_LE (heldFor, 2300u);

    // Setting a chunk releases the held one at once.
    e->dispatcher (e, effGetChunk, 0, 0, &data, 0.0f);
    EXPECT_TRUE (wrapper->isHoldingChunk());
    e->dispatcher (e, effSetChunk, 0, 0, nullptr, 0.0f);
    EXPECT_FALSE (wrapper->isHoldingChunk());

    EXPECT_EQ (e->dispatcher (e, effClose, 0, 0, nullptr, 0.0f), 1);
}
}
