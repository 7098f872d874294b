#include "core/ChunkText.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string_view>

namespace ChunkText
{
namespace
{
    bool isPlainCharacter (juce::juce_wchar c) noexcept
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ')
            return true;

        static constexpr char listed[] = ".,;:-()_+=?!'#@[]/\\*%~{}";
        return c < 128 && c != 0 && std::strchr (listed, (int) c) != nullptr;
    }

    void appendUtf8 (std::string& out, uint8_t byte)
    {
        if (byte < 0x80)
        {
            out.push_back ((char) byte);
        }
        else
        {
            out.push_back ((char) (0xc0 | (byte >> 6)));
            out.push_back ((char) (0x80 | (byte & 0x3f)));
        }
    }

    /** Reads a document the well-formedness check has passed, the way
        juce::XmlDocument reads it, keeping the root's tag and attributes and
        stepping over everything else (children, text, comments, sections).
        The rules that decide what is read and refused are JUCE's: its white
        space and letter tests (the same functions, so the same answers in
        any locale), names made of letters, digits, '-', '.', ':' and '_', a
        name that ends before a character it cannot hold, values read up to
        the matching quote with references replaced. What no checked
        document can hold (an unknown entity, a malformed character
        reference, a value without its closing quote) is refused outright.

        Text is walked with JUCE's own character pointer, one character at
        a time; nothing is searched for twice and no name is pooled, so the
        time is linear in the text's length. */
    class RootReader
    {
    public:
        RootReader (const juce::String& document, ChunkElement& rootToFill)
            : p (document.getCharPointer()), root (rootToFill) {}

