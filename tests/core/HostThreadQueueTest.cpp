// The host-thread queue: order, one take at a time, refusals, a full queue
// that still closes brackets, pushers and takers on several threads; and
// the idle-grace rule for hosts that lend no thread.
#include <gtest/gtest.h>
#include "core/HostThreadQueue.h"
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace
{
    // kind tells the pushers apart and index gives each pusher's order, so the checks can see both
    // loss and reordering.
    struct Item
    {
        int kind = 0;
        int index = 0;

        // Needed so that whole vectors of items compare in EXPECT_EQ.
        bool operator== (const Item& other) const { return kind == other.kind && index == other.index; }
    };

    using Items = std::vector<Item>;
    using SmallQueue = HostThreadQueue<Item, 8, 2>;
}

TEST (HostThreadQueue, TakesEachItemOnceInTheOrderPushed)
{
    HostThreadQueue<Item> queue;
    Items taken;
    const auto record = [&] (const Item& i) { taken.push_back (i); };

    EXPECT_TRUE (queue.empty());
    queue.push ({ 1, 4 });
    queue.push ({ 2, 4 });
    // A closing item keeps its place in push order: it is taken third, not first.
    queue.push ({ 3, 4 }, HostThreadQueue<Item>::Priority::closing);
    EXPECT_FALSE (queue.empty());

    // take returns how many items it delivered, and a second take on an empty queue returns 0.
    EXPECT_EQ (queue.take (record), 3u);
    EXPECT_EQ (taken, (Items { { 1, 4 }, { 2, 4 }, { 3, 4 } }));
    EXPECT_EQ (queue.take (record), 0u);
    EXPECT_EQ (taken.size(), 3u);
    EXPECT_TRUE (queue.empty());
}

TEST (HostThreadQueue, ATakeAskedForFromInsideOneReturnsAndTheRunningOneTakesWhatWasPushed)
{
    HostThreadQueue<Item> queue;
    Items taken;
    bool nested = false;

    // Held in a std::function so the lambda can name itself for the nested take.
    std::function<void (const Item&)> record = [&] (const Item& i)
    {
        taken.push_back (i);

        // The host calls back into the plug-in from inside the first delivery.
        if (! nested)
        {
            nested = true;
            queue.push ({ 9, 7 });
            // The nested take delivers nothing. The running take then goes on to deliver {9, 7},
            // which was pushed meanwhile, so the order is 1, 3, 9.
            EXPECT_EQ (queue.take (record), 0u);
            EXPECT_EQ (taken.size(), 1u) << "the nested take delivered";
        }
    };

    queue.push ({ 1, 7 });
    queue.push ({ 3, 7 });
    queue.take (record);
    EXPECT_EQ (taken, (Items { { 1, 7 }, { 3, 7 }, { 9, 7 } }));
}

TEST (HostThreadQueue, ARefusedItemAndThoseAfterItWaitForTheNextTake)
{
    HostThreadQueue<Item> queue;
    for (int i = 0; i < 5; ++i)
        queue.push ({ 0, i });

    Items taken;
    int room = 2;   // a host list with room for two
    // Returning false refuses an item; take stops there and keeps that item at the front.
    const auto intoList = [&] (const Item& i)
    {
        if (room == 0)
            return false;
        --room;
        taken.push_back (i);
        return true;
    };

    // Two are accepted and the third is refused. The next take, with room for ten, delivers the
    // remaining three in their original order.
    EXPECT_EQ (queue.take (intoList), 2u);
    room = 10;
    EXPECT_EQ (queue.take (intoList), 3u);
    EXPECT_EQ (taken, (Items { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 } }));
}

TEST (HostThreadQueue, AFullQueueRefusesOrdinaryItemsAndKeepsItsLastPlacesForClosingOnes)
{
    // Ordinary pushes stop at 8 minus 2, that is 6.
    SmallQueue queue;   // 8 places, the last 2 kept for closing items
    int pushed = 0;
    while (queue.push ({ 0, pushed }))
        ++pushed;
    EXPECT_EQ (pushed, 6);

    EXPECT_TRUE (queue.push ({ 1, 100 }, SmallQueue::Priority::closing));
    EXPECT_TRUE (queue.push ({ 1, 101 }, SmallQueue::Priority::closing));
    // Closing items may use the kept places, but once all 8 are filled even they are refused.
    EXPECT_FALSE (queue.push ({ 1, 102 }, SmallQueue::Priority::closing)) << "full to the last place";

    Items taken;
    queue.take ([&] (const Item& i) { taken.push_back (i); });
    ASSERT_EQ (taken.size(), 8u);
    // The closing items come after the six ordinary ones, in push order.
    EXPECT_EQ (taken[6], (Item { 1, 100 }));
    EXPECT_EQ (taken[7], (Item { 1, 101 }));

    // Taken, the places are free again, round the ring.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE (queue.push ({ 2, i }));

    // clear drops everything without delivering it.
    queue.clear();
    EXPECT_TRUE (queue.empty());
}

