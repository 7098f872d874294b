// The message thread on Windows.
#include "core/MessageThread.h"
#include "core/HostWindowOps.h"
#include <atomic>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <mutex>
#ifndef NOMINMAX
 #define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <ole2.h>

// On Windows the host's user-interface thread already runs a message loop,
// and JUCE's windows, timers and change messages ride on it: no thread of our
// own is started. JUCE's message manager belongs to one thread at a time, and
// its messages are delivered only while that thread runs a message loop.
//
// Hosts make the first entry call on whatever thread they like: a scanning or
// loading thread that ends afterwards, or stays without ever running a loop.
// So the message manager is made on the first thread that needs it, and
// moves to the calling thread whenever the thread it belongs to
//  - has ended, or
//  - has never delivered one of its messages (no loop seen on it yet).
// A thread that has delivered messages keeps it while it lives: calls from
// other threads wait for it, as they must for editor work. Waiting callers
// watch for the owner ending meanwhile and then take over themselves, so no
// call waits for a thread that is gone.
namespace MessageThread
{
namespace
{
    std::recursive_mutex stateMutex;
    bool initialised = false;
    DWORD ownerId = 0;                 // the thread the message manager belongs to
    HANDLE owner = nullptr;            // that thread, to see whether it has ended
    std::atomic<unsigned> generation { 0 };   // changes with every move
    std::atomic<bool> ownerRunsLoop { false };
    std::atomic<int> ownerBusy { 0 };  // the owner is inside a call handed to callSync
    std::atomic<bool> timersToRestart { false };

    bool ownerHasEnded()
    {
        return owner == nullptr || WaitForSingleObject (owner, 0) == WAIT_OBJECT_0;
    }

    // The message manager now belongs to the calling thread; stateMutex is held.
    void becomeOwner()
    {
        if (owner != nullptr)
            CloseHandle (owner);

        owner = nullptr;
        DuplicateHandle (GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &owner,
                         SYNCHRONIZE, FALSE, 0);
        ownerId = GetCurrentThreadId();
        ownerRunsLoop = false;
        const unsigned mine = ++generation;

        // Delivered only if this thread runs a message loop: from then on it
        // keeps the message manager while it lives.
        juce::MessageManager::callAsync ([mine]
        {
            if (generation.load() == mine)
                ownerRunsLoop = true;
        });
    }

    // Makes sure the message manager exists and belongs to a thread that can
    // deliver its messages, taking it over when its thread cannot. True when
    // it belongs to the calling thread afterwards. stateMutex is held.
    bool settleOwner()
    {
        if (! initialised)
        {
            juce::initialiseJuce_GUI();
            initialised = true;
            becomeOwner();
            return true;
        }

        // (A thread id can come again after its thread has ended.)
        if (ownerId == GetCurrentThreadId() && ! ownerHasEnded())
            return true;

        if (! ownerHasEnded() && (ownerRunsLoop.load() || ownerBusy.load() > 0))
            return false;

        // Recreates JUCE's message window on this thread. Messages still
        // queued for the old one are lost with it: the timers' start is
        // posted again, and calls waiting in callSync post theirs again.
        // JUCE undoes one OLE initialisation on this thread before it makes
        // its own: the host's, if it has one here, must not be the one that
        // goes, so one of ours comes first.
        OleInitialize (nullptr);
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        becomeOwner();
        timersToRestart = true;
        return true;
    }

    // After a move, outside stateMutex, on the new owner: JUCE's timer thread
    // is started by a message to the owner, which the move may have lost.
    // This posts it again (when the thread is not running) and runs the
    // timers that are due.
    void restartTimersAfterMove()
    {
        if (timersToRestart.exchange (false))
            juce::Timer::callPendingTimersSynchronously();
    }

    /** One call handed to the owner; run exactly once, by whoever gets it first. */
    struct Request
    {
        explicit Request (const std::function<void()>& f) : fn (f), done (CreateEventW (nullptr, TRUE, FALSE, nullptr)) {}
        ~Request() { if (done != nullptr) CloseHandle (done); }

        bool claim() { int expected = 0; return state.compare_exchange_strong (expected, 1); }
        void runClaimed() { fn(); SetEvent (done); }

        const std::function<void()>& fn;
        HANDLE done;
        std::atomic<int> state { 0 };   // 0 waiting, 1 taken
    };
}

void ensureRunning()
{
    bool owned;
    {
        std::lock_guard<std::recursive_mutex> lock (stateMutex);
        owned = settleOwner();
    }

    if (owned)
        restartTimersAfterMove();
}

bool isThisTheMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

// Ends the owner's busy mark set when a call handed to callSync started.
struct BusyRelease
{
    ~BusyRelease() { --ownerBusy; }
};

void callSync (const std::function<void()>& fn)
{
    {
        std::unique_lock<std::recursive_mutex> lock (stateMutex);

        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || settleOwner())
        {
            ++ownerBusy;   // while fn runs, nobody takes the message manager over
            lock.unlock();
            BusyRelease release;
            restartTimersAfterMove();
            fn();
            return;
        }
    }

    auto request = std::make_shared<Request> (fn);

    if (request->done == nullptr)
    {
        fn();   // no event to wait on: nothing better than running it here
        return;
    }

    unsigned postedTo = 0;

    for (;;)
    {
        bool runHere = false;
        {
            std::lock_guard<std::recursive_mutex> lock (stateMutex);

            // The owner ended (or turned out to run no loop) while this call
            // waited: take over and run it here, unless the owner has it.
            // (Should the old owner have taken it after all, it is waited for.)
            if (request->state.load() == 0 && settleOwner())
            {
                runHere = request->claim();

                if (runHere)
                    ++ownerBusy;
            }
            // A move loses the messages queued for the old owner: post again.
            else if (request->state.load() == 0 && postedTo != generation.load())
            {
                postedTo = generation.load();
                juce::MessageManager::callAsync ([request]
                {
                    if (request->claim())
                        request->runClaimed();
                });
            }
        }

        if (runHere)
        {
            BusyRelease release;
            restartTimersAfterMove();
            request->runClaimed();
            return;
        }

        if (WaitForSingleObject (request->done, 50) == WAIT_OBJECT_0)
            return;
    }
}

void stop()
{
    std::lock_guard<std::recursive_mutex> lock (stateMutex);

    if (! initialised)
        return;

    juce::shutdownJuce_GUI();
    initialised = false;
    ownerId = 0;

    if (owner != nullptr)
        CloseHandle (owner);

    owner = nullptr;
}

// The message thread is the host's window thread already: nothing to hand over.
bool beginHostLoop (HostEventLoop&) { return false; }
void endHostLoop (HostEventLoop&) {}
void hostFdReady (int) {}
void hostTimer() {}
}
