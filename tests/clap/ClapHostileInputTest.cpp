// What a careless or hostile CLAP host may hand the plug-in: streams whose
// counts lie, values outside their range or not numbers at all, states
// holding such values, texts beyond any number. Each is refused or held to
// the parameter's range; nothing out of range is kept or reported back.
#include "tests/clap/ClapTestSupport.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace claptest;
using namespace ParameterTable;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

std::vector<uint8_t> bytes (const std::string& s) { return std::vector<uint8_t> (s.begin(), s.end()); }

std::vector<double> values (qvhost::ClapHostInstance& clap)
{
    std::vector<double> v;
    for (uint32_t i = 0; i < (uint32_t) numParameters; ++i)
        v.push_back (*clap.parameterValue (i));
    return v;
}

void expectAllWithinRange (qvhost::ClapHostInstance& clap)
{
    for (uint32_t i = 0; i < (uint32_t) numParameters; ++i)
    {
        const double v = *clap.parameterValue (i);
        EXPECT_TRUE (v >= rows[i].minimum && v <= rows[i].maximum) << "parameter " << i << " = " << v;
    }
}

//==============================================================================
// Streams of the test's own, each lying in one way.
struct ReadScript
{
    std::vector<uint8_t> content;       // what the stream delivers
    size_t position = 0;
    int64_t extraReported = 0;          // added to the count it reports
    bool errorAtEnd = false;            // -1 instead of 0 once content is delivered
    bool errorWithBytes = false;        // delivers bytes but answers -1
    bool endless = false;               // delivers the content over and over
};

int64_t QV_CLAPCALL scriptedRead (const clap::IStream* stream, void* buffer, uint64_t size)
{
    auto& s = *static_cast<ReadScript*> (stream->ctx);

    if (s.endless && s.position >= s.content.size())
        s.position = 0;

    const size_t n = (size_t) std::min<uint64_t> (size, s.content.size() - s.position);

    if (n == 0)
        return s.errorAtEnd ? -1 : 0;

    std::memcpy (buffer, s.content.data() + s.position, n);
    s.position += n;

    if (s.errorWithBytes)
        return -1;

    return (int64_t) n + s.extraReported;
}

struct WriteScript
{
    std::vector<uint8_t> written;
    int64_t extraReported = 0;
    int64_t fixedAnswer = 1;    // used when takesNothing
    bool takesNothing = false;
    int calls = 0;
};

int64_t QV_CLAPCALL scriptedWrite (const clap::OStream* stream, const void* buffer, uint64_t size)
{
    auto& s = *static_cast<WriteScript*> (stream->ctx);

    if (++s.calls > 100000)
        return -1;   // a plug-in that never gives up would hang the test

    if (s.takesNothing)
        return s.fixedAnswer;

    const auto* b = static_cast<const uint8_t*> (buffer);
    s.written.insert (s.written.end(), b, b + size);
    return (int64_t) size + s.extraReported;
}

const clap::PluginState& stateOf (qvhost::ClapHostInstance& clap)
{
    return *static_cast<const clap::PluginState*> (clap.extension (clap::extState));
}

const std::string goodDocument = "<QV-DELAY_TX_PRESET Version=\"1.1.0\" fDelayLeft=\"0.75\"/>";
}

