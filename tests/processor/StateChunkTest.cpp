/*
 * Checks how DemoJuceFilter writes and reads its program and bank chunks. Each chunk holds four
 * fixed bytes, a four-byte little-endian length, the XML document and two trailing bytes, the
 * first of them zero. The helpers read the document back by its length field, and envelope wraps a
 * text the same way, optionally with a length of the test's choosing. The checks cover the exact
 * output of a new instance, bit-exact round trips, fallback to current values for absent
 * attributes, matching of names without regard to case, number parsing that ignores the locale,
 * how bank attributes map to programs, and malformed chunks that must change nothing and send no
 * change notification.
 */
#include <gtest/gtest.h>
#include "tests/support/ChunkEnvelope.h"
#include "processor/DemoJuceFilter.h"
#include "tests/support/MessagePump.h"
#include <clocale>
#include <string>
#include <vector>

using namespace ParameterTable;

namespace
{
std::string documentOf (const juce::MemoryBlock& chunk)
{
    const auto* b = static_cast<const uint8_t*> (chunk.getData());
    // Assembles the length from bytes 4 to 7, lowest byte first; for example, bytes 4 to 7 holding
    // 0x10 0 0 0 give 16 characters read from offset 8.
    const uint32_t n = (uint32_t) b[4] | ((uint32_t) b[5] << 8) | ((uint32_t) b[6] << 16) | ((uint32_t) b[7] << 24);
    return std::string (reinterpret_cast<const char*> (b + 8), n);
}

using qvtest::envelope;

std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block)
{
    const auto* b = static_cast<const uint8_t*> (block.getData());
    return { b, b + block.getSize() };
}

class StateChunks : public ::testing::Test
{
protected:
    void setProgram (const std::vector<uint8_t>& bytes) { filter.setProgramState (bytes.data(), (int) bytes.size()); }
    void setBank (const std::vector<uint8_t>& bytes)    { filter.setState (bytes.data(), (int) bytes.size()); }

    std::vector<uint8_t> programChunk() { juce::MemoryBlock b; filter.getProgramState (b); return bytesOf (b); }
    std::vector<uint8_t> bankChunk()    { juce::MemoryBlock b; filter.getState (b); return bytesOf (b); }

    juce::ScopedJuceInitialiser_GUI juce;
    DemoJuceFilter filter;
};

TEST_F (StateChunks, NewInstanceWritesTheExactProgramDocument)
{
    const std::string expected =
        "<QV-DELAY_TX_PRESET Version=\"1.1.0\" fOnButton=\"1\" fLeftSelButton=\"0\" fRightSelButton=\"0\""
        " fStereoSelButton=\"1\" fStereoModeButton=\"1\" fLinkModeButton=\"0\" fPingPongModeButton=\"0\""
        " fPreDelayLeft=\"0\" fPreDelayRight=\"0\" fDelaySyncButton=\"0\" fDelayTripletButton=\"0\""
        " fDelayDotButton=\"0\" fDelayLeft=\"0\" fDelayRight=\"0\" fFeedbackLeft=\"0\" fFeedbackRight=\"0\""
        " fPanLeft=\"0\" fPanRight=\"0\" fFilterOnButton=\"1\" fFilterLPButton=\"1\" fFilterHPButton=\"0\""
        " fFilterBPButton=\"0\" fFilterOnButtonB=\"1\" fFilterLPButtonB=\"1\" fFilterHPButtonB=\"0\""
        " fFilterBPButtonB=\"0\" fFilterFreqLeft=\"0\" fFilterResLeft=\"0\" fFilterFreqRight=\"0\""
        " fFilterResRight=\"0\" fMixLeft=\"0.5\" fMixRight=\"0.5\" fOutputLeft=\"0.5\" fOutputRight=\"0.5\""
        " fVolDb=\"0\" fMix=\"0.5\" programName=\"Default\"/>";

    const auto chunk = programChunk();
    // Ten bytes beyond the document: an eight-byte header at the front and two trailing bytes at
    // the end.
    ASSERT_EQ (chunk.size(), expected.size() + 10);
    EXPECT_EQ (std::vector<uint8_t> (chunk.begin(), chunk.begin() + 4), (std::vector<uint8_t> { 0x56, 0x43, 0x32, 0x21 }));
    EXPECT_EQ (std::string (chunk.begin() + 8, chunk.begin() + 8 + (long) expected.size()), expected);
    // The byte right after the document must be a terminating zero.
    EXPECT_EQ (chunk[8 + expected.size()], 0);

    juce::MemoryBlock block (chunk.data(), chunk.size());
    EXPECT_EQ (documentOf (block), expected);
}

