#pragma once
#include <functional>

/** The JUCE message thread of this module.

    On Linux nothing runs JUCE's message loop inside a host: hosts call the
    entry, the editor opcodes and the idle opcode on whatever threads they
    like (one thread, a separate X11 thread, or idle not at all). So the
    module runs its own message thread, shared by all its instances: timers,
    change messages, the editor's painting and mouse handling all happen
    there, whatever the host does. Work that must not race with them
    (closing an instance, opening or closing an editor) is handed to it with
    callSync. The thread starts with the first instance and stops when the
    module is unloaded; no window-system connection is made until an editor
    is opened.

    The host, though, expects its callbacks on a thread of its own, so the
    host calls the editor causes are not made on this thread: a front door
    queues them for the host's next call (core/HostThreadQueue.h, whose
    header gives the rules).

    Formats whose hosts run an event loop for the plug-in (VST3's IRunLoop,
    CLAP's timer and file-descriptor support) hand the messages to it while
    an editor is open there: beginHostLoop. JUCE's message manager then
    belongs to the host's thread, the host watches JUCE's descriptors (its
    message queue and its X connection) and calls back when one is ready,
    and the module's own thread waits until the last such editor has closed.

    One implementation per platform: MessageThreadLinux.cpp,
    MessageThreadWin32.cpp; MessageThread.cpp holds what they share. */
namespace MessageThread
{
    /** Starts the thread if needed and returns once its message manager exists.
        On Windows no thread is started: the message manager is made on the
        calling thread, or moves to it when the thread it belonged to has
        ended or has never run a message loop (MessageThreadWin32.cpp). */
    void ensureRunning();

    /** Runs fn on the message thread and waits for it; runs it directly when
        called there (or when no message thread runs). fn must not throw. */
    void callSync (const std::function<void()>& fn);

    bool isThisTheMessageThread();

    /** An instance begins: starts the message thread when needed. */
    void acquire();

    /** An instance has ended. When it was the last, the Linux message thread
        stops and JUCE shuts down; the next instance starts them again. */
    void release();

    /** A host's event loop that watches file descriptors for the module and
        calls it back, on the host's thread, when one is ready to read. */
    class HostEventLoop
    {
    public:
        virtual ~HostEventLoop() = default;
        /** Asks the host to watch fd; false when it will not. */
        virtual bool watchFd (int fd) = 0;
        virtual void unwatchFd (int fd) = 0;
    };

    /** Called on the host's thread as an editor opens in a host that offers
        its event loop. From then on JUCE's messages and window events are
        handled on that thread, in hostFdReady and hostTimer calls only, until
        the last loop has ended (endHostLoop): then the module's own thread
        takes them over again. Every editor open in such a host begins its
        own loop (all on one host thread). False when the calling thread
        cannot take the messages over; the module's thread goes on then.
        Windows: false, the message thread is the host's window thread there. */
    bool beginHostLoop (HostEventLoop& loop);

    /** The editor that began loop is closing (the host's thread). */
    void endHostLoop (HostEventLoop& loop);

    /** The host says fd is ready: its JUCE handler runs now. */
    void hostFdReady (int fd);

    /** The host's timer: runs every JUCE handler, for events a library has
        already read from its descriptor (Xlib queues them) and descriptors
        the host did not watch. */
    void hostTimer();

    /** Stops the loop, shuts JUCE down on that thread and joins it. */
    void stop();

    /** For module unload with instances still alive: ends the loop and joins
        its thread, then shuts JUCE down on the calling thread and waits for
        JUCE's own threads to end, so no thread is left running the module's
        code. At process exit only the loop is ended (X may be gone). */
    void abandon();
}
