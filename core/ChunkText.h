#pragma once
#include <juce_core/juce_core.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/** A state document's root element: its tag and its attributes in document
    order (names in UTF-8, duplicates kept), no children. What the plug-in
    writes, and what it reads back from a chunk. Kept apart from
    juce::XmlElement because setting 4737 attributes one by one on an
    XmlElement costs a linear search each, and reading them through JUCE's
    parser puts every distinct name into its process-wide string pool, a
    sorted array that each new name is inserted into. */
struct ChunkElement
{
    std::string tag;
    std::vector<std::pair<std::string, juce::String>> attributes;

    void add (std::string name, juce::String value) { attributes.emplace_back (std::move (name), std::move (value)); }
    juce::String getTagName() const { return juce::String::fromUTF8 (tag.data(), (int) tag.size()); }
};

/** The text side of state chunks: writing the one-line document, parsing it
    back, and the number conversions used for parameter values. Numbers never
    depend on the process locale, which hosts are free to change. */
namespace ChunkText
{
    /** `<tag name="value" .../>` with the chunk format's escaping; ASCII only. */
    std::string writeDocument (const ChunkElement& element);

    /** Escapes an attribute value: listed punctuation, letters, digits and space
        stay, the five XML specials become named entities, the rest &#code;. */
    std::string escapeValue (const juce::String& value);

    /** A float widened to double and written like printf's "%.9g". */
    std::string formatNumber (float value);

    /** Leading white space skipped, longest numeric prefix taken, 0.0 without one. */
    double parseNumber (const juce::String& text);

    /** A double narrowed to float the way the FPU does it: out-of-range values
        become infinities instead of undefined behaviour. */
    float toFloat (double value) noexcept;

    /** Parses bytes (8-bit characters) as an XML document and gives its root
        element; null when they are not one well-formed element (a root never
        closed, an unknown entity, anything but white space, comments or
        processing instructions after the root, ...), declare a DTD, or nest
        deeper than any state document could. One pass: the time grows with
        the length only, however many attributes there are. It reads what
        juce::XmlDocument reads from the same text (tag, attribute names and
        values, which documents it refuses). */
    std::unique_ptr<ChunkElement> parseDocument (const uint8_t* text, size_t length);

    /** The well-formedness check parseDocument makes first, alone. */
    bool isWellFormed (const uint8_t* text, size_t length);
}
