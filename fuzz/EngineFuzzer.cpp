// libFuzzer entry: the SIMD engine against the plain reading (see EngineFuzzHarness).
#include "dsp/qDelay.h"
#include "fuzz/EngineFuzzHarness.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

// Each run makes two engines with four delay lines each, and every line
// allocates and zeroes a buffer of 750 KiB. Under AddressSanitizer each such
// buffer is mapped and unmapped again, which cost most of a run's time; this
// program keeps the buffers of that one size for the next run (they are
// zeroed again as they are handed out, so a run sees exactly what a fresh
// allocation gives). Every other allocation goes to the sanitizer as usual.
namespace
{
    constexpr size_t lineBytes = sizeof (float) * (size_t) qDelay::kLength;

    struct LineBuffers
    {
        std::vector<void*> handedOut, spare;
    };

    LineBuffers& lineBuffers()
    {
        static auto* buffers = new LineBuffers();
        return *buffers;
    }

    void* allocate (size_t size)
    {
        if (size == lineBytes)
        {
            auto& b = lineBuffers();
            void* p = nullptr;
            if (! b.spare.empty())
            {
                p = b.spare.back();
                b.spare.pop_back();
            }
            else if ((p = std::malloc (size)) == nullptr)
            {
                throw std::bad_alloc();
            }
            b.handedOut.push_back (p);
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
        const auto it = std::find (b.handedOut.begin(), b.handedOut.end(), p);
        if (it == b.handedOut.end())
        {
            std::free (p);
            return;
        }
        b.handedOut.erase (it);
        b.spare.push_back (p);
    }
}

void* operator new[] (size_t size) { return allocate (size); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete[] (void* p, size_t) noexcept { release (p); }

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static EngineFuzzHarness harness;
    const auto problem = harness.run (data, size);

    if (! problem.empty())
    {
        std::fprintf (stderr, "engine rule broken: %s\n", problem.c_str());
        std::abort();
    }

    return 0;
}
