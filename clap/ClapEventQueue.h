#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

/** The parameter events the editor causes (gesture begin, value, gesture
    end), on their way to the host: pushed on the module's message thread,
    taken by whichever host call hands the plug-in an output event list next
    (process on the audio thread, params.flush on the main or audio thread).
    One writer, one reader at a time: a take that finds another under way
    returns at once and leaves the events for the next one. Neither side
    allocates or locks. A full queue drops the newest value events, never a
    gesture's end. Free of JUCE and of the plug-in interface. */
class ClapEventQueue
{
public:
    struct Event
    {
        enum class Kind : uint8_t { gestureBegin, value, gestureEnd };
        Kind kind = Kind::value;
        uint32_t param = 0;
        double value = 0.0;
    };

    static constexpr size_t capacity = 1024;   // a power of two

    /** False when there was no room (the event is dropped). */
    bool push (const Event& event) noexcept
    {
        const size_t w = writeIndex.load (std::memory_order_relaxed);
        const size_t r = readIndex.load (std::memory_order_acquire);
        // The last few places are kept for gesture ends.
        const size_t room = event.kind == Event::Kind::value ? capacity - reserveForEnds : capacity;

        if (w - r >= room)
            return false;

        slots[w & (capacity - 1)] = event;
        writeIndex.store (w + 1, std::memory_order_release);
        return true;
    }

    bool empty() const noexcept
    {
        return readIndex.load (std::memory_order_acquire) == writeIndex.load (std::memory_order_acquire);
    }

    /** Hands each waiting event to deliver (const Event&) -> bool, in order;
        an event deliver refuses (a full host list) stays for the next take. */
    template <typename Deliver>
    void take (Deliver&& deliver) noexcept
    {
        if (taking.exchange (true, std::memory_order_acquire))
            return;

        size_t r = readIndex.load (std::memory_order_relaxed);
        const size_t w = writeIndex.load (std::memory_order_acquire);

        for (; r != w; ++r)
        {
            if (! deliver (slots[r & (capacity - 1)]))
                break;

            readIndex.store (r + 1, std::memory_order_release);
        }

        taking.store (false, std::memory_order_release);
    }

private:
    static constexpr size_t reserveForEnds = 64;

    std::array<Event, capacity> slots {};
    std::atomic<size_t> writeIndex { 0 };
    std::atomic<size_t> readIndex { 0 };
    std::atomic<bool> taking { false };
};