TEST (ClapHostileStreams, ReadsThatLieAreRefusedAndChangeNothing)
{
    struct Case
    {
        const char* name;
        ReadScript script;
    };

    std::string padded = goodDocument + std::string (6000, ' ');
    const Case cases[] = {
        { "more bytes reported than asked for", { bytes (padded), 0, 5000 } },
        { "one byte more than asked", { bytes (padded), 0, 1 } },
        { "an error after the whole document", { bytes (goodDocument), 0, 0, true } },
        { "bytes delivered with an error", { bytes (goodDocument), 0, 0, false, true } },
        { "a negative count other than -1", { bytes (goodDocument), 0, -100000 } },
        { "a stream without end", { bytes (padded), 0, 0, false, false, true } },
    };

    auto clap = makeClap();
    clap->flush ({ { 0, fDelayLeft, 0.2 } });
    const auto before = values (*clap);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ReadScript script = c.script;
        const clap::IStream stream { &script, scriptedRead };
        EXPECT_FALSE (stateOf (*clap).load (&clap->plugin(), &stream));
        EXPECT_EQ (values (*clap), before);
    }

    // The same document from an honest stream, a byte at a time, loads.
    ReadScript honest { bytes (goodDocument) };
    struct OneByte
    {
        static int64_t QV_CLAPCALL read (const clap::IStream* s, void* buffer, uint64_t size)
        {
            return scriptedRead (s, buffer, std::min<uint64_t> (size, 1));
        }
    };
    const clap::IStream stream { &honest, OneByte::read };
    EXPECT_TRUE (stateOf (*clap).load (&clap->plugin(), &stream));
    EXPECT_EQ (*clap->parameterValue (fDelayLeft), (double) 0.75f);
    EXPECT_EQ (clap->rescanCount(), 1);
}

TEST (ClapHostileStreams, WritesThatLieAreRefused)
{
    auto clap = makeClap();

    {
        WriteScript script;
        script.extraReported = 1000000;
        const clap::OStream stream { &script, scriptedWrite };
        EXPECT_FALSE (stateOf (*clap).save (&clap->plugin(), &stream));
        EXPECT_EQ (script.calls, 1) << "nothing past the document is handed on";
    }

    for (const int64_t answer : { (int64_t) 0, (int64_t) -1, (int64_t) -7 })
    {
        WriteScript script;
        script.takesNothing = true;
        script.fixedAnswer = answer;
        const clap::OStream stream { &script, scriptedWrite };
        EXPECT_FALSE (stateOf (*clap).save (&clap->plugin(), &stream)) << answer;
        EXPECT_EQ (script.calls, 1) << answer;
    }

    // A stream that takes a byte at a time gets the whole document.
    struct OneByte
    {
        static int64_t QV_CLAPCALL write (const clap::OStream* s, const void* buffer, uint64_t size)
        {
            return scriptedWrite (s, buffer, std::min<uint64_t> (size, 1));
        }
    };
    WriteScript script;
    const clap::OStream stream { &script, OneByte::write };
    EXPECT_TRUE (stateOf (*clap).save (&clap->plugin(), &stream));
    EXPECT_EQ (script.written, *clap->saveState());
}

//==============================================================================
struct OddValue
{
    const char* name;
    double given;
    bool taken;         // false: the value before stays
    double kept;        // for the knob (fFeedbackLeft); a switch takes the same, held
};

void PrintTo (const OddValue& v, std::ostream* os) { *os << v.name; }

const OddValue oddValues[] = {
    { "MinusOne", -1.0, true, 0.0 },
    { "Two", 2.0, true, 1.0 },
    { "Huge", 1e30, true, 1.0 },
    { "Beyond a float", 1e300, true, 1.0 },
    { "Five", 5.0, true, 1.0 },
    { "NaN", notANumber, false, 0.0 },
    { "PlusInfinity", inf, false, 0.0 },
    { "MinusInfinity", -inf, false, 0.0 },
};

class ClapOddValues : public testing::TestWithParam<OddValue>
{
};

