// libFuzzer entry: state chunks straight into the processor (see ChunkReaderHarness).
#include "fuzz/ChunkReaderHarness.h"
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static ChunkReaderHarness harness;
    const auto problem = harness.run (data, size);

    if (! problem.empty())
    {
        std::fprintf (stderr, "chunk reader rule broken: %s\n", problem.c_str());
        std::abort();
    }

    return 0;
}
