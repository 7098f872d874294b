#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include "processor/HostParameters.h"

/** The parameters of HostParameterTable as ports a host writes and the
    processor reads at each block (LV2's control ports). A port's value
    counts when it changes: a value is applied when it differs from the
    last one seen on that port, so a value the host's port still holds from
    before a restored state does not undo the state, and one that came from
    the editor (the host writes it into the port next) is not applied twice.
    The processor starts at its defaults, so those count as seen. */
class PortValues
{
public:
    explicit PortValues (DemoJuceFilter& processorToFeed) : processor (processorToFeed)
    {
        for (int i = 0; i < HostParameters::count; ++i)
        {
            lastSeen[(size_t) i].store (bitsOf (HostParameters::value (processor, i)), std::memory_order_relaxed);
            atLastBlock[(size_t) i] = bitsOf (HostParameters::value (processor, i));
        }
    }

    void connect (int index, const float* port) noexcept { ports[(size_t) index] = port; }

    /** At a block (under processLock): each port whose value is new is
        applied; the first block after a restore only counts them as seen. */
    void takeAtBlock() noexcept
    {
        take (adoptNext.load() && adoptNext.exchange (false), false);
    }

    /** Before a save (under processLock): the values the host put in the
        ports since the last block, as that block would take them; none
        right after a restore. */
    void takeBeforeSave() noexcept
    {
        if (! adoptNext.load())
            take (false, true);
    }

    /** A state was restored: the ports' values are taken as seen, not applied, at the next block. */
    void restored() noexcept { adoptNext.store (true); }

    /** A port value the host sent the UI: the same rule as at a block. */
    void fromHost (int index, float value) noexcept
    {
        if (! HostParameters::isValidIndex (index) || adoptNext.load())
            return;

        if (lastSeen[(size_t) index].exchange (bitsOf (value), std::memory_order_relaxed) != bitsOf (value))
            HostParameters::set (processor, index, value);
    }

    /** A value the editor set, which the host writes into the port next: seen already. */
    void fromEditor (int index, float value) noexcept
    {
        lastSeen[(size_t) index].store (bitsOf (value), std::memory_order_relaxed);
    }

private:
    static uint32_t bitsOf (float v) noexcept
    {
        uint32_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        return bits;
    }

    void take (bool adopt, bool onlySinceBlock) noexcept
    {
        for (int i = 0; i < HostParameters::count; ++i)
        {
            const float* port = ports[(size_t) i];

            if (port == nullptr)
                continue;

            const float v = *port;
            const uint32_t bits = bitsOf (v);
            auto& last = lastSeen[(size_t) i];

            if (! onlySinceBlock)
                atLastBlock[(size_t) i] = bits;
            else if (bits == atLastBlock[(size_t) i])
                continue;

            if (bits == last.load (std::memory_order_relaxed))
                continue;

            last.store (bits, std::memory_order_relaxed);

            if (! adopt)
                HostParameters::set (processor, i, v);
        }
    }

    DemoJuceFilter& processor;
    std::array<const float*, HostParameters::count> ports {};
    std::array<std::atomic<uint32_t>, HostParameters::count> lastSeen;
    std::array<uint32_t, HostParameters::count> atLastBlock {};   // under processLock
    std::atomic<bool> adoptNext { false };
};
