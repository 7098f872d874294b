#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

/** The twelve starter presets, compiled into the CLAP module from the .fxp
    files in presets/ (the build embeds them as they are), and the reading of
    a program preset file: its name and the program chunk it carries. */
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

    /** A program preset file (.fxp) of this plug-in holding a chunk: its program
        name and the chunk. False for anything else (another plug-in's, a bank,
        parameter values without a chunk, a damaged file). */
    bool readProgramFile (const uint8_t* bytes, size_t size, std::string& name,
                          const uint8_t*& chunk, size_t& chunkSize) noexcept;
}
