// libFuzzer entry: scripts of dispatcher, audio and parameter calls (see DispatcherFuzzHarness).
#include "fuzz/DispatcherFuzzHarness.h"
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static DispatcherFuzzHarness harness;
    const auto problem = harness.run (data, size);

    if (! problem.empty())
    {
        std::fprintf (stderr, "dispatcher rule broken: %s\n", problem.c_str());
        std::abort();
    }

    // A script that may move a bank is not kept in the corpus (-1). Kept, such
    // scripts gathered there (a bank's reading gives new coverage) and were
    // mutated again and again: in a grown corpus they had been half of all
    // the time. Banks still come up in one new script in 256 and in the seeds;
    // the chunk fuzzers cover them in depth.
    return DispatcherFuzzHarness::isBankScript (data, size) ? -1 : 0;
}
