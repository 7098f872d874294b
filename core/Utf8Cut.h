#pragma once
#include <cstddef>

/** Where text cut at length bytes ends on a character boundary: the bytes of
    a last character that the cut left incomplete (its lead byte asks for
    more than there are) go. For names and texts copied into the fixed-size
    buffers of a plug-in interface, and for such buffers read back. */
inline size_t utf8CompletePrefix (const char* text, size_t length) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    size_t start = length;

    while (start > 0 && length - start < 4 && (bytes[start - 1] & 0xc0) == 0x80)
        --start;

    if (start > 0)
    {
        const unsigned char lead = bytes[start - 1];
        const size_t needed = (lead & 0xe0) == 0xc0 ? 2 : (lead & 0xf0) == 0xe0 ? 3 : (lead & 0xf8) == 0xf0 ? 4 : 0;

        if (needed > length - (start - 1))
            return start - 1;
    }

    return length;
}
