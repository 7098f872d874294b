#pragma once
#include <pthread.h>

/** The threads JUCE starts inside this library (Linux).

    JUCE detaches every thread it starts, and Thread::stopThread returns as
    soon as the thread's function has cleared its handle: the thread then still
    runs the rest of JUCE's entry function and the C library's thread exit.
    When the library is unloaded right after JUCE has shut down, its code can
    be unmapped under such a thread (JUCE's timer thread, for one).

    juce_core is therefore compiled (JuceCoreJoinableThreads.cpp) so that its
    threads start through startJuceThread and stay joinable: each is recorded
    here and joined once its function has returned, so a thread is known to be
    gone, not just about to go. */
namespace qvjuce
{
    /** pthread_create for JUCE's threads: the thread runs fn (arg) and is
        recorded for joining. Threads recorded before whose functions have
        returned are joined first, so the record stays short. */
    int startJuceThread (pthread_t* thread, const pthread_attr_t* attributes, void* (*fn) (void*), void* arg) noexcept;

    /** Stands in for JUCE's pthread_detach: the thread stays joinable. */
    int keepJuceThreadJoinable (pthread_t thread) noexcept;

    /** Joins every recorded thread whose function has returned or returns
        within timeoutMs; returns how many are still running after that.
        Called once JUCE has been shut down and has stopped its threads. */
    int joinEndedJuceThreads (int timeoutMs) noexcept;

    /** For a process that is exiting with JUCE still up: asks every recorded
        thread still running to stop (juce::Thread's exit flag and a notify:
        JUCE's timer thread ends within its longest wait, a few hundred
        milliseconds), then joins them as joinEndedJuceThreads does. Touches
        nothing but those threads' own objects (no message manager, no X),
        so the static objects they use may go afterwards. */
    int stopRunningJuceThreads (int timeoutMs) noexcept;
}
