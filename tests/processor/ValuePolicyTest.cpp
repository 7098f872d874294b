// What a value entering the processor becomes: a value that is not finite
// changes nothing, through every door; finite values are kept as given by
// the VST 2.4 door and held to the declared ranges by the others.
#include <gtest/gtest.h>
#include "processor/DemoJuceFilter.h"
#include "tests/support/ChunkEnvelope.h"
#include <cstring>
#include <limits>
#include <string>

using namespace ParameterTable;
using ValuePolicy::Range;

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

uint32_t bitsOf (float v)
{
    uint32_t b;
    std::memcpy (&b, &v, sizeof (b));
    return b;
}

struct ValueCase
{
    const char* name;
    float given;
    bool taken;          // false: the earlier value stays
    float asGiven;       // what the VST 2.4 policy keeps
    float declared;      // what the declared-range policy keeps
};

void PrintTo (const ValueCase& c, std::ostream* os) { *os << c.name; }

const ValueCase valueCases[] = {
    { "NaN",            nan,      false, 0, 0 },
    { "PlusInfinity",   inf,      false, 0, 0 },
    { "MinusInfinity", -inf,      false, 0, 0 },
    { "MinusOne",      -1.0f,     true, -1.0f, 0.0f },
    { "Two",            2.0f,     true,  2.0f, 1.0f },
    { "Huge",           1e30f,    true,  1e30f, 1.0f },
    { "MinusHuge",     -1e30f,    true, -1e30f, 0.0f },
    { "Inside",         0.375f,   true,  0.375f, 0.375f },
};

class ValuesThroughSetParameter : public testing::TestWithParam<ValueCase>
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};

