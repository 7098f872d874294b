#pragma once
#include <cstddef>
#include <cstdint>

/** The twelve starter presets, compiled into the CLAP module from the .fxp
    files in presets/ (the build embeds them as they are; core/ProgramDocument
    reads them). */
namespace ClapPresets
{
    /** One embedded preset file. */
    struct File
    {
        const char* stem;          // the file name without ".fxp": the preset's load key
        const uint8_t* bytes;
        size_t size;
    };

    size_t count() noexcept;
    const File& file (size_t index) noexcept;

    /** The embedded preset whose load key this is; null when there is none. */
    const File* find (const char* loadKey) noexcept;
}
