#include "core/MessageThread.h"
#include <atomic>

// What every platform shares: counting the instances that use the thread.

namespace MessageThread
{
namespace
{
    std::atomic<int> instances { 0 };
}

void acquire()
{
    ensureRunning();
    ++instances;
}

void release()
{
    const int remaining = --instances;

    if (remaining < 0)
        instances = 0;   // wrappers made without the entry (in-process tests)

    if (remaining > 0)
        return;

#if ! defined(_WIN32)
    // The last instance is gone: stop the thread and shut JUCE down now,
    // outside the loader lock, so unloading the module has nothing left to
    // wait for. The next entry call starts afresh.
    if (! isThisTheMessageThread())
        stop();
#endif
}
}
