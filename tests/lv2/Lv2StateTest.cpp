// The state interface keeps the program chunk's document text: saved as the
// VST module's program chunk carries it, restored into a fresh instance as
// it was, and anything else refused without a change.
#include "lv2/Lv2Contract.h"
#include "processor/ParameterTable.h"
#include "tests/lv2/Lv2TestHost.h"
#include "tests/lv2/Lv2TestSupport.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>

#include <cstdint>
#include <limits>
#include <random>

using namespace qvlv2;

namespace
{

constexpr const char* stateKey = "urn:quarvel:qv-delay-tx#programState";
constexpr int fDelayLeft = 12, fFeedbackLeft = 14, fFilterHPButton = 20, fMixRight = 31;

std::vector<uint8_t> bytesOf (const std::string& text, bool withZero = true)
{
    std::vector<uint8_t> bytes (text.begin(), text.end());
    if (withZero)
        bytes.push_back (0);
    return bytes;
}

void runBlock (Lv2Instance& instance)
{
    std::vector<float> silence (64, 0.0f), outL (64), outR (64);
    instance.run (silence.data(), silence.data(), outL.data(), outR.data(), 64);
}

class Lv2State : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE (w.plugin, nullptr) << "no plug-in in " << bundlePath(); }

    /** An instance with some values set through its ports. */
    std::unique_ptr<Lv2Instance> configured()
    {
        auto instance = std::make_unique<Lv2Instance> (w, 48000);
        instance->controls[fDelayLeft] = 0.375f;
        instance->controls[fFeedbackLeft] = 0.25f;
        instance->controls[fFilterHPButton] = 1.0f;
        instance->controls[fMixRight] = 0.8f;
        runBlock (*instance);
        return instance;
    }

    Lv2World w;
};

TEST_F (Lv2State, SavesTheProgramChunkTextAsAPortableString)
{
    Lv2Instance fresh (w, 44100);
    runBlock (fresh);
    const auto saved = fresh.saveDirect();
    ASSERT_EQ (saved.status, LV2_STATE_SUCCESS);
    EXPECT_EQ (saved.key, stateKey);
    EXPECT_EQ (saved.type, LV2_ATOM__String);
    EXPECT_EQ (saved.flags, (uint32_t) (LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE));
    ASSERT_FALSE (saved.bytes.empty());
    EXPECT_EQ (saved.bytes.back(), 0) << "an atom:String ends with its zero";

    // The VST module's program chunk at its defaults: the same document inside the envelope.
    qvtest::TempFolder folder;
    const auto r = qvtest::runQvhost ({ "chunk", "get", vstModulePath(), "--program", folder.file ("chunk.bin") });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    const std::string chunk = qvtest::readFile (folder.file ("chunk.bin"));
    ASSERT_GT (chunk.size(), 10u);
    EXPECT_EQ (fresh.programStateText(), chunk.substr (8, chunk.size() - 10));
}

TEST_F (Lv2State, RestoresIntoAFreshInstanceAndStalePortValuesDoNotUndoIt)
{
    auto source = configured();
    const std::string saved = source->programStateText();
    EXPECT_EQ (valueIn (saved, "fFeedbackLeft"), 0.25f);

    // The fresh instance's ports keep their defaults throughout, as a host's
    // may until it sets them again.
    Lv2Instance target (w, 48000);
    runBlock (target);
    ASSERT_EQ (target.restoreDirect (stateKey, LV2_ATOM__String, bytesOf (saved)), LV2_STATE_SUCCESS);
    runBlock (target);
    runBlock (target);
    EXPECT_EQ (target.programStateText(), saved);

    // A port the host changes afterwards does apply.
    target.controls[fFeedbackLeft] = 0.7f;
    runBlock (target);
    EXPECT_EQ (valueIn (target.programStateText(), "fFeedbackLeft"), 0.7f);
    EXPECT_EQ (valueIn (target.programStateText(), "fDelayLeft"), 0.375f);
}

TEST_F (Lv2State, PortValuesWrittenBeforeTheRestoreDoNotUndoIt)
{
    // A host that fills its control buffers (here: zeros) and restores the
    // state before the first block: the restored state is what plays.
    const std::string saved = configured()->programStateText();
    Lv2Instance target (w, 48000);
    target.controls.fill (0.0f);
    ASSERT_EQ (target.restoreDirect (stateKey, LV2_ATOM__String, bytesOf (saved)), LV2_STATE_SUCCESS);
    runBlock (target);
    EXPECT_EQ (target.programStateText(), saved);

    target.controls[fMixRight] = 0.25f;
    runBlock (target);
    EXPECT_EQ (valueIn (target.programStateText(), "fMixRight"), 0.25f);
    EXPECT_EQ (valueIn (target.programStateText(), "fOnButton"), 1.0f);
}

