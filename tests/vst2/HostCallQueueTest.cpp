// The queue of host calls an editor causes, on its own: order, one delivery
// at a time, the idle after the calls, and when calls wait for the host.
#include <gtest/gtest.h>
#include "vst2/HostCallQueue.h"
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace
{
    using Kind = HostCallQueue::Call::Kind;

    struct Made
    {
        Kind kind;
        int32_t index;

        // Equality lets EXPECT_EQ compare whole vectors of recorded calls against an expected
        // list.
        bool operator== (const Made& other) const { return kind == other.kind && index == other.index; }
    };
}

TEST (HostCallQueue, MakesEachCallOnceInOrderAndTheWantedIdleAfterThem)
{
    HostCallQueue queue;
    std::vector<Made> made;
    int idles = 0;
    const auto record = [&] (const HostCallQueue::Call& c) { made.push_back ({ c.kind, c.index }); };
    // The idle callback checks, at the moment it runs, that all three calls are already recorded,
    // so an idle made before or between the calls fails here.
    const auto idle = [&] { EXPECT_EQ (made.size(), 3u) << "the idle comes after the calls"; ++idles; };

    // The idle is asked for before any call is pushed, yet is still expected after all of them, so
    // its place follows the delivery, not the order of requests.
    queue.wantIdle();
    queue.push ({ Kind::beginEdit, 4 });
    queue.push ({ Kind::automate, 4, 0.5f });
    queue.push ({ Kind::endEdit, 4 });
    queue.deliver (record, idle);

    const std::vector<Made> expected { { Kind::beginEdit, 4 }, { Kind::automate, 4 }, { Kind::endEdit, 4 } };
    EXPECT_EQ (made, expected);
    EXPECT_EQ (idles, 1);

    // A second delivery with nothing pushed and no new wantIdle must make neither a call nor an
    // idle, so the first delivery used up both.
    queue.deliver (record, idle);
    EXPECT_EQ (made, expected);
    EXPECT_EQ (idles, 1);
}

TEST (HostCallQueue, ADeliveryAskedForFromInsideOneReturnsAndTheRunningOneTakesWhatWasPushed)
{
    HostCallQueue queue;
    std::vector<Made> made;
    bool nested = false;

    // A std::function rather than auto, so that the lambda can name itself in the nested deliver
    // call below.
    std::function<void (const HostCallQueue::Call&)> record = [&] (const HostCallQueue::Call& c)
    {
        made.push_back ({ c.kind, c.index });

        // The host calls back into the plug-in from inside the first call.
        if (! nested)
        {
            nested = true;
            queue.push ({ Kind::automate, 7 });
            // This delivery starts while the outer one is still running; it must return without
            // making the pushed automate call, which the outer delivery makes after beginEdit and
            // endEdit.
            queue.deliver (record, [] {});
            EXPECT_EQ (made.size(), 1u) << "the nested delivery made a call";
        }
    };

    queue.push ({ Kind::beginEdit, 7 });
    queue.push ({ Kind::endEdit, 7 });
    queue.deliver (record, [] {});

    const std::vector<Made> expected { { Kind::beginEdit, 7 }, { Kind::endEdit, 7 }, { Kind::automate, 7 } };
    EXPECT_EQ (made, expected);
}

TEST (HostCallQueue, CallsPushedOnTwoThreadsDuringDeliveriesAreEachMadeOnceInTheirOrder)
{
    HostCallQueue queue;
    std::vector<Made> made;
    constexpr int perThread = 20000;

    std::atomic<bool> done { false };
    // The deliverer keeps delivering while both pushers run; the last delivery after done is set
    // makes whatever was pushed after its final loop pass.
    std::thread deliverer ([&]
    {
        const auto record = [&] (const HostCallQueue::Call& c) { made.push_back ({ c.kind, c.index }); };
        while (! done.load())
            queue.deliver (record, [] {});
        queue.deliver (record, [] {});
    });

    std::thread a ([&] { for (int i = 0; i < perThread; ++i) queue.push ({ Kind::automate, i }); });
    std::thread b ([&] { for (int i = 0; i < perThread; ++i) queue.push ({ Kind::beginEdit, i }); });
    a.join();
    b.join();
    done = true;
    deliverer.join();

    // ASSERT rather than EXPECT, so that the order check below is skipped once a call is lost or
    // made twice.
    ASSERT_EQ (made.size(), (size_t) (2 * perThread));
    // Each pusher sends indices 0 to perThread-1 under its own kind, so within one kind the
    // indices must come as 0, 1, 2 and so on, while the two kinds may interleave freely: automate
    // 0, beginEdit 0, automate 1 passes.
    int nextA = 0, nextB = 0;
    for (const auto& m : made)
        EXPECT_EQ (m.index, m.kind == Kind::automate ? nextA++ : nextB++);
}

TEST (HostCallQueue, CallsWaitForTheHostWhileItLendsAThreadOrWithinTheGraceAfterOpening)
{
    struct Case
    {
        const char* what;
        bool opened;
        uint32_t openedAt;
        bool sentIdle;
        uint32_t now;
        bool waits;
    };

    const uint32_t grace = HostCallQueue::idleGraceMs;
    // The case "counter wrapped since opening" needs the time since opening taken as an unsigned
    // difference: 0x10 - 0xffffff00 is 0x110, 272 ms. The case "opened at counter 0" shows that an
    // opening time of 0 still counts as an opened editor.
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
        // Each case gets a fresh queue, so no opening or idle from an earlier case carries over.
        HostCallQueue queue;
        if (c.opened)
            queue.editorOpened (c.openedAt);
        if (c.sentIdle)
            queue.hostSentIdle();
        EXPECT_EQ (queue.waitsForHostThread (c.now), c.waits);
    }
}
