#include "clap/ClapPresets.h"
#include "core/PluginIdentity.h"
#include <cstring>

// The embedded files, written by the build (ClapStarterPresets.cpp).
namespace ClapStarterPresetData
{
    extern const ClapPresets::File files[];
    extern const size_t fileCount;
}

namespace ClapPresets
{
namespace
{
    uint32_t bigEndian32 (const uint8_t* p) noexcept
    {
        return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
    }

    constexpr uint32_t fourCC (const char (&text)[5]) noexcept
    {
        return ((uint32_t) (uint8_t) text[0] << 24) | ((uint32_t) (uint8_t) text[1] << 16)
             | ((uint32_t) (uint8_t) text[2] << 8) | (uint32_t) (uint8_t) text[3];
    }

    // A program file: magic, byte size, kind, format version, plug-in id,
    // plug-in version, parameter count, a 28-byte name, then (for a chunk
    // program) the chunk's size and the chunk.
    constexpr size_t nameOffset = 28, nameSize = 28, chunkSizeOffset = 56, chunkOffset = 60;
}

size_t count() noexcept { return ClapStarterPresetData::fileCount; }

const File& file (size_t index) noexcept { return ClapStarterPresetData::files[index]; }

const File* find (const char* loadKey) noexcept
{
    if (loadKey == nullptr)
        return nullptr;

    for (size_t i = 0; i < count(); ++i)
        if (std::strcmp (file (i).stem, loadKey) == 0)
            return &file (i);

    return nullptr;
}

bool readProgramFile (const uint8_t* bytes, size_t size, std::string& name, const uint8_t*& chunk, size_t& chunkSize) noexcept
{
    if (bytes == nullptr || size < chunkOffset)
        return false;

    if (bigEndian32 (bytes) != fourCC ("CcnK") || bigEndian32 (bytes + 8) != fourCC ("FPCh")
        || (int32_t) bigEndian32 (bytes + 16) != PluginIdentity::uniqueId)
        return false;

    const uint32_t declared = bigEndian32 (bytes + chunkSizeOffset);

    if (declared == 0 || declared > size - chunkOffset)
        return false;

    const auto* text = reinterpret_cast<const char*> (bytes + nameOffset);
    name.assign (text, strnlen (text, nameSize));
    chunk = bytes + chunkOffset;
    chunkSize = declared;
    return true;
}
}
