/*
 * Drives the module through its dispatcher and its AEffect callbacks, as a host would. The tests
 * check parameter names, displays and properties, canDo answers and opcodes the module declines
 * with 0. They also check program selection and naming, and how chunks are got and set, including
 * refused byte counts. Each test works on the fixture's plugin instance and reads string answers
 * with text(). Several checks first fill a buffer with 0x55 bytes, so that any byte the module
 * writes, or leaves alone, shows afterwards.
 */
#include "tests/vst2/ModuleFixture.h"
#include <cstring>
#include <limits>
#include <set>
#include <string>

using namespace vst;

namespace
{
using Dispatcher = qvtest::ModuleFixture;

// Each expected name is the first eight characters of the parameter's identifier, so different
// parameters can read alike: indices 7 and 8 both give "fPreDela".
TEST_F (Dispatcher, ParameterNamesAreTheIdentifiersCutToEightCharacters)
{
    const char* expected[36] = { "fOnButto", "fLeftSel", "fRightSe", "fStereoS", "fStereoM", "fLinkMod", "fPingPon",
                                 "fPreDela", "fPreDela", "fDelaySy", "fDelayTr", "fDelayDo", "fDelayLe", "fDelayRi",
                                 "fFeedbac", "fFeedbac", "fPanLeft", "fPanRigh", "fFilterO", "fFilterL", "fFilterH",
                                 "fFilterB", "fFilterO", "fFilterL", "fFilterH", "fFilterB", "fFilterF", "fFilterR",
                                 "fFilterF", "fFilterR", "fMixLeft", "fMixRigh", "fOutputL", "fOutputR", "fVolDb", "fMix" };
    for (int i = 0; i < 36; ++i)
    {
        EXPECT_EQ (text (effGetParamName, i), expected[i]) << i;
        // No parameter has a unit label, and every one must report that it can be automated.
        EXPECT_EQ (text (effGetParamLabel, i), "") << i;
        EXPECT_EQ (plugin->dispatch (effCanBeAutomated, i), 1) << i;
    }

    // Displays use two decimals of the stored value: parameter 32 reads "0.50" and parameter 0
    // reads "1.00" at their starting values.
    EXPECT_EQ (text (effGetParamDisplay, 32), "0.50");
    EXPECT_EQ (text (effGetParamDisplay, 0), "1.00");
    // An index past the 36 parameters gives an empty name.
    EXPECT_EQ (text (effGetParamName, 99), "");
}

TEST_F (Dispatcher, TextsNeverOverrunTheStandardsBufferSizes)
{
    // As a float this value is 123456792; with two decimals it would need 12 characters, more than
    // the display text may take.
    plugin->setParameter (12, 123456789.0f);   // "123456792.00" would need 12 characters
    char buffer[32];
    std::memset (buffer, 0x55, sizeof (buffer));
    plugin->dispatch (effGetParamDisplay, 12, 0, buffer);
    // The text is cut to its first eight characters plus a terminator in byte 8.
    EXPECT_EQ (std::string (buffer), "12345679");
    // Byte 9 still holds the fill, so nothing is written past the ninth byte.
    EXPECT_EQ ((unsigned char) buffer[9], 0x55);

    const std::string longName = "A program name much longer than twenty-four";
    char name[64] = {};
    std::memcpy (name, longName.c_str(), longName.size());
    plugin->dispatch (effSetProgramName, 0, 0, name);
    // A program name is kept to its first 24 characters.
    EXPECT_EQ (text (effGetProgramName), longName.substr (0, 24));

    // A host may pass null where a buffer is expected; nothing is written.
    for (int32_t opcode : { effSetProgramName, effGetProgramName, effGetParamLabel, effGetParamDisplay, effGetParamName,
                            effGetChunk, effGetEffectName, effGetVendorString, effGetProductString, effCanDo,
                            effGetProgramNameIndexed, effGetSpeakerArrangement, effEditGetRect })
        plugin->dispatch (opcode, 0, 0, nullptr);
}

TEST_F (Dispatcher, CanDoAnswersExactTextsOnly)
{
    struct Case { const char* text; intptr_t answer; };
    // MIDI event texts get -1 and the two supported texts get 1. Anything else gets 0, including a
    // text that differs only in case and the empty text.
    for (const auto& c : { Case { "receiveVstEvents", -1 }, Case { "receiveVstMidiEvent", -1 },
                           Case { "receiveVstMidiEvents", -1 }, Case { "sendVstEvents", -1 },
                           Case { "sendVstMidiEvent", -1 }, Case { "sendVstMidiEvents", -1 },
                           Case { "receiveVstTimeInfo", 1 }, Case { "conformsToWindowRules", 1 },
                           Case { "ReceiveVstTimeInfo", 0 }, Case { "sizeWindow", 0 }, Case { "", 0 } })
        EXPECT_EQ (plugin->canDo (c.text), c.answer) << c.text;
}

TEST_F (Dispatcher, FixedAnswersAndDeclinedOpcodes)
{
    EXPECT_EQ (plugin->dispatch (effIdentify), fourCC ('N', 'v', 'E', 'f'));
    EXPECT_EQ (plugin->dispatch (effGetCurrentMidiProgram), -1);
    // This opcode answers with the value it was sent.
    EXPECT_EQ (plugin->dispatch (effSetTotalSampleSizeToProcess, 0, 4321), 4321);
    EXPECT_EQ (plugin->dispatch (effGetTailSize), 0);

    // Each listed opcode, as well as 300 and the negative ones, must answer 0 when given a null
    // pointer.
    for (int32_t opcode : { 9, 16, 17, 18, 20, 21, 25, 27, 28, 30, 31, 32, 33, 34, 36, 37, 38, 39, 40, 41, 42, 43, 44,
                            46, 50, 52, 53, 54, 55, 56, 57, 59, 60, 61, 62, 64, 65, 66, 67, 68, 70, 71, 72, 74, 75, 76,
                            77, 78, 79, 80, 300, -1, -100 })
        EXPECT_EQ (plugin->dispatch (opcode, 0, 0, nullptr), 0) << opcode;

    // Both slots start out pointing at the array itself, so a module that leaves them alone fails;
    // the module must write null into each and still return 0.
    void* arrangements[2] = { &arrangements, &arrangements };
    EXPECT_EQ (plugin->dispatch (effGetSpeakerArrangement, 0, (intptr_t) &arrangements[0], &arrangements[1]), 0);
    EXPECT_EQ (arrangements[0], nullptr);
    EXPECT_EQ (arrangements[1], nullptr);
}

TEST_F (Dispatcher, ProgramSelectionAndNames)
{
    // Program 127 is accepted; 128 and -1 are ignored, so 127 stays selected.
    plugin->setProgram (127);
    EXPECT_EQ (plugin->currentProgram(), 127);
    plugin->dispatch (effSetProgram, 0, 128);
    plugin->dispatch (effSetProgram, 0, -1);
    EXPECT_EQ (plugin->currentProgram(), 127);

    char name[32] = "Dotted Echo";
    plugin->dispatch (effSetProgramName, 0, 0, name);
    EXPECT_EQ (plugin->programName(), "Dotted Echo");
    EXPECT_EQ (plugin->programNameIndexed (127), std::optional<std::string> ("Dotted Echo"));
    // Program 0 still reads "Default", so renaming one program leaves the other programs' names as
    // they were.
    EXPECT_EQ (plugin->programNameIndexed (0), std::optional<std::string> ("Default"));

    char untouched[32];
    std::memset (untouched, 0x55, sizeof (untouched));
    // Indexed names out of range answer 0 and leave the buffer untouched.
    EXPECT_EQ (plugin->dispatch (effGetProgramNameIndexed, 128, 0, untouched), 0);
    EXPECT_EQ (plugin->dispatch (effGetProgramNameIndexed, -1, 0, untouched), 0);
    EXPECT_EQ ((unsigned char) untouched[0], 0x55);
}

TEST_F (Dispatcher, ParametersAreStoredAsSentAndProgramsKeepThem)
{
    plugin->setParameter (14, 0.25f);
    EXPECT_EQ (plugin->getParameter (14), 0.25f);
    EXPECT_EQ (plugin->parameterDisplay (14), "0.25");
    // Each program keeps its own values: program 1 reads its own 0.0 here, and going back to
    // program 0 brings 0.25 back.
    plugin->setProgram (1);
    EXPECT_EQ (plugin->getParameter (14), 0.0f);
    plugin->setProgram (0);
    EXPECT_EQ (plugin->getParameter (14), 0.25f);
    auto* e = const_cast<AEffect*> (&plugin->effect());
    // The raw callbacks with indices -1 and 36 read 0.0, and writes to those indices are accepted
    // without effect.
    EXPECT_EQ (e->getParameter (e, -1), 0.0f);
    EXPECT_EQ (e->getParameter (e, 36), 0.0f);
    e->setParameter (e, 36, 0.5f);
    e->setParameter (e, -1, 0.5f);
}

TEST_F (Dispatcher, ChunksTravelThroughTheChunkOpcodes)
{
    const auto fresh = plugin->getChunk (true);
    ASSERT_GT (fresh.size(), 10u);
    // The document lies between an 8-byte header and 2 trailing bytes; a size above 10 ensures it
    // is not empty.
    const std::string doc (fresh.begin() + 8, fresh.end() - 2);
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ (doc.rfind ("<QV-DELAY_TX_PRESET Version=\"1.1.0\" fOnButton=\"1\" fLeftSelButton=\"0\" fRightSelButton=\"0\"", 0), 0u);
    EXPECT_EQ (doc.substr (doc.size() - 45), "fVolDb=\"0\" fMix=\"0.5\" programName=\"Default\"/>");

    plugin->setParameter (12, 0.3f);
    const auto edited = plugin->getChunk (true);
    const auto bank = plugin->getChunk (false);

    // Loading the fresh chunk and then the edited one moves parameter 12 from 0.0 to 0.3 and back,
    // so a program chunk replaces the whole program.
    plugin->setChunk (fresh, true);
    EXPECT_EQ (plugin->getParameter (12), 0.0f);
    plugin->setChunk (edited, true);
    EXPECT_EQ (plugin->getParameter (12), 0.3f);

    // A bank chunk given as a single program, or an empty one, changes nothing.
    plugin->setChunk (bank, true);
    plugin->setChunk ({}, true);
    EXPECT_EQ (plugin->dispatch (effSetChunk, 1, 100, nullptr), 0);
    // After the bank chunk, the empty chunk and the null pointer, the program chunk still matches
    // the edited one byte for byte.
    EXPECT_EQ (plugin->getChunk (true), edited);

    // A second instance that loads the bank finds 0.3 in program 0 and returns the same bank
    // chunk, byte for byte.
    auto other = std::make_unique<qvhost::PluginInstance> (module);
    other->open();
    other->setChunk (bank, false);
    other->setProgram (0);
    EXPECT_EQ (other->getParameter (12), 0.3f);
    EXPECT_EQ (other->getChunk (false), bank);
}
// effGetParameterProperties: the full name as label (the name hosts that ask
// list), a short label of its own, the group and the steps; effGetParamName
// above stays the identifier cut to eight characters.
TEST_F (Dispatcher, ParameterPropertiesGiveTheFullNameAGroupAndTheSteps)
{
    struct Case
    {
        int index;
        const char* label;
        const char* shortLabel;
        const char* category;
        int categoryNumber, inCategory;
        bool isSwitch;
    };

    // The per-category counts 7, 11, 12 and 6 add up to the 36 parameters.
    const Case cases[] = {
        { 0, "Power", "Power", "Main", 1, 7, true },
        { 6, "Ping-pong", "PngPong", "Main", 1, 7, true },
        { 7, "Left pre-delay", "PreDlyL", "Delay", 2, 11, false },
        { 8, "Right pre-delay", "PreDlyR", "Delay", 2, 11, false },
        { 14, "Left feedback", "FdbackL", "Delay", 2, 11, false },
        { 15, "Right feedback", "FdbackR", "Delay", 2, 11, false },
        { 18, "Left filter on", "FilterL", "Filter", 3, 12, true },
        { 26, "Left filter frequency", "FreqL", "Filter", 3, 12, false },
        { 35, "Mix (not used)", "Mix", "Output", 4, 6, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        VstParameterProperties p;
        std::memset (&p, 0x55, sizeof p);
        ASSERT_EQ (plugin->dispatch (effGetParameterProperties, c.index, 0, &p), 1);
        EXPECT_STREQ (p.label, c.label);
        EXPECT_STREQ (p.shortLabel, c.shortLabel);
        EXPECT_STREQ (p.categoryLabel, c.category);
        EXPECT_EQ (p.category, c.categoryNumber);
        EXPECT_EQ (p.numParametersInCategory, c.inCategory);
        EXPECT_EQ ((p.flags & kVstParameterIsSwitch) != 0, c.isSwitch);
        // Switches carry only the switch flag; every other parameter uses a float step of 0.01
        // instead.
        EXPECT_EQ ((p.flags & kVstParameterUsesFloatStep) != 0, ! c.isSwitch);
        EXPECT_NE (p.flags & kVstParameterSupportsDisplayCategory, 0);
        // No parameter uses integer bounds or an integer step.
        EXPECT_EQ (p.flags & (kVstParameterUsesIntegerMinMax | kVstParameterUsesIntStep), 0);
        if (! c.isSwitch)
            EXPECT_FLOAT_EQ (p.stepFloat, 0.01f);
        EXPECT_EQ (std::string (p.future, sizeof p.future), std::string (sizeof p.future, '\0'));
    }

    // Every parameter has a label and a short label of its own.
    std::set<std::string> labels, shortLabels;
    // Across all 36 parameters, each label and each short label must be distinct, and every short
    // label must be at most 7 characters.
    for (int i = 0; i < 36; ++i)
    {
        VstParameterProperties p {};
        ASSERT_EQ (plugin->dispatch (effGetParameterProperties, i, 0, &p), 1) << i;
        labels.insert (p.label);
        shortLabels.insert (p.shortLabel);
        EXPECT_LE (std::strlen (p.shortLabel), 7u) << i;
    }
    EXPECT_EQ (labels.size(), 36u);
    EXPECT_EQ (shortLabels.size(), 36u);

    // No answer, and nothing written, for what is no parameter or no record.
    for (const int index : { -1, 36, 1000 })
    {
        VstParameterProperties p;
        std::memset (&p, 0x55, sizeof p);
        // Indices -1, 36 and 1000 answer 0, and the first label byte keeps its fill.
        EXPECT_EQ (plugin->dispatch (effGetParameterProperties, index, 0, &p), 0) << index;
        EXPECT_EQ ((unsigned char) p.label[0], 0x55) << index;
    }
    // A valid index with a null pointer also answers 0.
    EXPECT_EQ (plugin->dispatch (effGetParameterProperties, 3, 0, nullptr), 0);
}

// A chunk's byte count is the host's: a count of zero or less, or one beyond
// any state, is refused whole (not cut down to 2 GiB and read as far as the
// text goes), and the values stay.
TEST_F (Dispatcher, ChunkByteCountsBeyondAnyStateAreRefused)
{
    plugin->setParameter (12, 0.3f);
    const auto before = plugin->getChunk (false);

    // A program chunk that sets fDelayLeft, its text running into bytes no
    // count covers: a declared length far beyond the real one.
    std::string document = "<QV-DELAY_TX_PRESET fDelayLeft=\"0.7\"/>";
    std::vector<uint8_t> chunk = { 0x56, 0x43, 0x32, 0x21, 0xff, 0xff, 0xff, 0x7f };
    chunk.insert (chunk.end(), document.begin(), document.end());
    chunk.push_back (0);
    chunk.push_back (0);

    // The counts are: zero, -1, minus the real size, INT32_MAX and one past it, 17 MiB (17 << 20,
    // that is 17,825,792 bytes), and the two extremes of intptr_t.
    const intptr_t counts[] = { 0, -1, -(intptr_t) chunk.size(), (intptr_t) INT32_MAX, (intptr_t) INT32_MAX + 1,
                                (intptr_t) (17u << 20), std::numeric_limits<intptr_t>::max(),
                                std::numeric_limits<intptr_t>::min() };

    // Each count is tried as a program chunk and as a bank chunk, 16 calls in all. Every call must
    // return 0 and leave parameter 12 at 0.3.
    for (const intptr_t count : counts)
        for (const int32_t programOnly : { 0, 1 })
        {
            EXPECT_EQ (plugin->dispatch (effSetChunk, programOnly, count, chunk.data()), 0) << count;
            EXPECT_EQ (plugin->getParameter (12), 0.3f) << count;
        }

    // The bank chunk is unchanged byte for byte, so no program changed under any of the refused
    // counts.
    EXPECT_EQ (plugin->getChunk (false), before);

    // The true count loads it.
    plugin->dispatch (effSetChunk, 1, (intptr_t) chunk.size(), chunk.data());
    // With the real size as the count, the chunk loads despite the far larger length declared in
    // its header.
    EXPECT_EQ (plugin->getParameter (12), 0.7f);
}
}
