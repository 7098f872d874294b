#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class DemoJuceFilter;

/** A whole session's state for the formats that keep one stream of bytes
    per instance (VST3): the bank document with the number of the program
    chosen when it was saved, so a session keeps all 128 programs, their
    names and the choice. Loading takes that, a program document (what
    earlier versions saved, and the program presets are) into the current
    program, or a VST 2 state a host hands over ('VstW', then the fxb bank or
    fxp program it saved) as the VST 2.4 module's effSetChunk would take it.
    A state that does not load changes nothing. */
namespace SessionDocument
{
    /** The attribute the session adds to the bank document's root. */
    constexpr const char* currentProgramAttribute = "CurrentProgram";

    /** The session's text; false when the processor gave no document. */
    bool save (DemoJuceFilter& processor, std::string& text);

    /** Loads a session; true when the processor took it. beforeChange runs
        once the state has been read and is about to change the processor. */
    bool load (DemoJuceFilter& processor, const uint8_t* bytes, size_t size, const std::function<void()>& beforeChange);

    /** Adds the current program to the bank document's text, right after its
        root tag's name; false when the text does not begin with that tag. */
    bool markCurrentProgram (std::string& bankText, const char* rootTag, int program);

    /** What a VST 2 state holds: the chunk the VST 2.4 module's effGetChunk
        gave, and whether it was a bank or one program. */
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
