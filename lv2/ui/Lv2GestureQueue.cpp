#include "lv2/ui/Lv2GestureQueue.h"

namespace
{
    // Reserved once, so a burst of reports does not allocate on every push.
    constexpr size_t capacity = 256;
}

Lv2GestureQueue::Lv2GestureQueue()
{
    pending.reserve (capacity);
    inDelivery.reserve (capacity);
}

void Lv2GestureQueue::open (Lv2GestureSink& newSink)
{
    {
        std::lock_guard<std::recursive_mutex> lock (deliveryMutex);
        sink = &newSink;
    }
    {
        std::lock_guard<std::mutex> lock (pendingMutex);
        pending.clear();
        openedAt = std::chrono::steady_clock::now();
    }
    hostLendsThread = false;
    isOpen = true;
}

void Lv2GestureQueue::close()
{
    deliver();

    std::lock_guard<std::recursive_mutex> lock (deliveryMutex);
    isOpen = false;
    sink = nullptr;
}

void Lv2GestureQueue::idle()
{
    hostLendsThread = true;
    deliver();
}

void Lv2GestureQueue::deliverIfHostLendsNoThread()
{
    if (! waitsForHostThread())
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

bool Lv2GestureQueue::waitsForHostThread() const noexcept
{
    if (hostLendsThread.load())
        return true;

    std::chrono::steady_clock::time_point opened;
    {
        std::lock_guard<std::mutex> lock (pendingMutex);
        opened = openedAt;
    }
    return std::chrono::steady_clock::now() - opened <= std::chrono::milliseconds (idleGraceMs);
}

void Lv2GestureQueue::push (const Call& call)
{
    if (! isOpen.load())
        return;

    {
        std::lock_guard<std::mutex> lock (pendingMutex);
        pending.push_back (call);
    }

    if (! waitsForHostThread())
        deliver();
}

void Lv2GestureQueue::deliver()
{
    std::lock_guard<std::recursive_mutex> lock (deliveryMutex);

    if (delivering || sink == nullptr)
        return;

    delivering = true;

    for (;;)
    {
        {
            std::lock_guard<std::mutex> pendingLock (pendingMutex);
            inDelivery.swap (pending);
        }

        if (inDelivery.empty())
            break;

        for (const auto& call : inDelivery)
        {
            switch (call.kind)
            {
                case Call::Kind::value: sink->parameterChanged (call.index, call.value); break;
                case Call::Kind::begin: sink->gestureBegin(); break;
                case Call::Kind::end:   sink->gestureEnd(); break;
            }
        }

        inDelivery.clear();
    }

    delivering = false;
}
