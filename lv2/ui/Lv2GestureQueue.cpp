/*
 * Queues the processor's gesture reports in order and hands them to the sink, either when the host
 * lends a thread (idle or close) or at once after the idle grace has passed with no idle. Reports
 * pushed while the queue is closed are dropped, so open must come before any gesture counts. Every
 * delivery runs under a recursive mutex with a delivering flag, so a host that calls back into the
 * UI from the sink returns without delivering twice.
 */
#include "lv2/ui/Lv2GestureQueue.h"
#include <chrono>

uint32_t Lv2GestureQueue::nowMs() noexcept
{
    // Milliseconds of the steady clock, cut to 32 bits, so the count wraps after about 49.7 days.
    return (uint32_t) std::chrono::duration_cast<std::chrono::milliseconds> (
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Lv2GestureQueue::open (Lv2GestureSink& newSink)
{
    {
        std::lock_guard<std::recursive_mutex> lock (deliveryMutex);
        sink = &newSink;
    }

    pending.clear();
    grace.reset();
    grace.editorOpened (nowMs());
    isOpen = true;
}

void Lv2GestureQueue::close()
{
    // Flushing before clearing the sink lets a gesture end from the closing editor still reach the
    // host.
    deliver();

    std::lock_guard<std::recursive_mutex> lock (deliveryMutex);
    isOpen = false;
    sink = nullptr;
}

void Lv2GestureQueue::idle()
{
    grace.hostLent();
    deliver();
}

void Lv2GestureQueue::deliverIfHostLendsNoThread()
{
    if (! grace.waitsForHostThread (nowMs()))
        deliver();
}

void Lv2GestureQueue::parameterChanged (int parameterIndex, float value)
{
    push ({ Call::Kind::value, parameterIndex, value });
}

void Lv2GestureQueue::gestureBegin()
{
    push ({ Call::Kind::begin });
}

void Lv2GestureQueue::gestureEnd()
{
    push ({ Call::Kind::end });
}

void Lv2GestureQueue::push (const Call& call)
{
    if (! isOpen.load())
        return;

    pending.push (call, call.kind == Call::Kind::end ? decltype (pending)::Priority::closing
                                                     : decltype (pending)::Priority::ordinary);

    if (! grace.waitsForHostThread (nowMs()))
        deliver();
}

void Lv2GestureQueue::deliver()
{
    std::lock_guard<std::recursive_mutex> lock (deliveryMutex);

    // A re-entrant call on the same thread passes the recursive lock and stops here; a closed
    // queue has no sink and delivers nothing.
    if (delivering || sink == nullptr)
        return;

    delivering = true;

    pending.take ([this] (const Call& call)
    {
        switch (call.kind)
        {
            case Call::Kind::value: sink->parameterChanged (call.index, call.value); break;
            case Call::Kind::begin: sink->gestureBegin(); break;
            case Call::Kind::end:   sink->gestureEnd(); break;
        }
    });

    delivering = false;
}