// Every parameter through an inactive params.flush and through events of a
// process call: get_value answers within the range, never what was sent.
TEST_P (ClapOddValues, AreHeldToTheRangeOrRefused)
{
    const auto& c = GetParam();

    for (const bool throughProcess : { false, true })
    {
        SCOPED_TRACE (throughProcess ? "process events" : "inactive flush");
        auto clap = makeClap();
        std::vector<qvhost::ClapParamChange> start, odd;

        for (uint32_t i = 0; i < (uint32_t) numParameters; ++i)
        {
            start.push_back ({ 0, i, isSwitch[i] ? 1.0 : 0.5 });
            odd.push_back ({ 0, i, c.given });
        }

        clap->flush (start);

        if (throughProcess)
        {
            ASSERT_TRUE (clap->activate (48000.0, 256));
            std::vector<float> l (64), r (64);
            float* channels[2] = { l.data(), r.data() };
            clap->process (channels, channels, 64, odd);
            clap->stopProcessing();
            clap->deactivate();
        }
        else
        {
            clap->flush (odd);
        }

        expectAllWithinRange (*clap);
        const double feedback = *clap->parameterValue (fFeedbackLeft);
        EXPECT_EQ (feedback, c.taken ? c.kept : 0.5);

        // What is saved is what get_value says.
        auto other = makeClap();
        ASSERT_TRUE (other->loadState (*clap->saveState()));
        EXPECT_EQ (values (*other), values (*clap));
    }
}

INSTANTIATE_TEST_SUITE_P (Table, ClapOddValues, testing::ValuesIn (oddValues),
                          [] (const testing::TestParamInfo<OddValue>& info) { return "Case" + std::to_string (info.index); });

// States holding values no range has: not a number counts as absent (the
// value before stays), numbers are held to the range; "0x10" is read as
// sixteen by the standard conversion.
TEST (ClapOddStates, LoadWithinTheRanges)
{
    struct Case
    {
        const char* text;
        double feedback;    // with 0.5 before
    };

    const Case cases[] = {
        { "nan", 0.5 }, { "inf", 0.5 }, { "-inf", 0.5 }, { "1e400", 0.5 },
        { "-1", 0.0 }, { "2", 1.0 }, { "1e30", 1.0 }, { "0x10", 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto clap = makeClap();
        clap->flush ({ { 0, fFeedbackLeft, 0.5 } });
        const std::string document = std::string ("<QV-DELAY_TX_PRESET Version=\"1.1.0\" fFeedbackLeft=\"") + c.text
                                     + "\" fPingPongModeButton=\"" + c.text + "\" fFeedbackRight=\"0.25\"/>";
        ASSERT_TRUE (clap->loadState (bytes (document)));
        EXPECT_EQ (*clap->parameterValue (fFeedbackLeft), c.feedback);
        EXPECT_EQ (*clap->parameterValue (fFeedbackRight), 0.25);
        expectAllWithinRange (*clap);

        const auto saved = clap->saveState();
        ASSERT_TRUE (saved);
        const std::string text (saved->begin(), saved->end());
        EXPECT_EQ (text.find ("nan"), std::string::npos);
        EXPECT_EQ (text.find ("inf"), std::string::npos);
    }
}

TEST (ClapOddTexts, NoTextForANonNumberAndNoNumberBeyondTheDoubles)
{
    auto clap = makeClap();

    for (const double v : { notANumber, inf, -inf })
        for (uint32_t i = 0; i < (uint32_t) numParameters; ++i)
            EXPECT_FALSE (clap->valueToText (i, v)) << i << " " << v;

    for (const char* text : { "1e400", "-1e400", "1e999 ms", "1E+400 %" })
        for (uint32_t i = 0; i < (uint32_t) numParameters; ++i)
            EXPECT_FALSE (clap->textToValue (i, text)) << i << " " << text;

    // An exponent is part of the number, not left behind it.
    EXPECT_EQ (clap->textToValue (fPreDelayLeft, "1e2"), std::optional<double> (0.1));
    EXPECT_EQ (clap->textToValue (fFeedbackLeft, "2.5e1 %"), std::optional<double> (0.25));
    EXPECT_EQ (clap->textToValue (fDelayLeft, "1e3"), std::optional<double> (1.0));
    EXPECT_EQ (clap->textToValue (fDelayLeft, "250 ms"), std::optional<double> (0.25));
}
