#pragma once
#include "lv2/Lv2Contract.h"
#include "core/HostThreadQueue.h"
#include <atomic>
#include <cstdint>
#include <mutex>

/** Carries an open editor's gestures from the message thread, where the
    editor runs, to the UI binary's sink on the host's UI thread.

    The processor reports each gesture (begin, the values, end) on the message
    thread; the reports wait here in order until the host next calls the UI
    (idle, or close) and are delivered there, because hosts record automation
    and undo on their own UI thread. A host that has not called idle within
    idleGraceMs of the opening lends no thread for it: the reports are then
    delivered from the message thread as they come (and the editor host's
    timer flushes what waited through the grace period), or the host would
    never hear of the user's changes. This is how the VST module treats a
    host that sends no effEditIdle (core/HostThreadQueue.h: IdleGrace). */
class Lv2GestureQueue : public Lv2GestureSink
{
public:
    static constexpr uint32_t idleGraceMs = IdleGrace::graceMs;

    /** Starts a session delivering to sink (on any thread the rules above allow). */
    void open (Lv2GestureSink& sink);

    /** Delivers what waits, then stops: nothing reaches the sink afterwards. */
    void close();

    /** The host lends its UI thread: delivers what waits, on it. */
    void idle();

    /** From the message thread's timer: delivers when no host thread comes. */
    void deliverIfHostLendsNoThread();

    // Lv2GestureSink: the processor's reports, on the message thread.
    void parameterChanged (int parameterIndex, float value) override;
    void gestureBegin() override;
    void gestureEnd() override;

private:
    struct Call
    {
        enum class Kind : uint8_t { value, begin, end };
        Kind kind;
        int index = 0;
        float value = 0.0f;
    };

    void push (const Call& call);
    void deliver();
    static uint32_t nowMs() noexcept;

    HostThreadQueue<Call, 256> pending;
    IdleGrace grace;

    // Held while calls reach the sink, so close never returns while the
    // message thread is still inside the sink. A host that calls back into
    // the UI from the sink finds a delivery under way and returns.
    std::recursive_mutex deliveryMutex;
    bool delivering = false;
    Lv2GestureSink* sink = nullptr;   // under deliveryMutex

    std::atomic<bool> isOpen { false };
};
