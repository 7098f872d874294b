#include "core/ChunkText.h"
#include <cstring>
#include <limits>
#include <string_view>

// The well-formedness check a state document passes before it is read.
namespace ChunkText
{
namespace
{
    bool isXmlSpace (uint8_t c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    /** Characters that end a name in markup. Which characters a name may hold
        is left to the parser, which refuses any it does not take. */
    bool endsName (uint8_t c) noexcept
    {
        return isXmlSpace (c) || c == '=' || c == '>' || c == '/' || c == '<' || c == '"' || c == '\'' || c == '&' || c == 0;
    }

    constexpr size_t notWellFormed = std::numeric_limits<size_t>::max();

    /** The position after the reference that starts at text[at] ('&'), or
        notWellFormed. Taken: the five entities XML predefines, spelt exactly,
        and character references &#digits; / &#xhex; naming a character from
        1 to 10FFFF with no more digits than the parser reads (12 / 8); it
        would misread longer ones. */
    size_t skipReference (const uint8_t* text, size_t length, size_t at) noexcept
    {
        size_t i = at + 1;

        if (i < length && text[i] == '#')
        {
            ++i;
            const bool hex = i < length && text[i] == 'x';
            if (hex)
                ++i;

            uint32_t code = 0;
            size_t digits = 0;

            for (; i < length; ++i, ++digits)
            {
                const uint8_t c = text[i];
                uint32_t d;

                if (c >= '0' && c <= '9')                  d = (uint32_t) (c - '0');
                else if (hex && c >= 'a' && c <= 'f')      d = (uint32_t) (c - 'a' + 10);
                else if (hex && c >= 'A' && c <= 'F')      d = (uint32_t) (c - 'A' + 10);
                else break;

                if (code <= 0x10ffff)
                    code = code * (hex ? 16u : 10u) + d;
            }

            if (i == length || text[i] != ';' || digits == 0 || digits > (hex ? 8u : 12u) || code == 0 || code > 0x10ffff)
                return notWellFormed;

            return i + 1;
        }

        for (const char* name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            const size_t n = std::strlen (name);
            if (length - i >= n && std::memcmp (text + i, name, n) == 0)
                return i + n;
        }

        return notWellFormed;
    }

    /** The position after the first `marker` at or after text[from], or notWellFormed. */
    size_t skipPast (const uint8_t* text, size_t length, size_t from, std::string_view marker) noexcept
    {
        const std::string_view all (reinterpret_cast<const char*> (text), length);
        const auto at = from <= length ? all.find (marker, from) : std::string_view::npos;
        return at == std::string_view::npos ? notWellFormed : at + marker.size();
    }

    bool startsWith (const uint8_t* text, size_t length, size_t at, std::string_view s) noexcept
    {
        return length - at >= s.size() && std::memcmp (text + at, s.data(), s.size()) == 0;
    }

    /** Whether the bytes are one well-formed XML element, nested no deeper than
        maxDepth, with only white space, comments and processing instructions
        (the XML declaration among them) before and after it. One pass, no
        recursion.

        The parser accepts more than that and fills the gaps silently: a root
        that is never closed (a chunk cut short, every attribute after the cut
        left to its default), an unknown entity read as its letters, an
        unquoted value that ends the attribute list, and anything at all after
        the root. Those are refused here, and so is every document type
        declaration: the parser would expand the entities one declares
        recursively, without end for a hostile one. What XML allows inside an
        element (comments, CDATA, text) is taken, though a state document
        never holds any, except a processing instruction: followed by text, it
        sends the parser round in a loop that never ends. Names and the inside
        of comments are left to the parser. */
    bool isWellFormedDocument (const uint8_t* text, size_t length, int maxDepth) noexcept
    {
        constexpr int stackSize = 16;
        struct Name { size_t start, length; };
        Name open[stackSize];
        maxDepth = std::min (maxDepth, stackSize);

        int depth = 0;
        bool rootSeen = false;
        size_t i = 0;

        auto nameEnd = [&] (size_t from)
        {
            while (from < length && ! endsName (text[from]))
                ++from;
            return from;
        };

        auto skipSpace = [&] (size_t from)
        {
            while (from < length && isXmlSpace (text[from]))
                ++from;
            return from;
        };

        while (i < length)
        {
            const uint8_t c = text[i];

            if (c != '<')
            {
                if (c == 0 || (depth == 0 && ! isXmlSpace (c)))
                    return false;

                i = c == '&' ? skipReference (text, length, i) : i + 1;
                if (i == notWellFormed)
                    return false;
                continue;
            }

            if (startsWith (text, length, i, "<!--"))
                i = skipPast (text, length, i + 4, "-->");
            else if (startsWith (text, length, i, "<?"))
                i = depth == 0 ? skipPast (text, length, i + 2, "?>") : notWellFormed;
            else if (startsWith (text, length, i, "<![CDATA["))
                i = depth > 0 ? skipPast (text, length, i + 9, "]]>") : notWellFormed;
            else if (startsWith (text, length, i, "<!"))
                return false;   // a document type or other declaration
            else if (startsWith (text, length, i, "</"))
            {
                if (depth == 0)
                    return false;

                const Name& start = open[--depth];
                const size_t end = nameEnd (i + 2);

                if (end - (i + 2) != start.length || std::memcmp (text + i + 2, text + start.start, start.length) != 0)
                    return false;

                i = skipSpace (end);
                if (i == length || text[i] != '>')
                    return false;
                ++i;
            }
            else
            {
                if (depth == 0 && rootSeen)
                    return false;   // a second element after the root

                rootSeen = true;
                const Name name { i + 1, nameEnd (i + 1) - (i + 1) };
                if (name.length == 0)
                    return false;

                i = name.start + name.length;

                for (;;)
                {
                    const size_t afterSpace = skipSpace (i);
                    const bool spaced = afterSpace > i;
                    i = afterSpace;

                    if (i == length)
                        return false;

                    if (text[i] == '/')
                    {
                        if (i + 1 == length || text[i + 1] != '>')
                            return false;
                        i += 2;
                        break;
                    }

                    if (text[i] == '>')
                    {
                        if (depth == maxDepth)
                            return false;
                        open[depth++] = name;
                        ++i;
                        break;
                    }

                    // An attribute: white space before it, name = "value" or 'value'.
                    const size_t attributeEnd = nameEnd (i);
                    if (! spaced || attributeEnd == i)
                        return false;

                    i = skipSpace (attributeEnd);
                    if (i == length || text[i] != '=')
                        return false;

                    i = skipSpace (i + 1);
                    if (i == length || (text[i] != '"' && text[i] != '\''))
                        return false;

                    const uint8_t quote = text[i++];

                    while (i < length && text[i] != quote)
                    {
                        if (text[i] == '<' || text[i] == 0)
                            return false;

                        i = text[i] == '&' ? skipReference (text, length, i) : i + 1;
                        if (i == notWellFormed)
                            return false;
                    }

                    if (i == length)
                        return false;
                    ++i;
                }
            }

            if (i == notWellFormed)
                return false;
        }

        return rootSeen && depth == 0;
    }
}

bool isWellFormed (const uint8_t* text, size_t length)
{
    return text != nullptr && length != 0 && isWellFormedDocument (text, length, 16);
}
}
