/*
 * Turns a --time-mode name into an index and rewrites a plug-in state so that it carries that
 * mode. The state is unwrapped from its length-prefixed envelope when that marker is present, and
 * otherwise is taken as text. Any existing time-mode attribute is removed, one is added before the
 * closing "/>" for any mode except jump, and the bytes are rewrapped in the same form.
 */
#include "host/tool/TimeModeOption.h"
#include "host/tool/CommandLine.h"
#include "host/HostError.h"
#include "core/TimeModeText.h"

#include <algorithm>
#include <cctype>

namespace qvhost
{

int parseTimeMode (const std::string& text)
{
    const int mode = TimeModeText::indexOf (text.data(), text.size());
    if (mode < 0)
        throw UsageError ("bad --time-mode '" + text + "': use jump, fade or glide");
    return mode;
}

std::vector<uint8_t> withTimeMode (const std::vector<uint8_t>& chunk, int mode)
{
    // A VST 2.4 program chunk is enveloped; a CLAP state is the document text alone.
    const bool envelope = chunk.size() > 10 && chunk[0] == 0x56 && chunk[1] == 0x43 && chunk[2] == 0x32 && chunk[3] == 0x21;
    std::string text;
    if (envelope)
    {
        const uint32_t n = (uint32_t) chunk[4] | ((uint32_t) chunk[5] << 8) | ((uint32_t) chunk[6] << 16) | ((uint32_t) chunk[7] << 24);
        // The length is compared with size − 8 rather than adding 8 to n, so a huge length field
        // cannot overflow; size is above 10 here.
        if (n > chunk.size() - 8)
            throw HostError ("the plug-in's program chunk is shorter than its length field says");
        text.assign (reinterpret_cast<const char*> (chunk.data() + 8), n);
    }
    else
    {
        // A state without the envelope is its text up to the first zero byte, or up to the end if
        // it has none.
        text.assign (chunk.begin(), std::find (chunk.begin(), chunk.end(), (uint8_t) 0));
    }

    if (text.size() < 3 || text.compare (text.size() - 2, 2, "/>") != 0)
        throw HostError ("the plug-in's state is not the one-element XML document a time mode goes into");

    // Every ' timeMode="..."' goes, in any case.
    std::string lower (text);
    std::transform (lower.begin(), lower.end(), lower.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    const std::string key = std::string (" ") + TimeModeText::attribute + "=\"";
    std::string keyLower (key);
    std::transform (keyLower.begin(), keyLower.end(), keyLower.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    // The search runs in a lowercased copy, and the same span is erased from both strings so that
    // their indices stay aligned. Each pass searches again from the start.
    for (size_t at = lower.find (keyLower); at != std::string::npos; at = lower.find (keyLower))
    {
        const size_t close = lower.find ('"', at + key.size());
        if (close == std::string::npos)
            throw HostError ("the plug-in's program chunk has an unfinished time-mode attribute");
        text.erase (at, close + 1 - at);
        lower.erase (at, close + 1 - at);
    }

    if (mode != TimeModeText::jump)
        text.insert (text.size() - 2, key + TimeModeText::stored[TimeModeText::limit (mode)] + "\"");

    if (! envelope)
        return { text.begin(), text.end() };

    // The rebuilt envelope has the same marker, the new length in little-endian order, the text,
    // and two zero bytes after it.
    std::vector<uint8_t> out { 0x56, 0x43, 0x32, 0x21 };
    const auto size = (uint32_t) text.size();
    for (int i = 0; i < 4; ++i)
        out.push_back ((uint8_t) (size >> (8 * i)));
    out.insert (out.end(), text.begin(), text.end());
    out.push_back (0);
    out.push_back (0);
    return out;
}

} // namespace qvhost