TEST_F (Lv2State, PortValuesTheUiHearsOfFollowTheSameRule)
{
    // The UI passes the host's port values on through instance access; one
    // the ports already had does not undo a restore, a new one applies.
    auto source = configured();
    const std::string saved = source->programStateText();
    Lv2Instance target (w, 48000);
    runBlock (target);
    ASSERT_EQ (target.restoreDirect (stateKey, LV2_ATOM__String, bytesOf (saved)), LV2_STATE_SUCCESS);
    runBlock (target);

    auto* access = static_cast<Lv2InstanceAccess*> (target.handle());
    access->applyParameterValue (fFeedbackLeft, target.controls[fFeedbackLeft]);
    EXPECT_EQ (target.programStateText(), saved);

    access->applyParameterValue (fFeedbackLeft, 0.6f);
    EXPECT_EQ (valueIn (target.programStateText(), "fFeedbackLeft"), 0.6f);
    access->applyParameterValue (99, 0.6f);
    access->applyParameterValue (-1, 0.6f);
}

TEST_F (Lv2State, RoundTripsThroughLilvStateAsHostsKeepIt)
{
    auto source = configured();
    const std::string turtle = source->saveLilvState();
    ASSERT_NE (turtle.find (stateKey), std::string::npos) << turtle;

    Lv2Instance target (w, 48000);
    runBlock (target);
    ASSERT_TRUE (target.restoreLilvState (turtle));
    runBlock (target);
    EXPECT_EQ (target.programStateText(), source->programStateText());
    EXPECT_EQ (target.controls, source->controls);
}

TEST_F (Lv2State, EveryValueReadBackAfterARestoreIsTheRestoredOne)
{
    // As a host's validation suite does it, on one instance: random values on
    // every port (the switches too, so the power switch gets 0.37 and the
    // like), save, other random values, restore, read back. Hosts set port
    // values at any moment and save whenever they like, so whether a block
    // runs between setting the values and saving is left to chance as well.
    // What the host reads back is its ports' values (lilv restores them from
    // the state); what the plug-in holds (and saves next) must be the same.
    Lv2Instance instance (w, 48000);
    std::mt19937 random (20240611);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);
    std::bernoulli_distribution coin (0.5);

    const auto randomise = [&]
    {
        for (auto& v : instance.controls)
            v = value (random);
    };

    for (int round = 0; round < 100; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        randomise();
        if (coin (random))
            runBlock (instance);
        const auto saved = instance.controls;
        const std::string turtle = instance.saveLilvState();

        randomise();
        if (coin (random))
            runBlock (instance);

        ASSERT_TRUE (instance.restoreLilvState (turtle));
        if (coin (random))
            runBlock (instance);

        const std::string held = instance.programStateText();
        runBlock (instance);
        const std::string afterBlock = instance.programStateText();

        for (int i = 0; i < ParameterTable::numParameters; ++i)
        {
            const auto* id = ParameterTable::identifiers[i];
            EXPECT_NEAR (instance.controls[(size_t) i], saved[(size_t) i], 1.0e-5f) << id;
            EXPECT_NEAR (valueIn (held, id), instance.controls[(size_t) i], 1.0e-5f) << id;
            EXPECT_NEAR (valueIn (afterBlock, id), instance.controls[(size_t) i], 1.0e-5f) << id;
        }

        if (HasFailure())
            break;
    }
}

