#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <type_traits>

/** What an editor asks of its host (automation with its begin/end brackets,
    a new size), waiting for a thread of the host's. Editors run on the
    module's message thread, but hosts record automation and undo on a
    thread of their own and expect their callbacks there: each front door
    pushes here and takes on the host's next call that lends it a thread
    (an idle call, a timer the host runs, a process call that hands over an
    output event list).

    Rules:
    - Items are taken in the order they were pushed, each once.
    - One take runs at a time: a take asked for while another is under way
      (a host that calls back into the plug-in from a delivery, or a second
      host thread) returns at once; the running take also delivers what was
      pushed meanwhile.
    - deliver (const Item&) may refuse an item (returns false: a full host
      list); that item and the ones after it stay for the next take.
    - The queue holds capacity items. A full queue refuses ordinary items
      and keeps its last reservedForClosing places for closing ones (a
      gesture's end), so a bracket once opened is always closed.
    - Pushing takes a short lock that only pushers share (they may be on
      several threads, never the audio thread); taking neither locks nor
      allocates, so a take may run on the audio thread. Nothing allocates
      after construction.

    Free of JUCE and of every plug-in interface. */
template <typename Item, size_t capacity = 1024, size_t reservedForClosing = 64>
class HostThreadQueue
{
    static_assert (capacity >= 2 && (capacity & (capacity - 1)) == 0, "a power of two");
    static_assert (reservedForClosing < capacity, "room left for ordinary items");
    static_assert (std::is_trivially_copyable<Item>::value, "items are copied into place");

public:
    enum class Priority : uint8_t { ordinary, closing };

    /** False when there was no room (the item is dropped). */
    bool push (const Item& item, Priority priority = Priority::ordinary) noexcept
    {
        const std::lock_guard<std::mutex> lock (pushMutex);
        const size_t w = writeIndex.load (std::memory_order_relaxed);
        const size_t r = readIndex.load (std::memory_order_acquire);
        const size_t room = priority == Priority::closing ? capacity : capacity - reservedForClosing;

        if (w - r >= room)
            return false;

        slots[w & (capacity - 1)] = item;
        writeIndex.store (w + 1, std::memory_order_release);
        return true;
    }

    bool empty() const noexcept
    {
        return readIndex.load (std::memory_order_acquire) == writeIndex.load (std::memory_order_acquire);
    }

    /** Hands the waiting items to deliver, in order, on the calling thread;
        deliver returns bool (false keeps the item) or nothing. Returns how
        many were delivered. */
    template <typename Deliver>
    size_t take (Deliver&& deliver)
    {
        if (taking.exchange (true, std::memory_order_acquire))
            return 0;

        size_t delivered = 0;
        size_t r = readIndex.load (std::memory_order_relaxed);

        for (;;)
        {
            const size_t w = writeIndex.load (std::memory_order_acquire);

            if (r == w)
                break;

            // Copied out first: the slot is the pushers' again once read.
            const Item item = slots[r & (capacity - 1)];

            if (! accept (deliver, item))
                break;

            readIndex.store (++r, std::memory_order_release);
            ++delivered;
        }

        taking.store (false, std::memory_order_release);
        return delivered;
    }

    /** Drops whatever waits (a host gone, nobody to deliver to). */
    void clear() noexcept
    {
        const std::lock_guard<std::mutex> lock (pushMutex);
        readIndex.store (writeIndex.load (std::memory_order_relaxed), std::memory_order_release);
    }

private:
    template <typename Deliver>
    static bool accept (Deliver& deliver, const Item& item)
    {
        if constexpr (std::is_same<decltype (deliver (item)), bool>::value)
            return deliver (item);
        else
        {
            deliver (item);
            return true;
        }
    }

    std::array<Item, capacity> slots {};
    std::mutex pushMutex;
    std::atomic<size_t> writeIndex { 0 };
    std::atomic<size_t> readIndex { 0 };
    std::atomic<bool> taking { false };
};

/** Whether a host lends a thread for the editor's calls. A host that has
    called the editor's idle (or run its timer) once does, for good. One
    that has not within graceMs of the editor's opening lends none: the
    calls are then made at once from the thread that caused them, or the
    host would never hear of the user's changes (the module's own timer
    makes those that waited through the grace period). Before the host has
    opened an editor nobody would come for the calls either: they are made
    at once. Times are a millisecond counter that may wrap. */
class IdleGrace
{
public:
    static constexpr uint32_t graceMs = 1000;

    /** The host opened the editor at nowMs; a new opening starts a new grace. */
    void editorOpened (uint32_t nowMs) noexcept
    {
        openedAt.store (nowMs == 0 ? 1u : nowMs);
    }

    /** The host called on a thread it lends (idle, its timer). */
    void hostLent() noexcept { lends.store (true); }

    bool hostLendsThread() const noexcept { return lends.load(); }

    /** Whether calls made at nowMs wait for the host's thread. */
    bool waitsForHostThread (uint32_t nowMs) const noexcept
    {
        if (lends.load())
            return true;

        const uint32_t opened = openedAt.load();
        return opened != 0 && nowMs - opened <= graceMs;
    }

    /** Forgets the host's lending and the opening (an editor session ends). */
    void reset() noexcept
    {
        lends.store (false);
        openedAt.store (0);
    }

private:
    std::atomic<bool> lends { false };
    std::atomic<uint32_t> openedAt { 0 };
};
