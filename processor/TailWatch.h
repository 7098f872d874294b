#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include "dsp/qDelaySyncCS.h"

/** For a door that tells its host when the tail changes (CLAP's
    tail.changed): after each block the audio thread compares what the tail
    depends on (the engine's delay times, pre-delays, feedback and bypass)
    with the last block's, and a change asks for a check on the host's main
    thread, which reports only a tail that differs from the one the host
    last heard of. */
class TailWatch
{
public:
    /** After a block (audio thread): true when the inputs moved and no check
        was pending, so the door asks for its main thread now. */
    bool blockRan (qDelaySyncCS& engine) noexcept
    {
        // Written by the audio thread alone, inside the blocks just run.
        const float now[7] = { engine.getDelayTimeLeft(), engine.getDelayTimeRight(), engine.getPreDelayTimeLeft(),
                               engine.getPreDelayTimeRight(), engine.getFeedbackLeft(), engine.getFeedbackRight(),
                               engine.isBypassed() ? 1.0f : 0.0f };

        if (std::memcmp (now, inputs, sizeof now) == 0)
            return false;

        std::memcpy (inputs, now, sizeof now);
        return ! checkPending.exchange (true);
    }

    /** The tail the host knows (at activation). */
    void known (uint32_t tail) noexcept { reported = tail; }

    /** On the main thread, with the tail now: true when a check was asked
        for and the tail is another than the host knows (which it then is). */
    bool changed (uint32_t tail) noexcept
    {
        if (! checkPending.exchange (false) || tail == reported)
            return false;

        reported = tail;
        return true;
    }

private:
    float inputs[7] {};
    std::atomic<bool> checkPending { false };
    uint32_t reported = 0;   // main thread
};
