// The CLAP state: the program chunk's document, saved and loaded through the
// host's streams; what the VST module would refuse as a program chunk is
// refused and changes nothing.
#include "tests/clap/ClapTestSupport.h"
#include "tests/support/ChunkEnvelope.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

using namespace claptest;
using namespace ParameterTable;

namespace
{
    // Checks that the CLAP instance's saved state is the VST program chunk's document, and how
    // loading treats documents and refused input. text and bytes convert between strings and byte
    // vectors. values reads every parameter for comparison. edits is a fixed set of changes
    // applied through flush before saving, so that saved states differ from the defaults.
    std::string text (const std::vector<uint8_t>& bytes) { return std::string (bytes.begin(), bytes.end()); }
    std::vector<uint8_t> bytes (const std::string& s) { return std::vector<uint8_t> (s.begin(), s.end()); }

    std::vector<double> values (qvhost::ClapHostInstance& clap)
    {
        std::vector<double> v;
        // Dereferences each optional, relying on every index below numParameters having a value.
        for (uint32_t i = 0; i < (uint32_t) numParameters; ++i)
            v.push_back (*clap.parameterValue (i));
        return v;
    }

    // All at time 0, applied together through flush on instances that are not active.
    const std::vector<qvhost::ClapParamChange> edits {
        { 0, fDelayLeft, 0.3 }, { 0, fFeedbackRight, 0.6 }, { 0, fPingPongModeButton, 1.0 }, { 0, fOutputLeft, 0.25 }
    };
}

TEST (ClapState, IsTheVstProgramChunksDocument)
{
    auto clap = makeClap();
    auto vst = makeVst (44100.0, 512);
    clap->flush (edits);
    for (const auto& e : edits)
        vst->setParameter ((int32_t) e.param, (float) e.value);

    const auto saved = clap->saveState();
    ASSERT_TRUE (saved);
    const auto chunk = vst->getChunk (true);
    ASSERT_GT (chunk.size(), 10u);
    // The chunk's document: after the 8-byte header, before the two closing zero bytes.
    EXPECT_EQ (text (*saved), std::string (chunk.begin() + 8, chunk.end() - 2));
    // rfind with position 0 only matches at the start, so this is a starts-with test.
    EXPECT_EQ (text (*saved).rfind ("<QV-DELAY_TX_PRESET Version=\"1.1.0\" fOnButton=\"1\"", 0), 0u);
}

TEST (ClapState, RoundTripsIntoAFreshInstance)
{
    auto first = makeClap();
    first->flush (edits);
    const auto saved = first->saveState();
    ASSERT_TRUE (saved);

    auto second = makeClap();
    ASSERT_TRUE (second->loadState (*saved));
    EXPECT_EQ (values (*second), values (*first));
    EXPECT_EQ (second->saveState(), saved);
    // A successful load must make the host rescan its parameter values exactly once.
    EXPECT_EQ (second->rescanCount(), 1) << "the host hears the values changed";
    EXPECT_TRUE (second->threadViolations().empty());

    // A VST module's program chunk (the document in its envelope) loads the same.
    auto vst = makeVst (44100.0, 512);
    vst->setParameter (fMixRight, 0.9f);
    auto third = makeClap();
    ASSERT_TRUE (third->loadState (vst->getChunk (true)));
    // The VST side takes a float, so the expected value is 0.9f widened to double, not the double
    // 0.9.
    EXPECT_EQ (third->parameterValue (fMixRight), std::optional<double> ((double) 0.9f));
}

TEST (ClapState, ReadsDocumentsAsTheProgramChunkDoes)
{
    auto clap = makeClap();
    clap->flush (edits);
    const auto before = values (*clap);

    // Only what the document names changes; the root tag's case does not matter.
    ASSERT_TRUE (clap->loadState (bytes ("<qv-delay_tx_preset fDelayRight=\"0.75\"/>")));
    auto expected = before;
    // Only fDelayRight moves, to the float 0.75 widened to double; every other value keeps its
    // edited value.
    expected[fDelayRight] = (double) 0.75f;
    EXPECT_EQ (values (*clap), expected);
}

TEST (ClapState, RefusesWhatIsNoProgramStateAndChangesNothing)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> state;
    };

    const std::string bank = "<QV-DELAY_TX_BANK Version=\"1.1.0\" fDelayLeft0=\"0.9\"/>";
    // Each case must fail to load, leaving the values and the saved state as they were before.
    const Case cases[] = {
        { "nothing", {} },
        { "a zero byte first", { 0, '<', 'Q' } },
        { "not XML", bytes ("hello") },
        { "unfinished XML", bytes ("<QV-DELAY_TX_PRESET fDelayLeft=\"0.9\"") },
        { "another root", bytes ("<SOMETHING fDelayLeft=\"0.9\"/>") },
        { "a bank document", bytes (bank) },
        { "a bank chunk", qvtest::envelope (bank) },
        { "an envelope of length 0", qvtest::envelope ("", 0) },
    };

    auto clap = makeClap();
    clap->flush (edits);
    const auto valuesBefore = values (*clap);
    const auto stateBefore = clap->saveState();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (clap->loadState (c.state));
        EXPECT_EQ (values (*clap), valuesBefore);
        EXPECT_EQ (clap->saveState(), stateBefore);
    }

    // No refused load may trigger a rescan, so the count stays 0.
    EXPECT_EQ (clap->rescanCount(), 0);
}