TEST_F (StateChunks, BankDocumentListsEveryProgramInOrder)
{
    // Renaming program 127 shows that the bank ends with that program, so programs run from 0 to
    // 127.
    filter.renameProgram (127, "Last");
    juce::MemoryBlock block;
    filter.getState (block);
    const auto text = documentOf (block);

    EXPECT_EQ (text.rfind ("<QV-DELAY_TX_BANK Version=\"1.1.0\" fOnButton0=\"1\" fLeftSelButton0=\"0\"", 0), 0u);
    EXPECT_NE (text.find ("fMix0=\"0.5\" ProgramName0=\"Default\" fOnButton1=\"1\""), std::string::npos);
    const std::string ending = "fVolDb127=\"0\" fMix127=\"0.5\" ProgramName127=\"Last\"/>";
    EXPECT_EQ (text.substr (text.size() - ending.size()), ending);
    // One '=' for Version plus 37 per program (36 parameters and a name) across 128 programs gives
    // 4737; this holds only because no value or name here contains '='.
    EXPECT_EQ (std::count (text.begin(), text.end(), '='), 1 + 128 * 37);
}

TEST_F (StateChunks, ValuesAndNamesSurviveARoundTripBitForBit)
{
    filter.setParameter (fDelayLeft, 0.3f);
    filter.setParameter (fFeedbackLeft, 1.0f / 3.0f);
    // Out-of-range and tiny values are stored too, so the round trip has to carry them unchanged.
    filter.setParameter (fPanRight, 1.5f);
    filter.setParameter (fOutputLeft, 1.0e-7f);
    filter.renameProgram (0, juce::String::fromUTF8 ("Tab\tQuote\" <amp&> caf\xc3\xa9\nline"));

    const auto preset = programChunk();
    // Drops the eight-byte header and the two trailing bytes to leave just the document.
    const auto doc = std::string (preset.begin() + 8, preset.end() - 2);
    // 0.3f is written with nine significant digits, enough to read back the identical float.
    EXPECT_NE (doc.find ("fDelayLeft=\"0.300000012\""), std::string::npos);
    // Tab, newline and non-ASCII characters are written as numeric references and markup
    // characters as named entities, so the document stays pure ASCII, as the loop below checks.
    EXPECT_NE (doc.find ("programName=\"Tab&#9;Quote&quot; &lt;amp&amp;&gt; caf&#233;&#10;line\""), std::string::npos);
    for (unsigned char c : doc)
        EXPECT_LT (c, 128);

    DemoJuceFilter other;
    other.setProgramState (preset.data(), (int) preset.size());
    EXPECT_EQ (other.getParameter (fDelayLeft), 0.3f);
    EXPECT_EQ (other.getParameter (fFeedbackLeft), 1.0f / 3.0f);
    EXPECT_EQ (other.getParameter (fOutputLeft), 1.0e-7f);
    EXPECT_EQ (other.getCurrentProgramName(), filter.getCurrentProgramName());

    juce::MemoryBlock again;
    other.getProgramState (again);
    // A loaded state must write out byte for byte what produced it, for both the program and the
    // bank.
    EXPECT_EQ (bytesOf (again), preset);

    const auto bank = bankChunk();
    DemoJuceFilter third;
    third.setState (bank.data(), (int) bank.size());
    juce::MemoryBlock bankAgain;
    third.getState (bankAgain);
    EXPECT_EQ (bytesOf (bankAgain), bank);
}

TEST_F (StateChunks, ProgramChunkFallsBackToCurrentValuesForMissingAttributes)
{
    filter.setParameter (fFeedbackLeft, 0.4f);
    filter.renameProgram (0, "Kept");
    // Notifications still pending from the setup are delivered before the counter exists, so only
    // the load itself is counted.
    qvtest::pumpMessages();
    qvtest::ChangeCounter changes (filter);

    setProgram (envelope ("<QV-DELAY_TX_PRESET fDelayLeft=\"0.25\"/>"));
    qvtest::pumpMessages();

    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (filter.getParameter (fDelayLeft), 0.25f);
    EXPECT_EQ (filter.getParameter (fFeedbackLeft), 0.4f);
    EXPECT_EQ (filter.getCurrentProgramName(), "Kept");

    // Selecting another program and then coming back shows the loaded value was stored in program
    // 0's record as well as in the live value.
    filter.setCurrentProgram (1);
    filter.setCurrentProgram (0);
    EXPECT_EQ (filter.getParameter (fDelayLeft), 0.25f);   // stored in the current program's record too
}

TEST_F (StateChunks, TagAndAttributeNamesMatchWithoutRegardToCase)
{
    // Both the tag and the attribute names are written in a different case from the writer's.
    setProgram (envelope ("<qv-delay_tx_preset FDELAYLEFT=\"0.5\" ProgramName=\"Upper\"/>"));
    EXPECT_EQ (filter.getParameter (fDelayLeft), 0.5f);
    EXPECT_EQ (filter.getCurrentProgramName(), "Upper");
}

