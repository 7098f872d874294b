// The state documents' reader against the JUCE parser the chunks were read
// with before: the same documents taken and refused, the same tag, the same
// attributes in the same order with the same values.
#include <gtest/gtest.h>
#include "core/ChunkText.h"
#include <juce_core/juce_core.h>
#include <random>
#include <string>
#include <vector>

namespace
{
// One reader's verdict on a document. When taken is false the tag and attributes stay empty, so
// any two refusals compare equal whatever each reader had got partway through.
struct Reading
{
    bool taken = false;
    std::string tag;
    std::vector<std::pair<std::string, juce::String>> attributes;

    bool operator== (const Reading& o) const { return taken == o.taken && tag == o.tag && attributes == o.attributes; }
};

// Renders a Reading as one line for failure messages; each value is bracketed so empty values and
// values with spaces or quotes stay visible.
std::string describe (const Reading& r)
{
    if (! r.taken)
        return "refused";
    std::string s = "<" + r.tag;
    for (const auto& [n, v] : r.attributes)
        s += " " + n + "=[" + v.toStdString() + "]";
    return s + ">";
}

// Views the string's own storage as bytes without copying, so the pointer is only good while that
// string lives and is unchanged.
const uint8_t* bytes (const std::string& s) { return reinterpret_cast<const uint8_t*> (s.data()); }

// The reference reading. It first applies ChunkText::isWellFormed, so anything that check refuses
// is refused here too, and the comparison is about what the two parsers make of documents that
// pass it.
Reading readWithJuce (const std::string& text)
{
    Reading r;
    if (! ChunkText::isWellFormed (bytes (text), text.size()))
        return r;

    // Each byte is taken as a Latin-1 code point and written as UTF-8 for JUCE: bytes below 0x80
    // pass unchanged, others become two bytes, e.g. 0xE9 gives 0xC0|(0xE9>>6)=0xC3 and
    // 0x80|(0xE9&0x3F)=0xA9.
    std::string utf8;
    for (unsigned char c : text)
    {
        if (c < 0x80) utf8 += (char) c;
        else { utf8 += (char) (0xc0 | (c >> 6)); utf8 += (char) (0x80 | (c & 0x3f)); }
    }

    // getDocumentElement gives null when JUCE cannot parse the text, which counts as a refusal.
    auto element = juce::XmlDocument (juce::String::fromUTF8 (utf8.data(), (int) utf8.size())).getDocumentElement();
    if (element == nullptr)
        return r;

    r.taken = true;
    r.tag = element->getTagName().toStdString();
    // Attributes are read by index, so duplicates and their order are kept exactly as JUCE holds
    // them.
    for (int i = 0; i < element->getNumAttributes(); ++i)
        r.attributes.emplace_back (element->getAttributeName (i).toStdString(), element->getAttributeValue (i));
    return r;
}

// The reading under test; a null result from parseDocument is a refusal, otherwise tag and
// attributes are copied as they are for a direct comparison.
Reading readWithChunkText (const std::string& text)
{
    Reading r;
    if (auto element = ChunkText::parseDocument (bytes (text), text.size()))
    {
        r.taken = true;
        r.tag = element->tag;
        r.attributes = element->attributes;
    }
    return r;
}

// Built once as a function-local static and shared by both tests; the edited-document test also
// draws its starting documents from this table.
const std::vector<std::string>& trickyDocuments()
{
    static const std::vector<std::string> documents {
        R"(<QV-DELAY_TX_PRESET Version="1.1.0" fDelayLeft="0.25" programName="A &amp; B"/>)",
        R"(<?xml version="1.0" encoding="UTF-8"?> <!-- c --> <a b="1"/> <!-- after --> <?pi x?>)",
        "<a\tb='1'\r\nc = \"2\"\n/>",
        "<a \vb=\"1\"/>",                 // a vertical tab: white space to JUCE, part of a name to XML
        "<a\v b=\"1\"/>",
        "<\va b=\"1\"/>",
        "<a b=\"1\"\f/>",
        "<a b=\"1\" B=\"2\" b=\"3\"/>",      // duplicates and case variants all kept in order
        "<a b=\"&lt;&gt;&quot;&apos;&#233;&#x41;&#0065;&#x10FFFF;\"/>",
        "<a b=\"\xe9\xff\x80\"/>",         // Latin-1 bytes in a value
        "<a \xe9t\xe9=\"1\"/>",            // and in a name (a letter to JUCE or not, by locale)
        "<a b\xe9=\"1\"/>",
        "<a b=\">\" c='\"' d=\"'\"/>",
        "<a b=\"\" c=''/>",
        "<a b:c=\"1\" _d.e-f=\"2\" 9=\"3\"/>",
        "<a b!c=\"1\"/>",
        "<a! b=\"1\"/>",
        "<a b=\"1\"c=\"2\"/>",
        "<a b = \"1\" ></a>",
        "<a b=\"1\"><c d=\"2\">text &amp; more<![CDATA[<x>]]><!-- c --><e/></c></a>",
        "<a b=\"1\"> <?pi?> </a>",
        "<a b=\"1\"><c></a></c>",
        "<a b=\"1\"><c>",
        "<a b=\"1\">",
        "<a b=\"1\"/><b/>",
        "<a b=\"1\"/>trailing",
        "<a b=1/>",
        "<a b=\"1/>",
        "<a b=\"&unknown;\"/>",
        "<a b=\"&#0;\"/>",
        "<a b=\"&#X41;\"/>",
        "<a b=\"&AMP;\"/>",
        "<a b=\"&#1234567890123;\"/>",
        "<a b=\"&#x110000;\"/>",
        "<!DOCTYPE a><a/>",
        "<a/>",
        "   <a/>   ",
        "<a></a >",
        "< a/>",
        "<a b=\"1\"\n\n/>",
        "<a>\r\n</a>",
        "<a>&#60;b/&#62;</a>",
        "",
        " ",
        "<",
        "<a b=\"x\"><b c=\"y\" d=\"z\" c=\"w\"/></a>",
    };
    return documents;
}

TEST (ChunkReader, TrickyDocumentsAreReadAsJuceReadThem)
{
    for (const auto& text : trickyDocuments())
    {
        // The second readWithChunkText call in the message is only evaluated when the comparison
        // fails.
        const auto expected = readWithJuce (text);
        EXPECT_EQ (readWithChunkText (text), expected)
            << "document: " << text << "\nJUCE: " << describe (expected) << "\nours: " << describe (readWithChunkText (text));
    }
}

// Random edits of the table's documents (a byte changed, inserted, removed
// or a piece repeated): whatever comes out, both readings agree.
TEST (ChunkReader, EditedDocumentsAreReadAsJuceReadThem)
{
    // A fixed seed makes every run produce the same edits, so a reported document can be
    // reproduced.
    std::mt19937 random (20240611);
    const std::string pieces[] = { " ", "\v", "=", "\"", "'", "<", ">", "/", "&", ";", "#", "x", "<!--", "-->",
                                   "<![CDATA[", "]]>", "<?", "?>", "&amp;", "&#65;", "\xe9", "a", "b=\"1\"", "</a>" };
    int taken = 0, mismatches = 0;

    // Stops after five mismatches so one fault does not flood the output.
    for (int n = 0; n < 40000 && mismatches < 5; ++n)
    {
        std::string text = trickyDocuments()[random() % trickyDocuments().size()];
        const int edits = 1 + (int) (random() % 3);

        for (int e = 0; e < edits; ++e)
        {
            // at may equal the size so an insertion can append; the replace and erase cases check
            // at < size themselves.
            const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
            switch (random() % 4)
            {
                case 0: if (at < text.size()) text[at] = (char) (random() % 256); break;
                case 1: text.insert (at, pieces[random() % std::size (pieces)]); break;
                // Removes one to three bytes; erase stops at the end of the string if fewer
                // remain.
                case 2: if (at < text.size()) text.erase (at, 1 + random() % 3); break;
                // Repeats up to seven bytes starting at at in front of themselves; a length of 0
                // or a position at the end leaves the text unchanged.
                default: text.insert (at, text.substr (at, random() % 8)); break;
            }
        }

        // Documents containing a NUL byte are not compared.
        if (text.find ('\0') != std::string::npos)
            continue;

        const auto expected = readWithJuce (text);
        taken += expected.taken ? 1 : 0;

        if (! (readWithChunkText (text) == expected))
        {
            ++mismatches;
            ADD_FAILURE() << "document: " << text << "\nJUCE: " << describe (expected)
                          << "\nours: " << describe (readWithChunkText (text));
        }
    }

    // Agreeing refusals say nothing about attribute values, so the run must also have compared
    // enough accepted documents.
    EXPECT_GT (taken, 1000);   // the edits leave enough documents readable to compare values
}
}
