#pragma once
#include <juce_core/juce_core.h>
#include <cstddef>
#include <cstdint>
#include <string>

class AudioFilterBase;

/** A processor's state as the formats without chunks keep it (a CLAP or
    VST3 stream, an LV2 state property): the current program's document
    text, without the envelope the VST 2.4 chunks travel in. Loading reads
    the bytes once and hands the document to the processor, which says
    whether it took it; nothing changes when it did not. */
namespace ProgramDocument
{
    /** The current program's document text; the byte after it is a zero
        (a format that stores a terminated string takes length + 1). */
    class Saved
    {
    public:
        bool ok() const noexcept { return text != nullptr; }
        const uint8_t* data() const noexcept { return text; }
        size_t size() const noexcept { return length; }

    private:
        friend Saved save (AudioFilterBase&);
        juce::MemoryBlock chunk;
        const uint8_t* text = nullptr;
        size_t length = 0;
    };

    Saved save (AudioFilterBase& processor);

    /** Loads a program into the current one: a program chunk in its
        envelope, taken as it is, or else the document text up to its first
        zero byte. True when the processor took it. */
    bool loadProgram (AudioFilterBase& processor, const void* data, size_t size);

    /** Loads a chunk in its envelope (a VST 2 state a VST3 host hands over):
        the whole state, or one program into the current one. */
    bool loadChunk (AudioFilterBase& processor, const void* chunk, size_t size, bool wholeState);

    /** A program preset file (.fxp) of this plug-in that holds a chunk: its
        program name and the chunk (inside the bytes). False for anything
        else (another plug-in's, a bank, values without a chunk, a damaged file). */
    bool readProgramFile (const uint8_t* bytes, size_t size, std::string& name, const uint8_t*& chunk,
                          size_t& chunkSize) noexcept;

    /** The same for the file at a path (its bytes kept in storage), one of at most maxBytes. */
    bool readProgramFile (const char* path, size_t maxBytes, juce::MemoryBlock& storage, std::string& name,
                          const uint8_t*& chunk, size_t& chunkSize);

    /** Larger inputs are refused (the processor's chunk interface counts in int). */
    constexpr size_t largestInput = (size_t) std::numeric_limits<int>::max() - 16;
}
