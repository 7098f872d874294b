#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qvtest
{
/** A state chunk as the plug-in frames its XML text: the magic number, the
    declared length (little-endian), the text and two zero bytes. */
inline std::vector<uint8_t> envelope (const std::string& text, uint32_t declaredLength)
{
    std::vector<uint8_t> bytes = { 0x56, 0x43, 0x32, 0x21 };
    for (int i = 0; i < 4; ++i)
        bytes.push_back ((uint8_t) (declaredLength >> (8 * i)));
    bytes.insert (bytes.end(), text.begin(), text.end());
    bytes.push_back (0);
    bytes.push_back (0);
    return bytes;
}

inline std::vector<uint8_t> envelope (const std::string& text) { return envelope (text, (uint32_t) text.size()); }
}
