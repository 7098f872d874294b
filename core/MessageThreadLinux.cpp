// The message thread on Linux.
#include "core/MessageThread.h"
#include "core/HostWindowOps.h"
#include <atomic>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <semaphore.h>
#include <sys/mman.h>
#include <thread>
#include <vector>
#include "cmake/juce/JuceThreads.h"

extern "C" int __cxa_atexit (void (*function) (void*), void* argument, void* dso);
extern "C" void* __dso_handle;

namespace juce
{
    // Polls JUCE's message socket and X connection once; part of the Linux
    // message loop, with external linkage but in no public header.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace MessageThread
{
namespace
{
    std::mutex stateMutex;
    std::condition_variable started;
    std::thread worker;
    bool running = false;
    bool ready = false;
    std::atomic<bool> quitRequested { false };
    std::atomic<bool> wakePosted { false };
    std::atomic<bool> skipShutdown { false };
    // JUCE is initialised and not yet shut down (guarded by stateMutex).
    bool juceUp = false;

    // A host's loop has the messages: the loop below waits (parked) while
    // parkWanted holds. Both guarded by stateMutex; parkWanted is read
    // without it too, once per turn of the loop.
    std::condition_variable parkChanged;
    std::atomic<bool> parkWanted { false };
    bool parked = false;

    // Posted by the C library itself when the process exits, so the module
    // can tell an exit from an unload: at exit the loader may already have
    // finalised libX11 before this module's finaliser runs, and nothing of X
    // may be touched then. The handler is a C library function on memory the
    // module never gives back, so it stays valid after the module is unloaded.
    sem_t* processExitSignal = nullptr;

    void watchForProcessExit()
    {
        // A page of its own, never given back: the C library may post it after
        // the module is gone, so it must outlive the module (and it is not a
        // heap block that a leak checker would report at exit).
        void* page = mmap (nullptr, sizeof (sem_t), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

        if (page == MAP_FAILED)
            return;

        auto* signal = static_cast<sem_t*> (page);

        if (sem_init (signal, 0, 0) != 0)
            return;

        // Tied to a handle no library has (the semaphore's own address): every
        // handler runs at exit, but an unload runs only its own library's.
        using ExitHandler = void (*) (void*);
        const auto post = reinterpret_cast<void (*)()> (&sem_post);
        if (__cxa_atexit (reinterpret_cast<ExitHandler> (post), signal, signal) == 0)
            processExitSignal = signal;
    }

    bool processIsExiting()
    {
        int posted = 0;
        return processExitSignal != nullptr && sem_getvalue (processExitSignal, &posted) == 0 && posted > 0;
    }

    // Shuts JUCE down on the calling thread, which becomes its message thread
    // for that, and waits until every thread JUCE had started has ended:
    // afterwards nothing of JUCE runs any more. Must not be called while the
    // loop runs.
    void shutDownJuce()
    {
        {
            std::lock_guard<std::mutex> lock (stateMutex);

            if (! juceUp)
                return;

            juceUp = false;
        }

        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
            mm->setCurrentThreadAsMessageThread();

        juce::shutdownJuce_GUI();

        // The shutdown has told JUCE's threads (its timer thread) to stop and
        // waited for their functions to return; this waits for the threads
        // themselves, which are still inside the library's code until then.
        qvjuce::joinEndedJuceThreads (5000);
    }

    void run()
    {
        juce::initialiseJuce_GUI();
        auto* mm = juce::MessageManager::getInstance();
        mm->setCurrentThreadAsMessageThread();

        {
            std::lock_guard<std::mutex> lock (stateMutex);
            ready = true;
            juceUp = true;
        }
        started.notify_all();

        while (! quitRequested.load())
        {
            if (parkWanted.load())
            {
                std::unique_lock<std::mutex> lock (stateMutex);
                parked = true;
                parkChanged.notify_all();
                parkChanged.wait (lock, [] { return ! parkWanted.load() || quitRequested.load(); });

                // Taken back before the host's thread is told, so at no
                // moment do two threads both count as the message thread.
                if (! quitRequested.load())
                    mm->setCurrentThreadAsMessageThread();

                parked = false;
                parkChanged.notify_all();
                continue;
            }

            juce::dispatchNextMessageOnSystemQueue (false);
        }

        // The thread that asked for the stop may still be inside JUCE's queue,
        // posting the message that woke this loop; the queue must outlive that.
        while (! wakePosted.load())
            std::this_thread::yield();

        if (! skipShutdown.load())
            shutDownJuce();
    }

    void join (bool shutDownJuce)
    {
        std::unique_lock<std::mutex> lock (stateMutex);

        if (! running)
            return;

        // exit() called on the loop's own thread: libX11 ends the process
        // this way when the X server goes away, from whichever thread noticed,
        // which is this one while an editor is open. A thread cannot wait for
        // itself (join throws, and the exception would abort the host); the
        // loop is left where it is, never to run again, and the process ends.
        if (worker.get_id() == std::this_thread::get_id())
        {
            quitRequested = true;
            worker.detach();
            running = false;
            ready = false;
            return;
        }

        skipShutdown = ! shutDownJuce;
        wakePosted = false;
        quitRequested = true;
        parkChanged.notify_all();
        // Wake the blocking poll with an empty message so the loop sees the flag.
        juce::MessageManager::callAsync ([] {});
        wakePosted = true;
        lock.unlock();

        worker.join();

        lock.lock();
        running = false;
        ready = false;
    }
}

//==============================================================================
// The host's event loop in charge (beginHostLoop). The loops and the
// descriptors they watch are touched on the host's thread only, which is
// then JUCE's message thread, and JUCE's work there (handlers, callSync)
// holds hostWork.
//
// A host may call its loop's handlers on some other thread than the one it
// calls the view on (Carla runs a VST3 view's run loop from its engine's
// idle thread). Neither thread may then run JUCE beside the other: the
// first such call gives the messages back to the module's own thread, which
// keeps them until the last of these editors has closed. It takes hostWork,
// so it waits for work the host's thread has begun.
namespace
{
    std::vector<HostEventLoop*> hostLoops;   // the host's thread only
    std::vector<int> watchedFds;             // watched by every loop in hostLoops
    std::atomic<bool> fdsChanged { false };
    int hostDispatchDepth = 0;               // inside a handler the host called
    std::recursive_mutex hostWork;
    std::atomic<bool> hostLoopActive { false };   // the host's thread has the messages; fdWatch listens

    bool onHostThread()
    {
        return hostLoopActive.load() && juce::MessageManager::existsAndIsCurrentThread();
    }

    // The loops watch what JUCE's run loop holds now: its message queue,
    // and its X connection once a window has opened the display.
    void syncWatchedFds()
    {
        fdsChanged = false;
        auto now = juce::LinuxEventLoopInternal::getRegisteredFds();
        std::sort (now.begin(), now.end());

        for (int fd : watchedFds)
            if (! std::binary_search (now.begin(), now.end(), fd))
                for (auto* loop : hostLoops)
                    loop->unwatchFd (fd);

        for (int fd : now)
            if (! std::binary_search (watchedFds.begin(), watchedFds.end(), fd))
                for (auto* loop : hostLoops)
                    loop->watchFd (fd);

        watchedFds = std::move (now);
    }

    // JUCE adds and removes descriptors on the thread that opens or closes
    // them; the host hears of it at once, or after the handler it is inside.
    struct FdWatch final : juce::LinuxEventLoopInternal::Listener
    {
        void fdCallbacksChanged() override
        {
            fdsChanged = true;

            if (onHostThread() && hostDispatchDepth == 0)
                syncWatchedFds();
        }
    } fdWatch;

    // The module's thread stops handling messages and the caller becomes
    // the message thread. False when the thread is not running or is the
    // caller.
    bool takeOverFromOwnThread()
    {
        {
            std::unique_lock<std::mutex> lock (stateMutex);

            if (! running || ! ready || worker.get_id() == std::this_thread::get_id())
                return false;

            parkWanted = true;
        }

        // Wakes the loop from its wait for events, so it sees the request.
        juce::MessageManager::callAsync ([] {});

        std::unique_lock<std::mutex> lock (stateMutex);
        parkChanged.wait (lock, [] { return parked || ! running; });

        if (! parked)
        {
            parkWanted = false;
            return false;
        }

        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        return true;
    }

    // The module's thread is the message thread again once this returns.
    // Called with hostWork held, while hostLoopActive.
    void giveBackToOwnThread()
    {
        hostLoopActive = false;
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (fdWatch);

        std::unique_lock<std::mutex> lock (stateMutex);
        parkWanted = false;
        parkChanged.notify_all();
        parkChanged.wait (lock, [] { return ! parked; });
    }

    // A handler called on a thread that is not the one the messages moved to.
    void handlerCalledElsewhere()
    {
        if (! hostLoopActive.load())
            return;

        const std::lock_guard<std::recursive_mutex> work (hostWork);

        if (hostLoopActive.load() && ! juce::MessageManager::existsAndIsCurrentThread())
            giveBackToOwnThread();
    }
}

bool beginHostLoop (HostEventLoop& loop)
{
    const std::lock_guard<std::recursive_mutex> work (hostWork);

    if (std::find (hostLoops.begin(), hostLoops.end(), &loop) != hostLoops.end())
        return hostLoopActive.load();

    if (hostLoops.empty())
    {
        if (! takeOverFromOwnThread())
            return false;

        hostLoopActive = true;
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (fdWatch);
        hostLoops.push_back (&loop);
        syncWatchedFds();
        return true;
    }

    // Another editor's loop has the messages: only on that same thread, and
    // not once they have gone back to the module's thread.
    if (! onHostThread())
        return false;

    hostLoops.push_back (&loop);

    for (int fd : watchedFds)
        loop.watchFd (fd);

    return true;
}

void endHostLoop (HostEventLoop& loop)
{
    const std::lock_guard<std::recursive_mutex> work (hostWork);
    const auto found = std::find (hostLoops.begin(), hostLoops.end(), &loop);

    if (found == hostLoops.end())
        return;

    for (int fd : watchedFds)
        loop.unwatchFd (fd);

    hostLoops.erase (found);

    if (! hostLoops.empty())
        return;

    watchedFds.clear();

    if (hostLoopActive.load())
        giveBackToOwnThread();
}

namespace
{
    // JUCE's handlers run now when the host calls on the thread that has the
    // messages; a call from any other thread hands them back.
    template <typename Dispatch>
    void dispatchForHost (const Dispatch& dispatch)
    {
        {
            const std::lock_guard<std::recursive_mutex> work (hostWork);

            if (onHostThread())
            {
                ++hostDispatchDepth;
                dispatch();
                --hostDispatchDepth;

                if (fdsChanged.load() && hostDispatchDepth == 0 && onHostThread())
                    syncWatchedFds();

                return;
            }
        }

        handlerCalledElsewhere();
    }
}

void hostFdReady (int fd)
{
    dispatchForHost ([fd] { juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd); });
}

void hostTimer()
{
    // Each handler returns at once when there is nothing for it: the message
    // queue counts what was written to it, Xlib checks what it holds.
    dispatchForHost ([]
    {
        for (int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    });
}

void ensureRunning()
{
    std::unique_lock<std::mutex> lock (stateMutex);

    if (! running)
    {
        quitRequested = false;
        ready = false;
        worker = std::thread (run);
        running = true;

        // A host that exits with instances still open runs the exit handlers
        // with the loop alive: the thread object's destructor would then end
        // the process with std::terminate. Registered after the module's own
        // static objects, this handler runs before their destructors.
        // Tied to this module (not to the process), so unloading the module
        // drops the handler with it.
        // The exit watch is registered after it, so at exit (handlers run last
        // registered first) it is posted before abandon looks at it.
        static const bool exitHandlerRegistered = [] {
            const bool registered = __cxa_atexit ([] (void*) { abandon(); }, nullptr, &__dso_handle) == 0;
            watchForProcessExit();
            return registered;
        }();
        (void) exitHandlerRegistered;
    }

    started.wait (lock, [] { return ready; });
}

bool isThisTheMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

void callSync (const std::function<void()>& fn)
{
    bool threadRunning;
    {
        std::lock_guard<std::mutex> lock (stateMutex);
        threadRunning = running && ready;
    }

    if (hostLoopActive.load())
    {
        // While a host's loop may have the messages, the check and the work
        // are one step for handlerCalledElsewhere.
        std::unique_lock<std::recursive_mutex> work (hostWork);

        if (isThisTheMessageThread())
        {
            fn();
            return;
        }
    }

    if (! threadRunning || isThisTheMessageThread())
    {
        fn();
        return;
    }

    juce::MessageManager::getInstance()->callFunctionOnMessageThread (
        [] (void* p) -> void*
        {
            (*static_cast<const std::function<void()>*> (p))();
            return nullptr;
        },
        const_cast<std::function<void()>*> (&fn));
}

void stop()
{
    join (true);
    HostWindowOps::get().shutdown();
}

void abandon()
{
    // Shutting JUCE down unloads the X libraries, which needs the loader lock
    // that an unload holds while it runs this: on the loop's thread it would
    // wait for this thread for ever. So the loop is ended first, without
    // shutting anything down.
    join (false);

    // At process exit nothing of JUCE's shutdown runs: libX11 may be
    // finalised already. But JUCE's own threads (its timer thread) are ended
    // and waited for here, in the exit handler, before the static objects
    // they lock are destroyed by the handlers registered before it.
    if (processIsExiting())
    {
        qvjuce::stopRunningJuceThreads (2000);
        return;
    }

    // An unload with instances still open: JUCE is shut down here, on the
    // thread that holds the loader lock (taking it again is allowed there),
    // and its timer thread is stopped and waited for, so no thread runs the
    // library's code once it is unmapped. The error handler goes back to the
    // host.
    shutDownJuce();
    HostWindowOps::get().shutdown();
}
}
