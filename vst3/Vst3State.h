#pragma once
#include "vst3/Vst3Base.h"
#include <cstdint>
#include <string>
#include <vector>

/** The component state on the host's streams, and the state a host hands
    over from the VST 2.4 module. */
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

    /** The attribute a VST3 state adds to the bank document: the number of
        the program chosen when it was saved. A state is either a program
        document (as earlier versions saved it, and the presets are) or a bank
        document with this attribute. */
    constexpr const char* currentProgramAttribute = "CurrentProgram";

    /** Adds the current program to the bank document's text, right after its
        root tag's name; false when the text does not begin with that tag. */
    bool markCurrentProgram (std::string& bankText, const char* rootTag, int program);

    /** What a VST 2 state inside a VST3 stream holds: the chunk the VST 2.4
        module's effGetChunk gave, and whether it was a bank or one program. */
    struct Vst2Chunk
    {
        const uint8_t* data = nullptr;
        size_t size = 0;
        bool isBank = false;
    };

    /** True when the bytes begin with the 'VstW' mark hosts put before a VST 2 state. */
    bool isVst2State (const uint8_t* bytes, size_t size) noexcept;

    /** Finds the chunk in a VST 2 state: 'VstW', a big-endian header size and
        that many header bytes, then an fxb ('CcnK' ... 'FBCh', 128 reserved
        bytes) or fxp ('CcnK' ... 'FPCh', a 28-byte program name) header with
        the chunk's size and the chunk. False when the bytes are not that, or
        the chunk's size runs past their end. */
    bool findVst2Chunk (const uint8_t* bytes, size_t size, Vst2Chunk& chunk) noexcept;
}
