// A host that shows the editor once and then ends in one of the ways real hosts end:
//   qv_exit_after_editor MODULE exit-closed   closes the instance, exits without unloading
//   qv_exit_after_editor MODULE exit-open     exits with the instance still open
//   qv_exit_after_editor MODULE unload        closes and unloads, then checks that its own
//                                             X error handler is the one installed again
//   qv_exit_after_editor MODULE unload-open   unloads with the editor and the instance still
//                                             open, stays a while, then exits
//   qv_exit_after_editor MODULE server-gone   ends the X server (its process id in
//                                             QV_X_SERVER_PID) with the editor open, then
//                                             waits: libX11 ends the process from the
//                                             plug-in's message thread, which notices first
// It brings in libX11 at run time (with dlopen) before it loads the module, as hosts with
// plug-in toolkits do; at exit the loader then finalises libX11 before the module.
#include "host/PluginInstance.h"
#include "host/VstModule.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <dlfcn.h>
#include <sys/types.h>
#include <memory>
#include <string>
#include <thread>

namespace
{
struct XDisplay;
struct XErrorEventStub;
using XErrorHandlerFn = int (*) (XDisplay*, XErrorEventStub*);

struct Xlib
{
    void* library = nullptr;
    XDisplay* (*openDisplay) (const char*) = nullptr;
    unsigned long (*defaultRootWindow) (XDisplay*) = nullptr;
    unsigned long (*createSimpleWindow) (XDisplay*, unsigned long, int, int, unsigned, unsigned, unsigned,
                                         unsigned long, unsigned long) = nullptr;
    int (*mapWindow) (XDisplay*, unsigned long) = nullptr;
    int (*sync) (XDisplay*, int) = nullptr;
    XErrorHandlerFn (*setErrorHandler) (XErrorHandlerFn) = nullptr;

    bool load()
    {
        library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (library == nullptr)
            return false;
        openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (library, "XOpenDisplay"));
        defaultRootWindow = reinterpret_cast<decltype (defaultRootWindow)> (dlsym (library, "XDefaultRootWindow"));
        createSimpleWindow = reinterpret_cast<decltype (createSimpleWindow)> (dlsym (library, "XCreateSimpleWindow"));
        mapWindow = reinterpret_cast<decltype (mapWindow)> (dlsym (library, "XMapWindow"));
        sync = reinterpret_cast<decltype (sync)> (dlsym (library, "XSync"));
        setErrorHandler = reinterpret_cast<decltype (setErrorHandler)> (dlsym (library, "XSetErrorHandler"));
        return openDisplay && defaultRootWindow && createSimpleWindow && mapWindow && sync && setErrorHandler;
    }
};

int hostErrorHandler (XDisplay*, XErrorEventStub*)
{
    return 0;
}
}

// What this host leaves behind on purpose when it exits without cleaning up;
// kept reachable (and visible outside this file, so the stores stay), so a
// leak checker does not count it.
std::shared_ptr<qvhost::VstModule>* keptModule = nullptr;
qvhost::PluginInstance* keptInstance = nullptr;
void* keptDisplay = nullptr;
void* keptEffect = nullptr;

namespace
{
intptr_t QV_VSTCALL plainHost (vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == vst::audioMasterVersion ? 2400 : 0;
}

// Straight through dlopen: the instance, its editor open, is never closed,
// and the library is unloaded under it.
int unloadWithEditorOpen (const char* path, Xlib& x)
{
    void* library = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    auto entry = library != nullptr ? reinterpret_cast<vst::EntryProc> (dlsym (library, "VSTPluginMain")) : nullptr;
    vst::AEffect* effect = entry != nullptr ? entry (plainHost) : nullptr;
    if (effect == nullptr)
        return 9;

    XDisplay* display = x.openDisplay (nullptr);
    if (display == nullptr)
        return 4;
    keptDisplay = display;
    const unsigned long parent = x.createSimpleWindow (display, x.defaultRootWindow (display), 0, 0, 525, 312, 0, 0, 0);
    x.mapWindow (display, parent);
    x.sync (display, 0);

    effect->dispatcher (effect, vst::effOpen, 0, 0, nullptr, 0.0f);
    if (effect->dispatcher (effect, vst::effEditOpen, 0, (intptr_t) display, (void*) (uintptr_t) parent, 0.0f) != 1)
        return 5;
    for (int i = 0; i < 20; ++i)
    {
        effect->dispatcher (effect, vst::effEditIdle, 0, 0, nullptr, 0.0f);
        std::this_thread::sleep_for (std::chrono::milliseconds (15));
    }

    keptEffect = effect;
    if (dlclose (library) != 0)
        return 10;
    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    std::puts ("unloaded with the editor open");
    return 0;
}
}

int main (int argc, char** argv)
{
    if (argc != 3)
        return 2;

    const std::string mode = argv[2];
    Xlib x;
    if (! x.load())
        return 3;
    if (mode == "unload-open")
        return unloadWithEditorOpen (argv[1], x);
    auto module = std::make_unique<std::shared_ptr<qvhost::VstModule>> (qvhost::VstModule::load (argv[1]));
    auto instance = std::make_unique<qvhost::PluginInstance> (*module, 48000.0, 256);
    instance->open();

    XDisplay* display = x.openDisplay (nullptr);
    if (display == nullptr)
        return 4;
    keptDisplay = display;
    x.setErrorHandler (hostErrorHandler);

    const unsigned long parent = x.createSimpleWindow (display, x.defaultRootWindow (display), 0, 0, 525, 312, 0, 0, 0);
    x.mapWindow (display, parent);
    x.sync (display, 0);

    if (instance->dispatch (vst::effEditOpen, 0, (intptr_t) display, (void*) (uintptr_t) parent) != 1)
        return 5;
    for (int i = 0; i < 20; ++i)
    {
        instance->dispatch (vst::effEditIdle);
        std::this_thread::sleep_for (std::chrono::milliseconds (15));
    }
    if (mode == "server-gone")
    {
        const char* server = std::getenv ("QV_X_SERVER_PID");
        if (server == nullptr || kill ((pid_t) std::atoi (server), SIGKILL) != 0)
            return 8;
        keptInstance = instance.release();
        keptModule = module.release();
        std::this_thread::sleep_for (std::chrono::seconds (20));
        return 7;   // nobody ended the process
    }

    instance->dispatch (vst::effEditClose);

    if (mode == "exit-open")
    {
        std::puts ("leaving with the instance open and the module loaded");
        keptInstance = instance.release();
        keptModule = module.release();
        return 0;
    }

    instance.reset();

    if (mode == "exit-closed")
    {
        std::puts ("leaving with the module loaded");
        keptModule = module.release();
        return 0;
    }

    module.reset();   // the last owner: the module is unloaded here
    const XErrorHandlerFn current = x.setErrorHandler (hostErrorHandler);
    std::printf ("error handler after unload: %s\n", current == hostErrorHandler ? "the host's" : "another");
    return current == hostErrorHandler ? 0 : 6;
}
