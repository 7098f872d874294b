#pragma once

// The names of the three ways a delay-time change can sound, as every part
// of the plug-in shows and stores them: the index 0 jump (the default),
// 1 fade, 2 glide. The state chunks carry the stored name in the
// "timeMode" attribute; the editor's menu and the hosts' parameter show the
// display name.

#include <cstddef>
#include <cstring>

namespace TimeModeText
{
    constexpr int count = 3;
    constexpr int jump = 0;

    constexpr const char* attribute = "timeMode";
    constexpr const char* stored[count] = { "jump", "fade", "glide" };
    constexpr const char* display[count] = { "Jump", "Fade", "Glide" };

    // The index a stored or shown name stands for, in any case; -1 for none.
    inline int indexOf (const char* text, std::size_t length) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const char* name = stored[i];
            if (std::strlen (name) != length)
                continue;

            bool same = true;
            for (std::size_t k = 0; k < length && same; ++k)
            {
                char c = text[k];
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char> (c - 'A' + 'a');
                same = c == name[k];
            }
            if (same)
                return i;
        }
        return -1;
    }

    // Any index outside 0 ... count - 1 is jump.
    inline int limit (int index) noexcept   { return index >= 0 && index < count ? index : jump; }
}
