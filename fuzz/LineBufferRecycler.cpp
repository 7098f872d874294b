#include "dsp/qDelay.h"
#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

// Linked into the engine and dispatcher fuzzers (not into the replay test).
// Every engine has four delay lines, and every line allocates and zeroes a
// buffer of 750 KiB or more with new[] (more above 48 kHz, where a line is
// sized for the rate). Under AddressSanitizer each such buffer is mapped and
// unmapped again, page by page, which cost most of a run's time (the engine
// fuzzer makes two engines per run, the dispatcher fuzzer an instance per
// script and per reopening, and lines for each new rate). These operators
// keep buffers of a line's size or more for the next allocation of the same
// size (new float[n]() zeroes them again, so a run sees exactly what a fresh
// allocation gives); the loaded module uses them too, as an executable's
// operators take precedence. Every other allocation goes to the sanitizer as
// usual. The price: a delay line's buffer used after its engine was freed is
// not reported (the engine object itself still is), nor a new[] released
// with plain delete.
namespace
{
    constexpr size_t lineBytes = sizeof (float) * (size_t) qDelay::kLength;

    // Spares kept per size; the dispatcher's scripts hold a few instances
    // at most, so more would only hold memory.
    constexpr size_t sparesPerSize = 16;

    struct LineBuffers
    {
        std::mutex lock;   // the module allocates on its own threads too
        std::vector<std::pair<void*, size_t>> handedOut;
        std::map<size_t, std::vector<void*>> spare;
    };

    LineBuffers& lineBuffers()
    {
        static auto* buffers = new LineBuffers();
        return *buffers;
    }

    void* allocate (size_t size)
    {
        if (size >= lineBytes)
        {
            auto& b = lineBuffers();
            const std::lock_guard<std::mutex> guard (b.lock);
            void* p = nullptr;
            auto& spares = b.spare[size];
            if (! spares.empty())
            {
                p = spares.back();
                spares.pop_back();
            }
            else if ((p = std::malloc (size)) == nullptr)
            {
                throw std::bad_alloc();
            }
            b.handedOut.emplace_back (p, size);
            return p;
        }

        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void release (void* p) noexcept
    {
        if (p == nullptr)
            return;
        auto& b = lineBuffers();
        const std::lock_guard<std::mutex> guard (b.lock);
        const auto it = std::find_if (b.handedOut.begin(), b.handedOut.end(),
                                      [p] (const auto& entry) { return entry.first == p; });
        if (it == b.handedOut.end())
        {
            std::free (p);
            return;
        }
        const size_t size = it->second;
        b.handedOut.erase (it);
        auto& spares = b.spare[size];
        if (spares.size() < sparesPerSize)
            spares.push_back (p);
        else
            std::free (p);
    }
}

void* operator new[] (size_t size) { return allocate (size); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete[] (void* p, size_t) noexcept { release (p); }
