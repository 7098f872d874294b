#include "vst3/Vst3State.h"
#include "core/FxpReader.h"
#include "core/PluginIdentity.h"

#include <algorithm>
#include <string>

using namespace Steinberg;

namespace
{
    uint32_t readBigEndian (const uint8_t* p) noexcept
    {
        return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
    }

    bool hasMark (const uint8_t* p, const char* mark) noexcept
    {
        return std::memcmp (p, mark, 4) == 0;
    }
}

bool Vst3State::readAll (IBStream& stream, std::vector<uint8_t>& bytes)
{
    // The host's counts are checked, never believed: a read that reports
    // more than it was asked for, a negative count, or bytes together with
    // a failure is a stream that cannot be trusted, and the state is refused.
    bytes.clear();
    uint8_t block[4096];

    for (;;)
    {
        int32 got = 0;
        const tresult result = stream.read (block, (int32) sizeof block, &got);

        if (got < 0 || got > (int32) sizeof block)
            return false;

        if (result != kResultOk)
        {
            // A stream that says "no more" with an error at its end (and
            // nothing read) has given all it holds.
            return got == 0 && ! bytes.empty();
        }

        if (got == 0)
            return true;

        if (bytes.size() + (size_t) got > maximumSize)
            return false;

        bytes.insert (bytes.end(), block, block + got);
    }
}

bool Vst3State::writeAll (IBStream& stream, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*> (data);

    while (size > 0)
    {
        const int32 part = (int32) std::min<size_t> (size, 1u << 20);
        int32 written = 0;

        // A count beyond what was given would move past the data.
        if (stream.write (const_cast<uint8_t*> (p), part, &written) != kResultOk || written <= 0 || written > part)
            return false;

        p += written;
        size -= (size_t) written;
    }

    return true;
}

bool Vst3State::isVst2State (const uint8_t* bytes, size_t size) noexcept
{
    return size >= 4 && hasMark (bytes, "VstW");
}

bool Vst3State::findVst2Chunk (const uint8_t* bytes, size_t size, Vst2Chunk& chunk) noexcept
{
    if (! isVst2State (bytes, size) || size < 8)
        return false;

    const uint32_t headerSize = readBigEndian (bytes + 4);

    if (headerSize > size - 8)
        return false;

    // The preset that follows may be followed by more of the host's own.
    FxpReader::Rules rules;
    rules.allowBytesAfter = true;
    rules.onlyPlugin = true;
    rules.pluginId = PluginIdentity::uniqueId;
    FxpReader::Preset preset;

    if (FxpReader::read (bytes + 8 + headerSize, size - 8 - headerSize, preset, rules) != FxpReader::Problem::none)
        return false;

    chunk.data = preset.chunk;
    chunk.size = preset.chunkSize;
    chunk.isBank = preset.isBank;
    return true;
}

bool Vst3State::markCurrentProgram (std::string& bankText, const char* rootTag, int program)
{
    const std::string opening = std::string ("<") + rootTag;

    if (bankText.compare (0, opening.size(), opening) != 0 || bankText.size() == opening.size()
        || bankText[opening.size()] != ' ')
        return false;

    bankText.insert (opening.size(), std::string (" ") + currentProgramAttribute + "=\"" + std::to_string (program) + "\"");
    return true;
}