        bool read()
        {
            if (p.isEmpty())
                return false;

            // An XML declaration, then (refused by the check) a document type.
            skipSpace();

            if (p.compareUpTo (juce::CharPointer_ASCII ("<?xml"), 5) == 0)
            {
                const int end = p.indexOf (juce::CharPointer_ASCII ("?>"));
                if (end < 0)
                    return false;
                p += end + 2;
                skipSpace();
            }

            if (p.compareUpTo (juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
                return false;

            return readElement (0) && ! failed;
        }

    private:
        using Pointer = juce::String::CharPointerType;

        static bool isNameCharacter (juce::juce_wchar c) noexcept
        {
            if (c < 160)
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                    || c == '-' || c == '.' || c == ':' || c == '_';

            return juce::CharacterFunctions::isLetterOrDigit (c);
        }

        static Pointer endOfName (Pointer q) noexcept
        {
            while (isNameCharacter (*q))
                ++q;
            return q;
        }

        /** The next character, staying on the terminating zero at the end. */
        juce::juce_wchar take() noexcept
        {
            const auto c = p.getAndAdvance();

            if (c == 0)
            {
                outOfData = true;
                --p;
            }

            return c;
        }

        /** White space, comments and processing instructions. */
        void skipSpace()
        {
            for (;;)
            {
                p.incrementToEndOfWhitespace();

                if (p.isEmpty())
                {
                    outOfData = true;
                    return;
                }

                if (*p != '<')
                    return;

                const char* closing = nullptr;
                int opening = 0;

                if (p[1] == '!' && p[2] == '-' && p[3] == '-')
                {
                    closing = "-->";
                    opening = 4;
                }
                else if (p[1] == '?')
                {
                    closing = "?>";
                    opening = 2;
                }
                else
                {
                    return;
                }

                p += opening;
                const int end = p.indexOf (juce::CharPointer_ASCII (closing));

                if (end < 0)
                {
                    outOfData = true;
                    return;
                }

                p += end + (int) std::strlen (closing);
            }
        }

        /** False when no element starts here (or its tag has no name). */
        bool readElement (int depth)
        {
            skipSpace();

            if (outOfData || *p != '<')
                return false;

            ++p;
            auto nameEnd = endOfName (p);

            if (nameEnd == p)
            {
                // A gap after '<' is allowed before the name.
                skipSpace();
                nameEnd = endOfName (p);

                if (nameEnd == p)
                {
                    failed = true;
                    return false;
                }
            }

            if (depth == 0)
                root.tag.assign (p.getAddress(), nameEnd.getAddress());

            p = nameEnd;

            for (;;)
            {
                skipSpace();
                const auto c = *p;

                if (c == '/' && p[1] == '>')
                {
                    p += 2;
                    return true;
                }

                if (c == '>')
                {
                    ++p;
                    readContent (depth);
                    return true;
                }

                if (! isNameCharacter (c))
                {
                    if (! outOfData)
                        failed = true;
                    return true;
                }

                const auto attributeStart = p;
                const auto attributeEnd = endOfName (p);
                p = attributeEnd;
                skipSpace();

                if (take() != '=')
                {
                    failed = true;
                    return true;
                }

                skipSpace();

                if (*p != '"' && *p != '\'')
                    return true;   // the element ends here, without an error

                juce::String value;
                readQuoted (value);

                if (failed)
                    return true;

                if (depth == 0)
                    root.add (std::string (attributeStart.getAddress(), attributeEnd.getAddress()), std::move (value));
            }
        }

        void readQuoted (juce::String& value)
        {
            const auto quote = take();

            for (;;)
            {
                const auto c = *p;

                if (c == quote)
                {
                    ++p;
                    return;
                }

                if (c == 0)
                {
                    failed = outOfData = true;
                    return;
                }

                if (c == '&')
                {
                    readReference (value);

                    if (failed)
                        return;

                    continue;
                }

                const auto start = p;

                while (*p != quote && *p != '&' && *p != 0)
                    ++p;

                value.appendCharPointer (start, p);
            }
        }

        /** An entity or character reference at p ('&'), its character added to out. */
        void readReference (juce::String& out)
        {
            ++p;

            static constexpr struct { const char* name; int length; char character; } entities[] = {
                { "amp;", 4, '&' }, { "quot;", 5, '"' }, { "apos;", 5, '\'' }, { "lt;", 3, '<' }, { "gt;", 3, '>' }
            };

            for (const auto& entity : entities)
            {
                if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (entity.name), entity.length) == 0)
                {
                    p += entity.length;
                    out += entity.character;
                    return;
                }
            }

            if (*p != '#')
            {
                failed = true;   // an unknown entity
                return;
            }

            ++p;
            juce::int64 code = 0;
            int digits = 0;
            const bool hex = *p == 'x' || *p == 'X';

            if (hex)
                ++p;
            else if (! (*p >= '0' && *p <= '9'))
            {
                failed = true;
                return;
            }

            for (; *p != ';'; ++p)
            {
                const int digit = hex ? juce::CharacterFunctions::getHexDigitValue (*p)
                                      : (*p >= '0' && *p <= '9' ? (int) (*p - '0') : -1);

                if (digit < 0 || ++digits > (hex ? 8 : 12))
                {
                    failed = true;
                    return;
                }

                code = hex ? ((code << 4) | digit) : code * 10 + digit;
            }

            ++p;
            out << (juce::juce_wchar) code;
        }