// Every parameter, switches and knobs, in both policies; the program record
// (what a program change and a chunk bring back) holds the same as the value.
TEST_P (ValuesThroughSetParameter, AreTakenRefusedOrHeldByThePolicy)
{
    const auto& c = GetParam();

    for (const Range range : { Range::asGiven, Range::declared })
    {
        DemoJuceFilter filter;
        filter.setValueRange (range);

        for (int i = 0; i < numParameters; ++i)
        {
            filter.setParameter (i, 0.25f);
            filter.setParameter (i, c.given);
            const float expected = ! c.taken ? 0.25f : (range == Range::asGiven ? c.asGiven : c.declared);
            EXPECT_EQ (bitsOf (filter.getParameter (i)), bitsOf (expected))
                << "parameter " << i << (range == Range::asGiven ? " as given" : " declared");
        }

        filter.setCurrentProgram (1);
        filter.setCurrentProgram (0);

        for (int i = 0; i < numParameters; ++i)
            EXPECT_TRUE (std::isfinite (filter.getParameter (i))) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, ValuesThroughSetParameter, testing::ValuesIn (valueCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct StateCase
{
    const char* text;
    bool taken;          // false: counts as absent, the reader's fallback applies
    float asGiven;
    float declared;
};

void PrintTo (const StateCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

const StateCase stateCases[] = {
    { "nan",   false, 0, 0 },
    { "-nan",  false, 0, 0 },
    { "inf",   false, 0, 0 },
    { "-inf",  false, 0, 0 },
    { "1e400", false, 0, 0 },    // infinite as a double
    { "1e39",  false, 0, 0 },    // infinite as a float
    { "-1",    true, -1.0f, 0.0f },
    { "2",     true,  2.0f, 1.0f },
    { "1e30",  true,  1e30f, 1.0f },
    { "0x10",  true, 16.0f, 1.0f },  // the standard conversion reads hexadecimal
    { "0.6",   true,  0.6f, 0.6f },
};

class ValuesThroughStates : public testing::TestWithParam<StateCase>
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;

    static std::vector<uint8_t> programDocument (const char* feedbackText)
    {
        return qvtest::envelope (std::string ("<QV-DELAY_TX_PRESET Version=\"1.1.0\" fFeedbackLeft=\"") + feedbackText
                                 + "\" fFeedbackRight=\"0.3\" programName=\"P\"/>");
    }

    static std::vector<uint8_t> bankDocument (const char* feedbackText)
    {
        return qvtest::envelope (std::string ("<QV-DELAY_TX_BANK Version=\"1.1.0\" fFeedbackLeft0=\"") + feedbackText
                                 + "\" fFeedbackLeft7=\"" + feedbackText + "\" fFeedbackRight7=\"0.3\"/>");
    }
};

// The current value is the fallback of a program document, and of every
// program of a bank document; a fallback the declared range holds is kept
// within it too.
TEST_P (ValuesThroughStates, LoadWithinThePolicyAndNeverAsNonFinite)
{
    const auto& c = GetParam();

    for (const Range range : { Range::asGiven, Range::declared })
    {
        SCOPED_TRACE (range == Range::asGiven ? "as given" : "declared");
        const float expected = ! c.taken ? 0.45f : (range == Range::asGiven ? c.asGiven : c.declared);

        {
            DemoJuceFilter filter;
            filter.setValueRange (range);
            filter.setParameter (fFeedbackLeft, 0.45f);
            const auto program = programDocument (c.text);
            filter.setProgramState (program.data(), (int) program.size());
            EXPECT_EQ (bitsOf (filter.getParameter (fFeedbackLeft)), bitsOf (expected));
            EXPECT_EQ (filter.getParameter (fFeedbackRight), 0.3f);
            EXPECT_EQ (filter.getCurrentProgramName(), "P");
        }
        {
            DemoJuceFilter filter;
            filter.setValueRange (range);
            filter.setParameter (fFeedbackLeft, 0.45f);
            const auto bank = bankDocument (c.text);
            filter.setState (bank.data(), (int) bank.size());
            EXPECT_EQ (bitsOf (filter.getParameter (fFeedbackLeft)), bitsOf (expected));

            filter.setCurrentProgram (7);
            EXPECT_EQ (bitsOf (filter.getParameter (fFeedbackLeft)), bitsOf (expected));
            EXPECT_EQ (filter.getParameter (fFeedbackRight), 0.3f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Table, ValuesThroughStates, testing::ValuesIn (stateCases),
                          [] (const testing::TestParamInfo<StateCase>& info) { return "Case" + std::to_string (info.index); });

// A bank written by the VST 2.4 door with values beyond the range loads held
// to it in a door with declared ranges, in every program.
TEST (ValuesThroughStatesAcrossDoors, AnUnclampedBankIsHeldToTheRangesWhereTheyAreDeclared)
{
    juce::ScopedJuceInitialiser_GUI juce;
    DemoJuceFilter vst2, other;
    other.setValueRange (Range::declared);

    for (int p = 0; p < numPrograms; p += 9)
    {
        vst2.setCurrentProgram (p);
        vst2.setParameter (fDelayLeft, 1.5f);
        vst2.setParameter (fPanRight, -0.5f);
        vst2.setParameter (fPingPongModeButton, 3.0f);
    }

    juce::MemoryBlock bank;
    vst2.getState (bank);
    other.setState (bank.getData(), (int) bank.getSize());

    for (int p = 0; p < numPrograms; ++p)
    {
        other.setCurrentProgram (p);

        for (int i = 0; i < numParameters; ++i)
        {
            const float v = other.getParameter (i);
            EXPECT_TRUE (v >= rows[i].minimum && v <= rows[i].maximum) << "program " << p << " parameter " << i << " = " << v;
        }

        if (p % 9 == 0)
        {
            EXPECT_EQ (other.getParameter (fDelayLeft), 1.0f);
            EXPECT_EQ (other.getParameter (fPanRight), 0.0f);
            EXPECT_EQ (other.getParameter (fPingPongModeButton), 1.0f);
        }
    }
}

// The one-value helper the doors use: refusal, narrowing and holding.
TEST (ValuePolicyHelper, RefusesNonFiniteAndNarrowsOrHolds)
{
    float v = -7.0f;
    EXPECT_FALSE (ValuePolicy::sanitise (fMixLeft, std::numeric_limits<double>::quiet_NaN(), Range::declared, v));
    EXPECT_FALSE (ValuePolicy::sanitise (fMixLeft, -std::numeric_limits<double>::infinity(), Range::asGiven, v));
    EXPECT_FALSE (ValuePolicy::sanitise (fMixLeft, 1e300, Range::asGiven, v));
    EXPECT_FALSE (ValuePolicy::sanitise (numParameters, 0.5, Range::declared, v));
    EXPECT_FALSE (ValuePolicy::sanitise (-1, 0.5, Range::asGiven, v));
    EXPECT_EQ (v, -7.0f);

    EXPECT_TRUE (ValuePolicy::sanitise (fMixLeft, 1e300, Range::declared, v));
    EXPECT_EQ (v, 1.0f);
    EXPECT_TRUE (ValuePolicy::sanitise (fMixLeft, -5.0, Range::declared, v));
    EXPECT_EQ (v, 0.0f);
    EXPECT_TRUE (ValuePolicy::sanitise (fMixLeft, 5.0, Range::asGiven, v));
    EXPECT_EQ (v, 5.0f);
    EXPECT_EQ (ValuePolicy::clampToDeclared (fMixLeft, 1.25f), 1.0f);
}
}
