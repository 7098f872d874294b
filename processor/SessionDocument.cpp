#include "processor/SessionDocument.h"
#include "core/FxpReader.h"
#include "core/PluginIdentity.h"
#include "core/StateEnvelope.h"
#include "processor/DemoJuceFilter.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace SessionDocument
{
namespace
{
    uint32_t readBigEndian (const uint8_t* p) noexcept
    {
        return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
    }

    /** A VST 2 state: its chunk goes where effSetChunk would put it, the
        bank as a bank and a program into the current program. */
    bool loadVst2State (DemoJuceFilter& processor, const uint8_t* bytes, size_t size, const std::function<void()>& beforeChange)
    {
        Vst2Chunk chunk;

        if (! findVst2Chunk (bytes, size, chunk) || chunk.size > (size_t) std::numeric_limits<int>::max())
            return false;

        // Read once; the processor takes the document as it stands.
        const auto document = AudioFilterBase::readXmlChunk (chunk.data, (int) chunk.size);
        const char* expected = chunk.isBank ? DemoJuceFilter::bankTag : DemoJuceFilter::presetTag;

        if (document == nullptr || ! document->getTagName().equalsIgnoreCase (expected))
            return false;

        beforeChange();
        return processor.applyStateDocument (*document, chunk.isBank);
    }

    /** The chosen program's number in a bank document: exactly one, of at most three digits, a program's. */
    bool chosenProgram (const ChunkElement& document, int& program)
    {
        juce::String number;
        int found = 0;

        for (const auto& [name, value] : document.attributes)
        {
            if (name == currentProgramAttribute)
            {
                number = value.trim();
                ++found;
            }
        }

        program = number.getIntValue();
        return found == 1 && number.isNotEmpty() && number.length() <= 3 && number.containsOnly ("0123456789")
            && program < ParameterTable::numPrograms;
    }
}

bool save (DemoJuceFilter& processor, std::string& text)
{
    const int program = processor.getCurrentProgram();
    juce::MemoryBlock chunk;
    processor.getState (chunk);

    const uint8_t* document = nullptr;
    size_t length = 0;

    if (! StateEnvelope::unwrap (chunk.getData(), chunk.getSize(), document, length))
        return false;

    text.assign (reinterpret_cast<const char*> (document), length);
    return markCurrentProgram (text, DemoJuceFilter::bankTag, program);
}

bool load (DemoJuceFilter& processor, const uint8_t* bytes, size_t size, const std::function<void()>& beforeChange)
{
    if (bytes == nullptr || size == 0)
        return false;

    if (isVst2State (bytes, size))
        return loadVst2State (processor, bytes, size, beforeChange);

    // The document text, up to its first zero byte.
    const size_t length = (size_t) (std::find (bytes, bytes + size, (uint8_t) 0) - bytes);

    if (length == 0 || length > (size_t) std::numeric_limits<int>::max() - 16)
        return false;

    juce::MemoryBlock chunk;
    StateEnvelope::wrap (bytes, length, chunk);
    const auto document = AudioFilterBase::readXmlChunk (chunk.getData(), (int) chunk.getSize());

    if (document == nullptr)
        return false;

    if (document->getTagName().equalsIgnoreCase (DemoJuceFilter::bankTag))
    {
        // The whole bank, as a session keeps it: the chosen program is
        // selected first, so that the bank brings its values and name as it
        // brings a saved session's. A bank without the number is no session.
        int program = 0;

        if (! chosenProgram (*document, program))
            return false;

        beforeChange();
        processor.setCurrentProgram (program);
        processor.applyStateDocument (*document, true);
        return true;
    }

    if (! document->getTagName().equalsIgnoreCase (DemoJuceFilter::presetTag))
        return false;

    beforeChange();
    processor.applyStateDocument (*document, false);
    return true;
}

bool markCurrentProgram (std::string& bankText, const char* rootTag, int program)
{
    const std::string opening = std::string ("<") + rootTag;

    if (bankText.compare (0, opening.size(), opening) != 0 || bankText.size() == opening.size()
        || bankText[opening.size()] != ' ')
        return false;

    bankText.insert (opening.size(), std::string (" ") + currentProgramAttribute + "=\"" + std::to_string (program) + "\"");
    return true;
}

bool isVst2State (const uint8_t* bytes, size_t size) noexcept
{
    return size >= 4 && std::memcmp (bytes, "VstW", 4) == 0;
}

bool findVst2Chunk (const uint8_t* bytes, size_t size, Vst2Chunk& chunk) noexcept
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
}
