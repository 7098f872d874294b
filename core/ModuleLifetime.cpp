// What every loadable binary does when the system loads and unloads it.
//
// Compiled into each binary's own sources, not into a library: nothing refers
// to DllMain or to the unload hook, so the linker would leave a library's copy
// out.
#include "core/MessageThread.h"
#include <juce_core/juce_core.h>

#if defined(_WIN32)
#ifndef NOMINMAX
 #define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// Runs under the loader lock, so it does only what is safe there. Attach
// records the module handle, which JUCE needs for its window classes; the
// message manager (hidden window, OLE) is made by the first entry call on the
// host's user-interface thread instead (MessageThread). Detach through
// FreeLibrary shuts JUCE down: its timer thread is told to stop and waited
// for, and that wait ends when the thread's function returns, before the
// thread's own exit needs the loader lock. At process exit the other threads
// are gone already and the system takes everything back: nothing is touched.
extern "C" BOOL WINAPI DllMain (HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    try
    {
        if (reason == DLL_PROCESS_ATTACH)
            juce::Process::setCurrentModuleInstanceHandle (instance);
        else if (reason == DLL_PROCESS_DETACH && reserved == nullptr)
            MessageThread::stop();
    }
    catch (...)
    {
    }

    return TRUE;
}
#else
// Normally the last instance gone has stopped the message thread already. A
// host that unloads the binary with instances still alive gets the thread
// ended here, so no code runs from unmapped memory.
__attribute__((destructor)) static void qvModuleUnload()
{
    MessageThread::abandon();
}
#endif