TEST_F (StateChunks, NumbersAreReadLikeStrtodWhateverTheLocale)
{
    const char* previous = std::setlocale (LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    // German number formatting uses a comma as the decimal point; if the locale is missing, the
    // same checks still run in the C locale.
    const bool haveCommaLocale = std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr;

    setProgram (envelope ("<QV-DELAY_TX_PRESET fDelayLeft=\"abc\" fDelayRight=\"  0.75xyz\" fPanLeft=\"1e-3\""
                          " fPanRight=\"-2\" fMixLeft=\"\" fFeedbackLeft=\"1e300\"/>"));
    // Parsing works like strtod: leading spaces are skipped, trailing text is ignored, text with
    // no number reads as 0 and the value is not clamped, so −2 is kept.
    EXPECT_EQ (filter.getParameter (fDelayLeft), 0.0f);
    EXPECT_EQ (filter.getParameter (fDelayRight), 0.75f);
    EXPECT_EQ (filter.getParameter (fPanLeft), 0.001f);
    EXPECT_EQ (filter.getParameter (fPanRight), -2.0f);
    EXPECT_EQ (filter.getParameter (fMixLeft), 0.0f);
    EXPECT_EQ (filter.getParameter (fFeedbackLeft), 0.0f);   // infinite as a float: counts as absent

    filter.setParameter (fDelayLeft, 0.5f);
    // Writing must also use a point as the decimal mark while the comma locale is active.
    EXPECT_NE (documentOf ([this] { juce::MemoryBlock b; filter.getProgramState (b); return b; }()).find ("fDelayLeft=\"0.5\""),
               std::string::npos);

    // Restores the previous locale so the tests that follow are not affected.
    std::setlocale (LC_NUMERIC, saved.c_str());
    if (! haveCommaLocale)
        GTEST_LOG_ (INFO) << "de_DE.UTF-8 not installed; ran in the C locale only";
}

TEST_F (StateChunks, BankLoadChangesTheRecordsAndBringsBackTheCurrentOne)
{
    filter.setParameter (fDelayLeft, 0.9f);
    filter.renameProgram (0, "Current");
    // Only programs 0 and 5 are given values, and only program 5 a name; every other program falls
    // back to the current state.
    const std::string bank = "<QV-DELAY_TX_BANK Version=\"1.1.0\" fDelayLeft0=\"0.1\" fDelayLeft5=\"0.2\" ProgramName5=\"Five\"/>";
    qvtest::pumpMessages();
    qvtest::ChangeCounter changes (filter);

    setBank (envelope (bank));
    qvtest::pumpMessages();

    // Hosts restore a session with the bank alone: the current program's
    // record comes back as the sound, as selecting it would bring it.
    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (filter.getParameter (fDelayLeft), 0.1f);
    EXPECT_EQ (filter.getParameter (fFeedbackLeft), 0.0f);
    EXPECT_EQ (filter.getCurrentProgramName(), "Current");
    EXPECT_EQ (filter.getCurrentProgram(), 0);
    EXPECT_EQ (filter.getProgramName (5), "Five");
    EXPECT_EQ (filter.getProgramName (7), "Current");         // missing names take the current name

    filter.setCurrentProgram (0);
    EXPECT_EQ (filter.getParameter (fDelayLeft), 0.1f);
    filter.setCurrentProgram (7);
    EXPECT_EQ (filter.getParameter (fDelayLeft), 0.9f);       // missing values took the current value
    filter.setCurrentProgram (5);
    EXPECT_EQ (filter.getParameter (fDelayLeft), 0.2f);
}

// Which attribute names of a bank address which program: the identifier in
// any case, then the program number exactly as it is written out.
struct BankName { const char* attribute; int program; bool counts; };

class BankAttributeNames : public StateChunks, public ::testing::WithParamInterface<BankName> {};

TEST_P (BankAttributeNames, OnlyIdentifierPlusProgramNumberCounts)
{
    const auto& c = GetParam();
    // Each case is a bank with a single attribute set to 0.75; the chosen program must then read
    // 0.75 only when the name counts, and the default 0 otherwise.
    setBank (envelope (std::string ("<QV-DELAY_TX_BANK ") + c.attribute + "=\"0.75\"/>"));
    filter.setCurrentProgram (c.program);
    EXPECT_EQ (filter.getParameter (fDelayLeft), c.counts ? 0.75f : 0.0f) << c.attribute;
}

INSTANTIATE_TEST_SUITE_P (StateChunks, BankAttributeNames, ::testing::Values (
    BankName { "fDelayLeft0", 0, true },
    BankName { "fDelayLeft9", 9, true },
    BankName { "fDelayLeft127", 127, true },
    BankName { "FDELAYLEFT42", 42, true },
    BankName { "fdelayleft100", 100, true },
    BankName { "fDelayLeft128", 0, false },     // no such program
    BankName { "fDelayLeft07", 7, false },      // not how 7 is written
    BankName { "fDelayLeft00", 0, false },
    BankName { "fDelayLeft-1", 0, false },
    BankName { "fDelayLeft", 0, false },        // the program's form, not the bank's
    BankName { "fDelayLef5", 5, false },
    BankName { "fDelayLeftt5", 5, false },
    BankName { "xfDelayLeft5", 5, false },
    BankName { "fDelayLeft5x", 5, false }));

TEST_F (StateChunks, BankNamesDifferingOnlyInCaseTakeTheFirst)
{
    // Besides the duplicates differing in case, fFilterOnButtonB3 must not be read as
    // fFilterOnButton with a suffix of "B3", and fFilterOnButton3 must not be taken for the B
    // switch.
    setBank (envelope ("<QV-DELAY_TX_BANK fdelayleft3=\"0.25\" FDelayLeft3=\"0.5\" programname3=\"first\""
                       " PROGRAMNAME3=\"second\" fFilterOnButtonB3=\"0\" fFilterOnButton3=\"0.5\"/>"));
    filter.setCurrentProgram (3);
    EXPECT_EQ (filter.getParameter (fDelayLeft), 0.25f);
    EXPECT_EQ (filter.getProgramName (3), "first");
    EXPECT_EQ (filter.getParameter (fFilterOnButton), 0.5f);
    EXPECT_EQ (filter.getParameter (fFilterOnButtonB), 0.0f);
}

TEST_F (StateChunks, LengthFieldBeyondTheDataReadsOnlyThePresentBytes)
{
    // The length field claims far more than the chunk holds.
    auto bytes = envelope ("<QV-DELAY_TX_PRESET fDelayLeft=\"0.125\"/>", 0x7fffffff);
    bytes.resize (bytes.size() - 2);   // no terminating zero either
    setProgram (bytes);
    EXPECT_EQ (filter.getParameter (fDelayLeft), 0.125f);
}

struct BadChunk { const char* what; std::vector<uint8_t> bytes; bool asBank; };

std::vector<BadChunk> badChunks()
{
    const std::string good = "<QV-DELAY_TX_PRESET fDelayLeft=\"0.5\"/>";
    auto wrongMagic = envelope (good);
    // Flipping the low bit of the first byte breaks the fixed header bytes.
    wrongMagic[0] ^= 1;
    auto eightBytes = envelope (good);
    eightBytes.resize (8);
    std::string deep = "<QV-DELAY_TX_PRESET fDelayLeft=\"0.5\">";
    // 100000 nested elements.
    for (int i = 0; i < 100000; ++i) deep += "<a>";

    return {
        { "empty", {}, false },
        { "exactly eight bytes", eightBytes, false },
        { "wrong magic", wrongMagic, false },
        { "zero length", envelope (good, 0), false },
        { "text cut short", envelope (good.substr (0, 25)), false },
        { "unterminated value", envelope ("<QV-DELAY_TX_PRESET fDelayLeft=\"0.5"), false },
        { "not xml at all", envelope ("hello"), false },
        { "bank given as program", envelope ("<QV-DELAY_TX_BANK fDelayLeft0=\"0.5\"/>"), false },
        { "program given as bank", envelope (good), true },
        { "recursive entity in a doctype",
          envelope ("<!DOCTYPE x [<!ENTITY a \"&a;&a;\">]><QV-DELAY_TX_PRESET fDelayLeft=\"&a;\"/>"), false },
        { "deep nesting", envelope (deep), false },
    };
}

TEST_F (StateChunks, UnreadableChunksChangeNothingAndSendNothing)
{
    filter.setParameter (fDelayLeft, 0.75f);
    // Byte-for-byte snapshots taken before any bad input, to compare against after each one.
    const auto programBefore = programChunk();
    const auto bankBefore = bankChunk();
    qvtest::pumpMessages();
    qvtest::ChangeCounter changes (filter);

    for (const auto& bad : badChunks())
    {
        if (bad.asBank)
            setBank (bad.bytes);
        else
            setProgram (bad.bytes);

        // Both chunks must be unchanged, so a rejected load must not have partly applied.
        EXPECT_EQ (programChunk(), programBefore) << bad.what;
        EXPECT_EQ (bankChunk(), bankBefore) << bad.what;
        qvtest::pumpMessages();
        EXPECT_EQ (changes.count, 0) << bad.what;
    }

    // A null pointer with a positive size and a negative size must both be ignored in the same
    // way.
    filter.setProgramState (nullptr, 100);
    filter.setState (programBefore.data(), -5);

    qvtest::pumpMessages();
    EXPECT_EQ (changes.count, 0);
}
}
