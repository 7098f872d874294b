// libFuzzer entry: the SIMD engine against the plain reading (see EngineFuzzHarness).
#include "fuzz/EngineFuzzHarness.h"
#include <cstdio>
#include <cstdlib>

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
