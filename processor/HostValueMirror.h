#pragma once
#include <array>
#include <atomic>
#include "processor/HostParameters.h"

/** What a door whose host keeps values of its own beside the processor
    (VST3's controller) shows for each parameter of HostParameterTable, as
    a fraction of its range, and which of them the host set that have not
    reached the processor yet: those go to it with the next block that
    carries them, or when a state is saved. Any thread; each value alone. */
class HostValueMirror
{
public:
    double shown (int index) const noexcept { return values[(size_t) index].load (std::memory_order_relaxed); }

    /** What the host now shows, with nothing waiting (a block carried it, the editor set it). */
    void show (int index, double fraction) noexcept
    {
        waiting[(size_t) index].store (false);
        values[(size_t) index].store (fraction, std::memory_order_relaxed);
    }

    /** A value the host set that the processor does not have yet. */
    void hostSets (int index, double fraction) noexcept
    {
        values[(size_t) index].store (fraction, std::memory_order_relaxed);
        waiting[(size_t) index].store (true);
    }

    /** The waiting values go to the processor. */
    void takeWaiting (DemoJuceFilter& processor)
    {
        for (int i = 0; i < HostParameters::count; ++i)
            if (waiting[(size_t) i].exchange (false))
                HostParameters::set (processor, i, HostParameters::toPlain (i, shown (i)));
    }

    /** The waiting values belong to a state that another one replaces. */
    void dropWaiting() noexcept
    {
        for (auto& w : waiting)
            w.store (false);
    }

    /** Every value shown becomes the processor's. */
    void follow (DemoJuceFilter& processor)
    {
        for (int i = 0; i < HostParameters::count; ++i)
            values[(size_t) i].store (HostParameters::toNormalized (i, HostParameters::value (processor, i)),
                                      std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<double>, HostParameters::count> values {};
    std::array<std::atomic<bool>, HostParameters::count> waiting {};
};
