#include "cmake/juce/JuceThreads.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>

namespace qvjuce
{
namespace
{
    struct Record
    {
        void* (*fn) (void*);
        void* arg;
        pthread_t thread {};
        std::atomic<bool> returned { false };
        Record* next = nullptr;
    };

    std::mutex recordLock;
    Record* records = nullptr;   // threads started and not yet joined

    void* runRecorded (void* p)
    {
        auto* record = static_cast<Record*> (p);
        void* result = record->fn (record->arg);
        // Nothing of the record is touched after this store: a joiner may free it.
        record->returned.store (true, std::memory_order_release);
        return result;
    }

    // Joins and frees the records whose threads have returned; the lock is held.
    void reapReturned()
    {
        for (Record** link = &records; *link != nullptr;)
        {
            Record* record = *link;

            if (record->returned.load (std::memory_order_acquire))
            {
                pthread_join (record->thread, nullptr);
                *link = record->next;
                delete record;
            }
            else
            {
                link = &record->next;
            }
        }
    }
}

int startJuceThread (pthread_t* thread, const pthread_attr_t* attributes, void* (*fn) (void*), void* arg) noexcept
{
    std::lock_guard<std::mutex> lock (recordLock);
    reapReturned();

    auto* record = new (std::nothrow) Record;

    if (record == nullptr)
        return EAGAIN;

    record->fn = fn;
    record->arg = arg;

    // A joinable thread whatever JUCE's attributes say (it sets only stack
    // size and scheduling).
    const int result = pthread_create (&record->thread, attributes, runRecorded, record);

    if (result != 0)
    {
        delete record;
        return result;
    }

    record->next = records;
    records = record;
    *thread = record->thread;
    return 0;
}

int keepJuceThreadJoinable (pthread_t) noexcept
{
    return 0;
}

int joinEndedJuceThreads (int timeoutMs) noexcept
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        int running = 0;
        {
            std::lock_guard<std::mutex> lock (recordLock);
            reapReturned();

            for (auto* record = records; record != nullptr; record = record->next)
                ++running;
        }

        if (running == 0 || std::chrono::steady_clock::now() >= deadline)
            return running;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

int stopRunningJuceThreads (int timeoutMs) noexcept
{
    {
        std::lock_guard<std::mutex> lock (recordLock);
        reapReturned();

        // JUCE starts each thread with its juce::Thread as the argument; the
        // object lives at least as long as the thread's function runs.
        for (auto* record = records; record != nullptr; record = record->next)
        {
            if (record->returned.load (std::memory_order_acquire))
                continue;

            auto* thread = static_cast<juce::Thread*> (record->arg);
            thread->signalThreadShouldExit();
            thread->notify();
        }
    }

    return joinEndedJuceThreads (timeoutMs);
}
}