        /** What follows a start tag up to and including its end tag. */
        void readContent (int depth)
        {
            for (;;)
            {
                const auto beforeSpace = p;
                skipSpace();

                if (outOfData)
                {
                    failed = true;   // the element is never closed
                    return;
                }

                if (*p == '<')
                {
                    if (p[1] == '/')
                    {
                        const int end = p.indexOf ((juce::juce_wchar) '>');
                        if (end >= 0)
                            p += end + 1;
                        return;
                    }

                    if (p[1] == '!' && (p + 2).compareUpTo (juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                    {
                        p += 9;
                        const int end = p.indexOf (juce::CharPointer_ASCII ("]]>"));

                        if (end < 0)
                        {
                            failed = outOfData = true;
                            return;
                        }

                        p += end + 3;
                        continue;
                    }

                    if (! readElement (depth + 1) || failed)
                        return;

                    continue;
                }

                // Text, with the white space before it, up to the next markup
                // other than a comment.
                p = beforeSpace;

                for (;;)
                {
                    const auto c = *p;

                    if (c == 0)
                    {
                        failed = outOfData = true;
                        return;
                    }

                    if (c == '<')
                    {
                        if (! (p[1] == '!' && p[2] == '-' && p[3] == '-'))
                            break;

                        p += 4;
                        const int end = p.indexOf (juce::CharPointer_ASCII ("-->"));

                        if (end < 0)
                        {
                            failed = outOfData = true;
                            return;
                        }

                        p += end + 3;
                    }
                    else if (c == '&')
                    {
                        juce::String unused;
                        readReference (unused);

                        if (failed)
                            return;
                    }
                    else
                    {
                        ++p;
                    }
                }
            }
        }

        Pointer p;
        ChunkElement& root;
        bool failed = false, outOfData = false;
    };

#if defined(_WIN32)
    double strtodC (const char* s, char** end)
    {
        static _locale_t c = _create_locale (LC_ALL, "C");
        return _strtod_l (s, end, c);
    }
#else
    double strtodC (const char* s, char** end)
    {
        static locale_t c = newlocale (LC_ALL_MASK, "C", (locale_t) 0);
        return strtod_l (s, end, c);
    }
#endif
}

std::string escapeValue (const juce::String& value)
{
    std::string out;
    out.reserve ((size_t) value.length());

    for (auto p = value.getCharPointer(); ! p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();

        if (isPlainCharacter (c))
            out.push_back ((char) c);
        else if (c == '"')  out += "&quot;";
        else if (c == '&')  out += "&amp;";
        else if (c == '<')  out += "&lt;";
        else if (c == '>')  out += "&gt;";
        else if (c == '\n') out += "&#10;";
        else if (c == '\r') out += "&#13;";
        else
        {
            out += "&#";
            out += std::to_string ((uint32_t) c);
            out += ';';
        }
    }

    return out;
}

std::string writeDocument (const ChunkElement& element)
{
    std::string out;
    out.reserve (64 + element.attributes.size() * 24);
    out += '<';
    out += element.tag;

    for (const auto& [name, value] : element.attributes)
    {
        out += ' ';
        out += name;
        out += "=\"";
        out += escapeValue (value);
        out += '"';
    }

    out += "/>";
    return out;
}

std::string formatNumber (float value)
{
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), (double) value,
                                       std::chars_format::general, 9);
    return std::string (buffer, result.ptr);
}

double parseNumber (const juce::String& text)
{
    const std::string s = text.toStdString();
    const char* p = s.c_str();

    // strtod skips leading white space itself and stops at the first character
    // that cannot continue a number; no prefix at all leaves end == start.
    char* end = nullptr;
    const double v = strtodC (p, &end);
    return end == p ? 0.0 : v;
}

float toFloat (double value) noexcept
{
    // Round-to-nearest overflows to infinity from the midpoint between
    // FLT_MAX and 2^128 upwards; below it the result is FLT_MAX.
    const double overflowPoint = std::ldexp (1.0, 128) - std::ldexp (1.0, 103);

    if (value >= overflowPoint)
        return std::numeric_limits<float>::infinity();
    if (value <= -overflowPoint)
        return -std::numeric_limits<float>::infinity();
    if (value > (double) std::numeric_limits<float>::max())
        return std::numeric_limits<float>::max();
    if (value < -(double) std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::max();

    return (float) value;
}

std::unique_ptr<ChunkElement> parseDocument (const uint8_t* text, size_t length)
{
    // The check runs on the bytes: each is one character, and all markup is ASCII.
    if (! isWellFormed (text, length))
        return nullptr;

    std::string utf8;
    utf8.reserve (length);

    for (size_t i = 0; i < length; ++i)
        appendUtf8 (utf8, text[i]);

    const juce::String document (juce::String::fromUTF8 (utf8.data(), (int) utf8.size()));
    auto root = std::make_unique<ChunkElement>();

    if (! RootReader (document, *root).read())
        return nullptr;

    return root;
}
}