TEST_F (Lv2State, BadStateChangesNothing)
{
    const std::string good = configured()->programStateText();
    std::string bank = good;
    bank.replace (bank.find ("QV-DELAY_TX_PRESET"), 18, "QV-DELAY_TX_BANK");

    struct BadCase
    {
        const char* what;
        std::string type;
        std::vector<uint8_t> bytes;
    };
    const std::vector<BadCase> cases {
        { "not XML", LV2_ATOM__String, bytesOf ("hello, this is no state") },
        { "a document cut short", LV2_ATOM__String, bytesOf (good.substr (0, good.size() / 2)) },
        { "another element (the bank's)", LV2_ATOM__String, bytesOf (bank) },
        { "empty", LV2_ATOM__String, bytesOf ("") },
        { "the right text under another type", LV2_ATOM__Chunk, bytesOf (good) },
        { "zero bytes only", LV2_ATOM__String, std::vector<uint8_t> (16, 0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Lv2Instance instance (w, 48000);
        instance.controls[fMixRight] = 0.1f;
        runBlock (instance);
        const std::string before = instance.programStateText();

        EXPECT_NE (instance.restoreDirect (stateKey, c.type, c.bytes), LV2_STATE_SUCCESS);
        runBlock (instance);
        EXPECT_EQ (instance.programStateText(), before);

        // The ports go on working as before.
        instance.controls[fDelayLeft] = 0.5f;
        runBlock (instance);
        EXPECT_EQ (valueIn (instance.programStateText(), "fDelayLeft"), 0.5f);
    }

    // Nothing stored under the key at all.
    Lv2Instance instance (w, 48000);
    runBlock (instance);
    const std::string before = instance.programStateText();
    EXPECT_EQ (instance.restoreDirect ("urn:qvtest:other-key", LV2_ATOM__String, bytesOf (good)), LV2_STATE_ERR_NO_PROPERTY);
    EXPECT_EQ (instance.programStateText(), before);
}

TEST_F (Lv2State, TextWithoutItsZeroIsTakenUpToTheGivenSize)
{
    // A host may hand over the string's bytes without the terminating zero.
    const std::string good = configured()->programStateText();
    Lv2Instance instance (w, 48000);
    runBlock (instance);
    EXPECT_EQ (instance.restoreDirect (stateKey, LV2_ATOM__String, bytesOf (good, false)), LV2_STATE_SUCCESS);
    EXPECT_EQ (instance.programStateText(), good);
}

// The size is the host's word, but one no state comes near is refused
// before a byte is read, and one of zero gives nothing to read.
TEST_F (Lv2State, SizesBeyondAnyStateAreRefused)
{
    const std::string good = configured()->programStateText();

    for (const size_t size : { (size_t) 0, (size_t) (17u << 20), (size_t) 1 << 40, SIZE_MAX })
    {
        SCOPED_TRACE (size);
        Lv2Instance instance (w, 48000);
        runBlock (instance);
        const std::string before = instance.programStateText();
        EXPECT_NE (instance.restoreDirect (stateKey, LV2_ATOM__String, bytesOf (good), size), LV2_STATE_SUCCESS);
        runBlock (instance);
        EXPECT_EQ (instance.programStateText(), before);
    }
}

// Values no port range holds, in a state or in the ports: what is not a
// number changes nothing, numbers are held to the range; "0x10" is read as
// sixteen by the standard conversion.
TEST_F (Lv2State, ValuesOutsideTheRangesAreNeverKept)
{
    struct Case
    {
        const char* text;
        float feedback;     // with 0.25 before
    };

    const Case cases[] = {
        { "nan", 0.25f }, { "inf", 0.25f }, { "-inf", 0.25f }, { "1e400", 0.25f },
        { "-1", 0.0f }, { "2", 1.0f }, { "1e30", 1.0f }, { "0x10", 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto instance = configured();
        const std::string document = std::string ("<QV-DELAY_TX_PRESET Version=\"1.1.0\" fFeedbackLeft=\"") + c.text
                                     + "\" fFilterHPButton=\"" + c.text + "\"/>";
        ASSERT_EQ (instance->restoreDirect (stateKey, LV2_ATOM__String, bytesOf (document)), LV2_STATE_SUCCESS);
        runBlock (*instance);
        const std::string text = instance->programStateText();
        EXPECT_EQ (valueIn (text, "fFeedbackLeft"), c.feedback);
        EXPECT_EQ (text.find ("nan"), std::string::npos);
        EXPECT_EQ (text.find ("inf"), std::string::npos);
        const float hp = valueIn (text, "fFilterHPButton");
        EXPECT_TRUE (hp >= 0.0f && hp <= 1.0f) << hp;
    }

    // Port values: NaN and infinities change nothing, the rest is held.
    struct PortCase
    {
        float given, kept;
    };

    const PortCase ports[] = {
        { std::numeric_limits<float>::quiet_NaN(), 0.25f }, { std::numeric_limits<float>::infinity(), 0.25f },
        { -std::numeric_limits<float>::infinity(), 0.25f }, { -1.0f, 0.0f }, { 2.0f, 1.0f }, { 1e30f, 1.0f }, { 5.0f, 1.0f },
    };

    for (const auto& p : ports)
    {
        SCOPED_TRACE (p.given);
        auto instance = configured();
        instance->controls[fFeedbackLeft] = p.given;
        runBlock (*instance);
        EXPECT_EQ (valueIn (instance->programStateText(), "fFeedbackLeft"), p.kept);
    }
}

} // namespace

// The time mode (fade, glide) is part of the saved text; an older text
// without it restores jump.
TEST_F (Lv2State, TheTimeModeComesBackWithTheStateAndAnOldStateBringsJump)
{
    Lv2Instance source (w, 48000);
    runBlock (source);
    const std::string jumpText = source.programStateText();
    ASSERT_EQ (jumpText.find ("timeMode"), std::string::npos);

    for (const char* mode : { "fade", "glide" })
    {
        std::string text = jumpText;
        text.insert (text.size() - 2, std::string (" timeMode=\"") + mode + "\"");

        Lv2Instance target (w, 48000);
        runBlock (target);
        ASSERT_EQ (target.restoreDirect (stateKey, LV2_ATOM__String, bytesOf (text)), LV2_STATE_SUCCESS) << mode;
        runBlock (target);
        EXPECT_EQ (target.programStateText(), text) << mode;

        ASSERT_EQ (target.restoreDirect (stateKey, LV2_ATOM__String, bytesOf (jumpText)), LV2_STATE_SUCCESS) << mode;
        runBlock (target);
        EXPECT_EQ (target.programStateText(), jumpText) << mode;
    }
}
