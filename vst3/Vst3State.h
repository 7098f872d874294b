#pragma once
#include "vst3/Vst3Base.h"
#include <cstdint>
#include <string>
#include <vector>

/** The component state on the host's streams (what it holds:
    processor/SessionDocument.h). */
namespace Vst3State
{
    /** The most a state read from a host may hold (a bank chunk is about
        150 kB; anything near this limit is no state of ours). */
    constexpr size_t maximumSize = 16u << 20;

    /** Reads the stream from where it stands to its end; false when the
        stream fails (an error with bytes read among them), reports counts
        it cannot have (negative, or more than was asked for) or holds more
        than maximumSize bytes. */
    bool readAll (Steinberg::IBStream& stream, std::vector<uint8_t>& bytes);

    /** Writes all bytes; false when the stream fails, takes none or reports
        more than it was given. */
    bool writeAll (Steinberg::IBStream& stream, const void* data, size_t size);
}
