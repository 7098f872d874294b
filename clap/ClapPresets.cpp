/*
 * Looks up the preset files the build embeds: count and file read the generated table directly,
 * and find scans it in order, matching a file's stem to the load key exactly and case-sensitively,
 * first match winning.
 */
#include "clap/ClapPresets.h"
#include <cstring>

// The embedded files, written by the build (ClapStarterPresets.cpp).
namespace ClapStarterPresetData
{
    extern const ClapPresets::File files[];
    extern const size_t fileCount;
}

namespace ClapPresets
{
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
}
