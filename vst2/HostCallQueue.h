#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

/** The host calls an instance's editor causes: a gesture's automation with
    its begin/end brackets, a size request, and idle while a control is
    dragged.

    The editor runs on the module's message thread, but the host expects
    these calls on a thread of its own: Carla checks that audioMasterIdle
    comes on its main thread, and every host runs its automation recording
    and undo on its user-interface thread. So the calls wait here until the
    host next calls an editor opcode and are made there, on the host's
    thread: effEditIdle (every 5 to 100 ms in real hosts), and at the end of
    effEditOpen, effEditGetRect and effEditClose. A host that has sent no
    effEditIdle within idleGraceMs of opening the editor lends no thread at
    all; it gets the calls at once, from the thread that caused them, or it
    would never hear of the user's changes.

    Rules: calls are made in the order they were pushed, each once; one
    delivery runs at a time, and a delivery asked for while one is under way
    (a host calling back into the plug-in from one of the calls) returns at
    once, the running delivery taking what was pushed meanwhile; a wanted
    idle is made after the calls. Pushing takes a short lock; the calls are
    made outside it. Free of JUCE and of the plug-in interface. */
class HostCallQueue
{
public:
    struct Call
    {
        enum class Kind : uint8_t { automate, beginEdit, endEdit, sizeWindow };
        Kind kind;
        int32_t index = 0;
        float value = 0.0f;
        int width = 0, height = 0;
        int scaleStep = 0;   // sizeWindow for a new editor scale (percent); 0 for any other resize
    };

    static constexpr uint32_t idleGraceMs = 1000;

    /** Room for this many waiting calls before a push allocates. */
    void reserve (size_t calls)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        pending.reserve (calls);
        inDelivery.reserve (calls);
    }

    void push (const Call& call)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        pending.push_back (call);
    }

    /** One host idle, made after the waiting calls by the next delivery. */
    void wantIdle() noexcept { idleWanted = true; }

    /** The host sent effEditIdle: from now on it lends its thread. */
    void hostSentIdle() noexcept { hostLendsThread = true; }

    /** The host opened the editor at nowMs (a millisecond counter). */
    void editorOpened (uint32_t nowMs) noexcept { openedAt = std::max ((uint32_t) 1, nowMs); }

    /** Whether the calls wait for the host's thread at nowMs: the host lends
        one, or opened the editor no more than idleGraceMs ago. Without an
        editor opened by the host nobody would come for them. */
    bool waitsForHostThread (uint32_t nowMs) const noexcept
    {
        if (hostLendsThread.load())
            return true;

        const uint32_t opened = openedAt.load();
        return opened != 0 && nowMs - opened <= idleGraceMs;
    }

    /** Makes the waiting calls with deliverCall (const Call&), then a wanted
        idle with idle(), on the calling thread. */
    template <typename DeliverCall, typename Idle>
    void deliver (DeliverCall&& deliverCall, Idle&& idle)
    {
        if (delivering.exchange (true))
            return;

        for (;;)
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                inDelivery.swap (pending);
            }

            if (inDelivery.empty())
                break;

            for (const auto& call : inDelivery)
                deliverCall (call);

            inDelivery.clear();
        }

        if (idleWanted.exchange (false))
            idle();

        delivering = false;
    }

private:
    std::mutex mutex;
    std::vector<Call> pending, inDelivery;
    std::atomic<bool> delivering { false };
    std::atomic<bool> idleWanted { false };
    std::atomic<bool> hostLendsThread { false };
    std::atomic<uint32_t> openedAt { 0 };
};
