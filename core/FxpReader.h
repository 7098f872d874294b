#pragma once
#include <cstddef>
#include <cstdint>

/** Reads a VST 2 preset that carries a plug-in's state as an opaque chunk:
    a program (.fxp, 'FPCh') or a bank (.fxb, 'FBCh'). The one reader for
    every place that meets such bytes: the CLAP plug-in's preset files, a
    VST 2 state a VST3 host hands over, the project's host tool.

    Layout, every number a big-endian 32-bit integer:

        0   'CcnK'
        4   byte count of everything after this field
        8   'FPCh' or 'FBCh'
        12  format version (1 for a program; 1 or 2 for a bank, 2 adding the current program)
        16  the plug-in's unique id
        20  the plug-in's version
        24  program: parameter count   bank: program count
        28  program: name, 28 bytes, zero-terminated
            bank: current program (version 2; 0 in version 1), then 124 reserved bytes
        56 (program) / 156 (bank): chunk size N, then the N chunk bytes.

    Strict: a preset is taken whole or refused with the first fault found.
    A byte count left 0 or too small by its writer is forgiven (the chunk
    size says the same); one that promises more than there is means the
    bytes were cut. Bytes after the chunk are refused unless the caller
    says the preset sits inside something longer (a VST3 stream). Free of
    JUCE: the host tool reads presets with it too. */
namespace FxpReader
{
    enum class Problem : uint8_t
    {
        none,
        tooShortForMagic,      // fewer than 4 bytes
        notPreset,             // no 'CcnK' at the start
        endsInHeader,          // fewer than 12 bytes
        parameterList,         // 'FxCk' / 'FxBk': values, not a chunk
        unknownKind,           // neither 'FPCh' nor 'FBCh'
        headerCutShort,        // fewer bytes than the kind's header
        byteCountBeyondEnd,    // the byte count field promises more than there is
        unknownVersion,        // a format version the kind does not have
        emptyChunk,            // chunk size 0
        chunkCutShort,         // the chunk runs past the end
        bytesAfterChunk,       // something follows the chunk
        otherPlugin,           // another plug-in's unique id
    };

    /** What the caller accepts besides the strict layout. */
    struct Rules
    {
        /** The preset may be followed by other bytes (it sits inside a longer stream). */
        bool allowBytesAfter = false;
        /** Only this plug-in's presets (its unique id); anyPlugin takes every id. */
        bool onlyPlugin = false;
        int32_t pluginId = 0;
    };

    /** What was read, as far as it was read when a fault was found. The
        name and the chunk point into the bytes handed over. */
    struct Preset
    {
        uint32_t magic = 0, kindCode = 0;
        bool isBank = false;
        size_t headerSize = 0;         // bytes before the chunk, its size field included
        uint32_t byteCount = 0;        // the field at 4
        int32_t formatVersion = 0;
        int32_t pluginId = 0;
        int32_t pluginVersion = 0;
        int32_t count = 0;             // parameters (program) or programs (bank)
        int32_t currentProgram = 0;    // a version-2 bank's; 0 otherwise
        const char* name = nullptr;    // a program's name, nameLength bytes (no terminator counted)
        size_t nameLength = 0;
        const uint8_t* chunk = nullptr;
        uint32_t chunkSize = 0;
        size_t available = 0;          // bytes after the header
        size_t size = 0;               // bytes the preset takes: its header and chunk
    };

    constexpr size_t programHeaderSize = 60;
    constexpr size_t bankHeaderSize = 160;
    constexpr size_t nameFieldSize = 28;
    constexpr size_t bankReservedSize = 124;

    constexpr uint32_t fourChars (const char (&text)[5]) noexcept
    {
        return ((uint32_t) (uint8_t) text[0] << 24) | ((uint32_t) (uint8_t) text[1] << 16)
             | ((uint32_t) (uint8_t) text[2] << 8) | (uint32_t) (uint8_t) text[3];
    }

    constexpr uint32_t magicCcnK = fourChars ("CcnK");
    constexpr uint32_t magicFPCh = fourChars ("FPCh");
    constexpr uint32_t magicFBCh = fourChars ("FBCh");
    constexpr uint32_t magicFxCk = fourChars ("FxCk");
    constexpr uint32_t magicFxBk = fourChars ("FxBk");

    Problem read (const uint8_t* bytes, size_t size, Preset& preset, const Rules& rules = {}) noexcept;

    /** A few words on the fault, for logs ("the chunk runs past the end"). */
    const char* describe (Problem problem) noexcept;
}
