/*
 * Moves a processor's current program between its enveloped state chunk and the bare document text
 * that chunkless formats store, and reads this plug-in's .fxp program files. save asks the
 * processor for its chunk and points into the text inside it. loadProgram and loadChunk find the
 * text, parse it with ChunkText and let the processor decide whether to apply it.
 */
#include "core/ProgramDocument.h"
#include "core/AudioFilterBase.h"
#include "core/FxpReader.h"
#include "core/PluginIdentity.h"
#include "core/StateEnvelope.h"
#include <algorithm>

namespace ProgramDocument
{
namespace
{
    bool apply (AudioFilterBase& processor, const uint8_t* text, size_t length, bool wholeState)
    {
        // A text that does not parse reaches the processor not at all, so nothing changes.
        const auto document = ChunkText::parseDocument (text, length);
        return document != nullptr && processor.applyStateDocument (*document, wholeState);
    }
}

Saved save (AudioFilterBase& processor)
{
    Saved saved;
    processor.getProgramState (saved.chunk);

    // These stay unset when the chunk is no envelope or its text does not end before the chunk
    // does; ok() then reports false.
    const uint8_t* text = nullptr;
    size_t length = 0;

    // The envelope ends with two zero bytes: the text is followed by one.
    if (StateEnvelope::unwrap (saved.chunk.getData(), saved.chunk.getSize(), text, length)
        && StateEnvelope::headerSize + length < saved.chunk.getSize())
    {
        // The text points into saved.chunk, so it lives as long as that block.
        saved.text = text;
        saved.length = length;
    }

    return saved;
}

bool loadProgram (AudioFilterBase& processor, const void* data, size_t size)
{
    if (data == nullptr || size == 0 || size > largestInput)
        return false;

    const uint8_t* text = nullptr;
    size_t length = 0;

    // Not an envelope: the bytes are taken as text up to the first zero byte, or all size bytes
    // when there is none.
    if (! StateEnvelope::unwrap (data, size, text, length))
    {
        text = static_cast<const uint8_t*> (data);
        length = (size_t) (std::find (text, text + size, (uint8_t) 0) - text);
    }

    // A leading zero byte gives an empty text, which is refused before parsing.
    return length > 0 && apply (processor, text, length, false);
}

bool loadChunk (AudioFilterBase& processor, const void* chunk, size_t size, bool wholeState)
{
    const uint8_t* text = nullptr;
    size_t length = 0;

    // Unlike loadProgram, bare text without an envelope is refused.
    return chunk != nullptr && size <= largestInput && StateEnvelope::unwrap (chunk, size, text, length)
        && apply (processor, text, length, wholeState);
}

bool readProgramFile (const uint8_t* bytes, size_t size, std::string& name, const uint8_t*& chunk, size_t& chunkSize) noexcept
{
    // Only presets carrying this plug-in's unique id are accepted.
    FxpReader::Rules rules;
    rules.onlyPlugin = true;
    rules.pluginId = PluginIdentity::uniqueId;
    FxpReader::Preset preset;

    if (FxpReader::read (bytes, size, preset, rules) != FxpReader::Problem::none || preset.isBank)
        return false;

    name.assign (preset.name, preset.nameLength);
    // The chunk points into bytes, which must outlive its use.
    chunk = preset.chunk;
    chunkSize = preset.chunkSize;
    return true;
}

bool readProgramFile (const char* path, size_t maxBytes, juce::MemoryBlock& storage, std::string& name,
                      const uint8_t*& chunk, size_t& chunkSize)
{
    if (path == nullptr)
        return false;

    const juce::File file (juce::String::fromUTF8 (path));

    // The size is checked before loading, so a larger file is never read; the chunk then points
    // into storage.
    return file.existsAsFile() && file.getSize() <= (juce::int64) maxBytes && file.loadFileAsData (storage)
        && readProgramFile (static_cast<const uint8_t*> (storage.getData()), storage.getSize(), name, chunk, chunkSize);
}
}
