// State chunks whose text is not well-formed XML are ignored as a whole; every
// well-formed spelling of a state document is read as the plug-in's own.
// Everything goes through the module's entry and effSetChunk, as a host sends it.
#include "tests/vst2/ModuleFixture.h"
#include "tests/support/ChunkEnvelope.h"
#include <string>
#include <vector>

using namespace vst;

namespace
{
using qvtest::envelope;

/** The document inside a chunk the module handed out. */
std::string documentOf (const std::vector<uint8_t>& chunk)
{
    const uint32_t n = (uint32_t) chunk.at (4) | ((uint32_t) chunk.at (5) << 8) | ((uint32_t) chunk.at (6) << 16)
                       | ((uint32_t) chunk.at (7) << 24);
    return std::string (chunk.begin() + 8, chunk.begin() + 8 + n);
}

std::string replaced (std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find (from);
    EXPECT_NE (at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace (at, from.size(), to);
}

/** Everything a host can read back: the current program, its values and name
    (the program chunk) and every record (the bank chunk). */
struct State
{
    int32_t program = 0;
    std::vector<uint8_t> current, bank;

    static State of (qvhost::PluginInstance& p) { return { p.currentProgram(), p.getChunk (true), p.getChunk (false) }; }

    /** Puts a changed instance back, so that one fault does not hide behind another. */
    void restore (qvhost::PluginInstance& p) const
    {
        p.setProgram (program);
        p.setChunk (bank, false);
        p.setChunk (current, true);
    }
    bool operator== (const State& o) const { return program == o.program && current == o.current && bank == o.bank; }
};

/** An instance whose every value differs from the defaults, in the current
    program and in another record, so that a value falling back anywhere shows;
    its own documents are taken from one state and the instance left in another. */
class Chunks : public qvtest::ModuleFixture
{
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();

        plugin->setProgram (7);
        for (int32_t i = 0; i < plugin->numParameters(); ++i)
            plugin->setParameter (i, (float) (plugin->numParameters() - i) / 50.0f);
        plugin->setProgram (3);
        for (int32_t i = 0; i < plugin->numParameters(); ++i)
            plugin->setParameter (i, (float) (i + 1) / 64.0f);
        char name[] = "Tape <&> \"slap\" caf\xc3\xa9";
        plugin->dispatch (effSetProgramName, 0, 0, name);

        ownProgram = documentOf (plugin->getChunk (true));
        ownBank = documentOf (plugin->getChunk (false));

        // The instance then moves away from the documents, so that any part of
        // them that were applied would show.
        for (int32_t i = 0; i < plugin->numParameters(); ++i)
            plugin->setParameter (i, (float) (i + 1) / 128.0f);
        char other[] = "Before";
        plugin->dispatch (effSetProgramName, 0, 0, other);
    }

    std::unique_ptr<qvhost::PluginInstance> freshInstance()
    {
        auto p = std::make_unique<qvhost::PluginInstance> (module);
        p->open();
        return p;
    }

    /** The program document with another (already escaped) program name. */
    std::string programNamed (const std::string& escapedName) const
    {
        const auto at = ownProgram.rfind ("programName=\"");
        return ownProgram.substr (0, at) + "programName=\"" + escapedName + "\"/>";
    }

    std::string ownProgram, ownBank;
};

struct Malformed { std::string what; std::vector<uint8_t> bytes; bool bank = false; };

TEST_F (Chunks, TextThatIsNotWellFormedChangesNothing)
{
    const std::string tag = "<QV-DELAY_TX_PRESET";
    const std::string open = ownProgram.substr (0, ownProgram.size() - 2);   // without "/>"
    const auto valueStart = ownProgram.find ("fPanLeft=\"") + 10;

    const std::vector<Malformed> cases = {
        // Cut short: whatever follows the cut would fall back to a default.
        { "root never closed", envelope (tag + " fPanLeft=\"0.1\"") },
        { "own chunk without its closing />", envelope (open) },
        { "own chunk without its final >", envelope (ownProgram.substr (0, ownProgram.size() - 1)) },
        { "cut after an attribute's =", envelope (ownProgram.substr (0, valueStart - 1)) },
        { "cut inside an attribute value", envelope (ownProgram.substr (0, valueStart + 1)) },
        { "cut inside an attribute name", envelope (ownProgram.substr (0, valueStart - 6)) },
        { "length field one byte short", envelope (ownProgram, (uint32_t) ownProgram.size() - 1) },
        { "zero byte before the end of the root", [&] {
              auto b = envelope (ownProgram);
              b[8 + ownProgram.size() - 2] = 0;
              return b;
          }() },
        { "bank without its closing />", envelope (ownBank.substr (0, ownBank.size() - 2)), true },
        { "bank cut in the middle", envelope (ownBank.substr (0, ownBank.size() / 2)), true },

        // Start tag never ended, end tags that do not match.
        { "start tag with content never closed", envelope (open + ">") },
        { "end tag cut short", envelope (open + "></QV-DELAY_TX_PRESET") },
        { "end tag of another element", envelope (open + "></QV-DELAY_TX_BANK>") },
        { "child element never closed", envelope (open + "><child></QV-DELAY_TX_PRESET>") },

        // References XML does not define, or that do not end.
        { "unknown entity", envelope (programNamed ("Tape &unknown; slap")) },
        { "entity name in capitals", envelope (programNamed ("Tape &AMP; slap")) },
        { "ampersand on its own", envelope (programNamed ("Tape & slap")) },
        { "entity without its semicolon", envelope (programNamed ("Tape &amp slap")) },
        { "character reference without digits", envelope (programNamed ("Tape &#; slap")) },
        { "hex reference without digits", envelope (programNamed ("Tape &#x; slap")) },
        { "hex reference with a capital X", envelope (programNamed ("Tape &#X41; slap")) },
        { "decimal reference with a letter", envelope (programNamed ("Tape &#12a; slap")) },
        { "reference to character zero", envelope (programNamed ("Tape &#0; slap")) },
        { "reference beyond Unicode", envelope (programNamed ("Tape &#x110000; slap")) },
        { "reference with more digits than the reader takes", envelope (programNamed ("Tape &#x000000041; slap")) },
        { "reference left open at the end", envelope (tag + " programName=\"Tape &#65") },

        // Attributes XML does not allow.
        { "unquoted value", envelope (tag + " fDelayLeft=\"0.5\" fPanLeft=0.1 fMix=\"0.25\"/>") },
        { "no space between attributes", envelope (tag + " fDelayLeft=\"0.5\"fPanLeft=\"0.1\"/>") },
        { "less-than sign inside a value", envelope (programNamed ("Tape <slap>")) },

        // Anything but white space, comments and processing instructions after the root.
        { "text after the root", envelope (ownProgram + "x") },
        { "second root element", envelope (ownProgram + ownProgram) },
        { "stray end tag after the root", envelope (ownProgram + "</QV-DELAY_TX_PRESET>") },
        { "reference after the root", envelope (ownProgram + "\n&amp;") },
        { "comment after the root never closed", envelope (ownProgram + "<!-- saved by") },
        { "processing instruction after the root never closed", envelope (ownProgram + "<?host") },
        { "CDATA after the root", envelope (ownProgram + "<![CDATA[x]]>") },
        { "text after the bank", envelope (ownBank + " x"), true },
    };

    const auto before = State::of (*plugin);

    for (const auto& c : cases)
    {
        plugin->setChunk (c.bytes, ! c.bank);
        if (! (State::of (*plugin) == before))
        {
            ADD_FAILURE() << "applied: " << c.what;
            before.restore (*plugin);
        }
    }
}

TEST_F (Chunks, NoCutOfTheOwnProgramChunkIsApplied)
{
    const auto before = State::of (*plugin);

    for (size_t n = 1; n < ownProgram.size(); ++n)
    {
        plugin->setChunk (envelope (ownProgram.substr (0, n)), true);
        if (! (State::of (*plugin) == before))
        {
            ADD_FAILURE() << "applied when cut to " << n << " bytes: " << ownProgram.substr (0, n);
            before.restore (*plugin);
        }
    }
}

struct WellFormed { std::string what; std::string text; std::string sameAs; bool bank = false; };

TEST_F (Chunks, EveryWellFormedSpellingReadsLikeTheOwnChunk)
{
    const std::string open = ownProgram.substr (0, ownProgram.size() - 2);
    const std::string endTag = "</QV-DELAY_TX_PRESET>";
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

    const std::vector<WellFormed> cases = {
        { "own program chunk", ownProgram, ownProgram },
        { "own bank chunk", ownBank, ownBank, true },
        { "XML declaration", declaration + ownProgram, ownProgram },
        { "XML declaration and a line break", declaration + "\n" + ownProgram, ownProgram },
        { "comment and instruction before the root", declaration + "\n<!-- saved -->\n<?host x?>\n" + ownProgram, ownProgram },
        { "white space around the root", " \r\n\t" + ownProgram + " \r\n\t", ownProgram },
        { "comment after the root", ownProgram + "<!-- saved by a host -->", ownProgram },
        { "instruction after the root", ownProgram + "\n<?host state?>\n", ownProgram },
        { "end tag instead of />", open + ">" + endTag, ownProgram },
        { "end tag with space", open + "></QV-DELAY_TX_PRESET \n>", ownProgram },
        { "comment, white space and CDATA inside the root", open + ">\n <!-- c --> <![CDATA[<x>]]> " + endTag, ownProgram },
        { "spaces and line breaks between attributes", replaced (replaced (ownProgram, " fOnButton=\"", "\n\t fOnButton = \""),
                                                                 "\" fMix=\"", "\"\r\n fMix=\""), ownProgram },
        { "single quotes", replaced (ownProgram, "fDelayLeft=\"0.203125\"", "fDelayLeft='0.203125'"), ownProgram },
        { "predefined entities", programNamed ("&lt;&gt;&amp;&quot;&apos;"), programNamed ("&lt;&gt;&amp;&quot;'") },
        { "decimal and hex references", programNamed ("caf&#xe9; &#xE9; &#233; &#x1F600;&#10;"),
          programNamed ("caf&#233; &#233; &#233; &#128512;&#10;") },
        { "references with leading zeros", programNamed ("&#x00041;&#0066;"), programNamed ("AB") },
        // Each byte is one character, so no byte sequence is invalid.
        { "bytes above 127 as Latin-1, UTF-8 or not", programNamed ("caf\xe9 \xc3\xa9 \xc3 \xff"),
          programNamed ("caf&#233; &#195;&#169; &#195; &#255;") },
        { "bank with a declaration and a line break after", declaration + "\n" + ownBank + "\n", ownBank, true },
    };

    for (const auto& c : cases)
    {
        auto read = freshInstance();
        read->setChunk (envelope (c.text), ! c.bank);
        auto expected = freshInstance();
        expected->setChunk (envelope (c.sameAs), ! c.bank);

        EXPECT_TRUE (State::of (*read) == State::of (*expected)) << c.what;
        EXPECT_FALSE (State::of (*read) == State::of (*freshInstance())) << c.what << ": not applied";
    }

    // The module's own chunks come back byte for byte.
    auto other = freshInstance();
    other->setChunk (envelope (ownBank), false);
    other->setProgram (3);
    other->setChunk (envelope (ownProgram), true);
    EXPECT_EQ (documentOf (other->getChunk (true)), ownProgram);
    EXPECT_EQ (documentOf (other->getChunk (false)), ownBank);
}
}
