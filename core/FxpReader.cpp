/*
 * Checks the byte image of a VST preset that carries a state chunk, testing the big-endian header
 * step by step and returning the first problem found. On success the preset's chunk and name
 * pointers point into the caller's bytes, which must outlive it. describe turns each problem into
 * a short phrase for messages.
 */
#include "core/FxpReader.h"
#include <cstring>

namespace FxpReader
{
namespace
{
    uint32_t bigEndian32 (const uint8_t* p) noexcept
    {
        // Most significant byte first: bytes 00 00 01 02 give 0x102, which is 258.
        return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
    }

    // The fields every kind shares: magic, byte count, kind, version, id, version, count.
    constexpr size_t commonHeaderSize = 28;
}

Problem read (const uint8_t* bytes, size_t size, Preset& preset, const Rules& rules) noexcept
{
    // Reset first, so no field survives from an earlier call; fields read before a failing check
    // stay set, such as magic when notPreset is returned.
    preset = {};

    if (bytes == nullptr || size < 4)
        return Problem::tooShortForMagic;

    preset.magic = bigEndian32 (bytes);

    if (preset.magic != magicCcnK)
        return Problem::notPreset;

    if (size < 12)
        return Problem::endsInHeader;

    preset.kindCode = bigEndian32 (bytes + 8);

    // Kinds that list parameter values get their own problem, apart from kinds not known at all.
    if (preset.kindCode == magicFxCk || preset.kindCode == magicFxBk)
        return Problem::parameterList;

    if (preset.kindCode != magicFPCh && preset.kindCode != magicFBCh)
        return Problem::unknownKind;

    preset.isBank = preset.kindCode == magicFBCh;
    preset.headerSize = preset.isBank ? bankHeaderSize : programHeaderSize;

    // Checked before any field past offset 12 is read, so every read below stays inside the
    // header.
    if (size < preset.headerSize)
        return Problem::headerCutShort;

    preset.byteCount = bigEndian32 (bytes + 4);

    // The byte count covers what follows the magic and the count itself, hence the 8; widening to
    // 64 bits keeps a count of 0xFFFFFFFF from wrapping. A count of 100 needs at least 108 bytes.
    if ((uint64_t) preset.byteCount + 8 > (uint64_t) size)
        return Problem::byteCountBeyondEnd;

    preset.formatVersion = (int32_t) bigEndian32 (bytes + 12);
    preset.pluginId = (int32_t) bigEndian32 (bytes + 16);
    preset.pluginVersion = (int32_t) bigEndian32 (bytes + 20);
    preset.count = (int32_t) bigEndian32 (bytes + 24);

    const bool versionKnown = preset.isBank ? (preset.formatVersion == 1 || preset.formatVersion == 2)
                                            : preset.formatVersion == 1;

    if (! versionKnown)
        return Problem::unknownVersion;

    if (preset.isBank)
    {
        // Version 2 banks keep the current program right after the common header; version 1 banks
        // report 0.
        preset.currentProgram = preset.formatVersion >= 2 ? (int32_t) bigEndian32 (bytes + commonHeaderSize) : 0;
    }
    else
    {
        preset.name = reinterpret_cast<const char*> (bytes + commonHeaderSize);
        // When the name field holds no terminator, the length stops at nameFieldSize.
        preset.nameLength = strnlen (preset.name, nameFieldSize);
    }

    // The chunk size is the last four bytes of the header, whichever kind it is.
    preset.chunkSize = bigEndian32 (bytes + preset.headerSize - 4);
    preset.available = size - preset.headerSize;

    if (preset.chunkSize == 0)
        return Problem::emptyChunk;

    if (preset.chunkSize > preset.available)
        return Problem::chunkCutShort;

    if (preset.chunkSize < preset.available && ! rules.allowBytesAfter)
        return Problem::bytesAfterChunk;

    // Checked last, so another plug-in's preset with a broken layout reports the layout problem
    // instead.
    if (rules.onlyPlugin && preset.pluginId != rules.pluginId)
        return Problem::otherPlugin;

    preset.chunk = bytes + preset.headerSize;
    // The size covers the header and chunk only, not any bytes allowed after the chunk.
    preset.size = preset.headerSize + preset.chunkSize;
    return Problem::none;
}

const char* describe (Problem problem) noexcept
{
    switch (problem)
    {
        case Problem::none:                return "a preset";
        case Problem::tooShortForMagic:    return "too few bytes for a preset";
        case Problem::notPreset:           return "not a VST preset";
        case Problem::endsInHeader:        return "the bytes end inside the preset header";
        case Problem::parameterList:       return "a preset that lists parameter values, not a state chunk";
        case Problem::unknownKind:         return "an unknown preset kind";
        case Problem::headerCutShort:      return "the header is cut short";
        case Problem::byteCountBeyondEnd:  return "the header announces more bytes than there are";
        case Problem::unknownVersion:      return "an unknown preset format version";
        case Problem::emptyChunk:          return "an empty state chunk";
        case Problem::chunkCutShort:       return "the state chunk runs past the end";
        case Problem::bytesAfterChunk:     return "bytes after the end of the state chunk";
        case Problem::otherPlugin:         return "another plug-in's preset";
    }

    // Reached only for a value that matches none of the enumerators.
    return "not a preset";
}
}