TEST (HostThreadQueue, ItemsPushedOnTwoThreadsWhileTwoThreadsTakeAreEachTakenOnceInTheirOrder)
{
    // 64 places, 4 of them kept for closing items. This is small enough that the pushers fill the
    // queue and must wait for the takers.
    HostThreadQueue<Item, 64, 4> queue;
    constexpr int perThread = 10000;
    std::vector<int> seen[2];
    std::atomic<bool> done { false };
    std::mutex seenMutex;   // the takers record; the queue itself lets one take at a time

    const auto taker = [&]
    {
        const auto record = [&] (const Item& i)
        {
            const std::lock_guard<std::mutex> lock (seenMutex);
            seen[i.kind].push_back (i.index);
        };

        while (! done.load())
            if (queue.take (record) == 0)
                std::this_thread::yield();
        // A last take after done picks up items pushed between this taker's final check and the
        // flag being set.
        queue.take (record);
    };

    const auto pusher = [&] (int kind)
    {
        for (int i = 0; i < perThread; ++i)
            while (! queue.push ({ kind, i }))
                std::this_thread::yield();   // full: wait for a take
    };

    std::thread t1 (taker), t2 (taker);
    std::thread a (pusher, 0), b (pusher, 1);
    a.join();
    b.join();
    done = true;
    t1.join();
    t2.join();
    // A taker's last take can come back empty while the other thread's take is running, so the
    // main thread takes once more after both takers have joined.
    queue.take ([&] (const Item& i) { seen[i.kind].push_back (i.index); });

    for (const auto& s : seen)
    {
        // Each pusher's items must all arrive, once each, in order 0 to perThread - 1, however
        // they were split between the two takers.
        ASSERT_EQ (s.size(), (size_t) perThread);
        for (int i = 0; i < perThread; ++i)
            ASSERT_EQ (s[(size_t) i], i);
    }
}

TEST (IdleGrace, CallsWaitForTheHostWhileItLendsAThreadOrWithinTheGraceAfterOpening)
{
    struct Case
    {
        const char* what;
        bool opened;
        uint32_t openedAt;
        bool lent;
        uint32_t now;
        bool waits;
    };

    const uint32_t grace = IdleGrace::graceMs;
    // The grace boundary is inclusive: 5000 + grace still waits, one more does not. Opening at
    // counter 0 must still count as opened. From 0xffffff00 to 0x10, unsigned subtraction gives
    // 0x110 ms elapsed, not a huge span.
    const Case cases[] = {
        { "no editor opened",                   false, 0,    false, 5000,                false },
        { "opened just now",                    true,  5000, false, 5000,                true },
        { "at the end of the grace",            true,  5000, false, 5000 + grace,        true },
        { "after the grace without idle",       true,  5000, false, 5000 + grace + 1,    false },
        { "after the grace with idle",          true,  5000, true,  5000 + grace + 1,    true },
        { "idle without an opened editor",      false, 0,    true,  5000,                true },
        { "opened at counter 0 still counts",   true,  0,    false, grace,               true },
        { "counter wrapped since opening",      true,  0xffffff00u, false, 0x10u,        true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        IdleGrace rule;
        if (c.opened)
            rule.editorOpened (c.openedAt);
        if (c.lent)
            rule.hostLent();
        // The rule waits if the host has lent a thread, or if an editor opened no more than
        // graceMs ago.
        EXPECT_EQ (rule.waitsForHostThread (c.now), c.waits);
    }
}

TEST (IdleGrace, ANewSessionForgetsTheLastHostsLending)
{
    IdleGrace rule;
    rule.editorOpened (100);
    rule.hostLent();
    // reset forgets both the lending and the opened editor.
    rule.reset();
    EXPECT_FALSE (rule.hostLendsThread());
    EXPECT_FALSE (rule.waitsForHostThread (100)) << "no editor open now";
    rule.editorOpened (5000);
    // Past the grace, only lending would make the rule wait, and the lending from before the reset
    // no longer counts.
    EXPECT_FALSE (rule.waitsForHostThread (5000 + IdleGrace::graceMs + 1)) << "this host has not lent one";
}
