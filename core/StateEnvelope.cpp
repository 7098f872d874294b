/*
 * Writes and reads the envelope around state text. wrap lays out the magic, the text's length, the
 * text and two zero bytes; unwrap checks the magic and a nonzero declared length, then bounds the
 * text by the bytes actually handed over.
 */
#include "core/StateEnvelope.h"
#include <algorithm>
#include <cstring>

namespace StateEnvelope
{
namespace
{
    constexpr uint32_t magic = 0x21324356;

    void putLittleEndian32 (uint8_t* dest, uint32_t v) noexcept
    {
        for (int i = 0; i < 4; ++i)
            dest[i] = (uint8_t) (v >> (8 * i));
    }

    uint32_t getLittleEndian32 (const uint8_t* src) noexcept
    {
        return (uint32_t) src[0] | ((uint32_t) src[1] << 8) | ((uint32_t) src[2] << 16) | ((uint32_t) src[3] << 24);
    }
}

void wrap (const void* text, size_t length, juce::MemoryBlock& destination)
{
    // A 5-byte text gives 8 + 5 + 2 = 15 bytes.
    destination.setSize (headerSize + length + 2, true);
    auto* bytes = static_cast<uint8_t*> (destination.getData());
    putLittleEndian32 (bytes, magic);
    putLittleEndian32 (bytes + 4, (uint32_t) length);
    if (length > 0)
        std::memcpy (bytes + headerSize, text, length);
    bytes[headerSize + length] = 0;
    bytes[headerSize + length + 1] = 0;
}

bool unwrap (const void* data, size_t size, const uint8_t*& text, size_t& length) noexcept
{
    // At least one byte must follow the header.
    if (data == nullptr || size <= headerSize)
        return false;

    const auto* bytes = static_cast<const uint8_t*> (data);

    if (getLittleEndian32 (bytes) != magic)
        return false;

    const uint32_t declared = getLittleEndian32 (bytes + 4);

    if (declared == 0)
        return false;

    // With 100 declared and only 20 bytes handed over, the search stops after 12.
    const size_t limit = std::min ((size_t) declared, size - headerSize);
    text = bytes + headerSize;
    // The length can come out zero when the text starts with a zero byte, even though the declared
    // length is not zero.
    length = (size_t) (std::find (text, text + limit, (uint8_t) 0) - text);
    return true;
}
}
