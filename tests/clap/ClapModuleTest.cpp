// What a CLAP host finds in the module: the entry and factory, the plug-in's
// description, its ports, its parameters and their texts, latency and tail.
#include "tests/clap/ClapTestSupport.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>
#include <cstring>
#include <dlfcn.h>
#include <limits>

using namespace claptest;

TEST (ClapModule, ExportsOnlyTheEntryAndDescribesOnePlugin)
{
    // RTLD_LOCAL keeps the module's symbols out of the global namespace, so the dlsym checks below
    // see only what this module itself exports.
    void* handle = dlopen (clapPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    EXPECT_NE (dlsym (handle, "clap_entry"), nullptr);
    EXPECT_EQ (dlsym (handle, "VSTPluginMain"), nullptr) << "the CLAP module is no VST module";
    // The raw handle is closed before ClapModule::load opens the same file again for the checks
    // through the entry.
    dlclose (handle);

    auto module = qvhost::ClapModule::load (clapPath());
    EXPECT_EQ (module->entry().clap_version.major, 1u);
    // A factory id the module does not know must give null, not some other factory.
    EXPECT_EQ (module->entry().get_factory ("clap.preset-discovery-factory/unknown"), nullptr);
    ASSERT_EQ (module->pluginCount(), 1u);
    // With one plug-in, index 1 is past the end and must give null.
    EXPECT_EQ (module->descriptor (1), nullptr);

    const auto& d = *module->descriptor (0);
    EXPECT_STREQ (d.id, "com.quarvel.qv-delay-tx");
    EXPECT_STREQ (d.name, "QV-Delay TX");
    EXPECT_STREQ (d.vendor, "Quarvel");
    EXPECT_STREQ (d.version, "1.1.0");

    std::vector<std::string> features;
    // features is a null-terminated array of C strings: the loop stops at the first null entry,
    // and a null array gives an empty list.
    for (auto f = d.features; f != nullptr && *f != nullptr; ++f)
        features.emplace_back (*f);
    // The vectors compare element by element, so the order of the features counts as well as their
    // names.
    EXPECT_EQ (features, (std::vector<std::string> { "audio-effect", "delay", "stereo" }));

    // The factory makes nothing for another id.
    clap::Host host {};
    // A zeroed host with only its version set is enough here: the unknown id by itself must make
    // create_plugin answer null.
    host.clap_version = clap::interfaceVersion;
    EXPECT_EQ (module->factory().create_plugin (&module->factory(), &host, "com.quarvel.other"), nullptr);
}

TEST (ClapModule, OneStereoPortEachWayProcessedInPlace)
{
    auto clap = makeClap();
    // extension hands back an untyped pointer, cast here to the audio-ports interface.
    const auto* ports = static_cast<const clap::PluginAudioPorts*> (clap->extension (clap::extAudioPorts));
    ASSERT_NE (ports, nullptr);

    // The same checks for the input side (true) and the output side (false).
    for (const bool input : { true, false })
    {
        ASSERT_EQ (ports->count (&clap->plugin(), input), 1u);
        clap::AudioPortInfo info {};
        ASSERT_TRUE (ports->get (&clap->plugin(), 0, input, &info));
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, "stereo");
        EXPECT_EQ (info.flags & clap::audioPortIsMain, clap::audioPortIsMain);
        // The in-place pair names the port's own id, so the input and output ports share one id
        // and can use one buffer.
        EXPECT_EQ (info.in_place_pair, info.id);
        // Index 1 is past the single port and must be refused.
        EXPECT_FALSE (ports->get (&clap->plugin(), 1, input, &info));
    }

    EXPECT_EQ (clap->latency(), std::optional<uint32_t> (0));
    EXPECT_NE (clap->extension (clap::extRender), nullptr);
    EXPECT_NE (clap->extension (clap::extGui), nullptr);
    // The plug-in is an effect, so it offers no note ports.
    EXPECT_EQ (clap->extension ("clap.note-ports"), nullptr);
}

TEST (ClapModule, ParametersAreTheTableWithFullNamesRangesDefaultsAndSteps)
{
    auto clap = makeClap();
    // The table's 36, then the time mode (tests/formats checks it in every format).
    ASSERT_EQ (clap->parameterCount(), (uint32_t) ParameterTable::numParameters + 1);

    // Each table row's id is its index, so parameter i is rows[i].
    for (int i = 0; i < ParameterTable::numParameters; ++i)
    {
        const auto& row = ParameterTable::rows[i];
        const auto info = clap->parameterInfo ((uint32_t) i);
        ASSERT_TRUE (info) << i;
        EXPECT_EQ (info->id, (clap::Id) i);
        EXPECT_STREQ (info->name, row.fullName);
        // Every table parameter is reported on 0 to 1, whatever unit its text shows.
        EXPECT_EQ (info->min_value, 0.0);
        EXPECT_EQ (info->max_value, 1.0);
        EXPECT_EQ (info->default_value, (double) row.defaultValue) << row.identifier;
        // The stepped flag is set exactly when the row is not continuous.
        EXPECT_EQ ((info->flags & clap::paramIsStepped) != 0, row.kind != ParameterTable::Kind::continuous) << row.identifier;
        EXPECT_NE (info->flags & clap::paramIsAutomatable, 0u);
        // A fresh instance reports each default as its current value.
        EXPECT_EQ (clap->parameterValue ((uint32_t) i), std::optional<double> (row.defaultValue)) << row.identifier;
    }

    // Index 36, one past the table, is the time mode: an enum with steps 0, 1 and 2, starting at
    // 0.
    const auto mode = clap->parameterInfo (36);
    ASSERT_TRUE (mode);
    EXPECT_EQ (mode->flags & (clap::paramIsStepped | clap::paramIsEnum | clap::paramIsAutomatable),
               clap::paramIsStepped | clap::paramIsEnum | clap::paramIsAutomatable);
    EXPECT_EQ (mode->min_value, 0.0);
    EXPECT_EQ (mode->max_value, 2.0);
    EXPECT_EQ (mode->default_value, 0.0);
    EXPECT_EQ (clap->parameterValue (36), std::optional<double> (0.0));

    // Index 37 is past the end, so info, value and text all come back empty.
    EXPECT_FALSE (clap->parameterInfo (37));
    EXPECT_FALSE (clap->parameterValue (37));
    EXPECT_FALSE (clap->valueToText (37, 0.5));
}

TEST (ClapModule, ValueTextsAreTheEditorsAndReadBack)
{
    using namespace ParameterTable;
    auto clap = makeClap();

    struct Case
    {
        // The switches are applied before the text is asked for, because sync, triplet and dot
        // change how a delay reads.
        std::vector<std::pair<int, double>> switches;   // set first, through params.flush
        int index;
        double value;
        const char* text;
    };

    // With sync off, a delay of 0.25 reads "250.0ms", so 1.0 stands for 1000 ms; with sync on, the
    // same knob reads as note lengths.
    const Case cases[] = {
        { {}, fFeedbackLeft, 0.25, "25.0 %" },
        { {}, fMixRight, 0.5, "50.0 %" },
        { {}, fOutputLeft, 0.5, "0.0db" },
        { {}, fOutputRight, 0.0, "-12.0db" },
        { {}, fOutputRight, 1.0, "12.0db" },
        { {}, fDelayLeft, 0.25, "250.0ms" },
        { {}, fPreDelayRight, 0.125, "125.0ms" },
        { { { fDelaySyncButton, 1.0 } }, fDelayLeft, 0.5, "1/8" },
        { { { fDelaySyncButton, 1.0 }, { fDelayTripletButton, 1.0 } }, fDelayRight, 0.1, "1/64T" },
        { { { fDelaySyncButton, 1.0 }, { fDelayDotButton, 1.0 } }, fDelayLeft, 1.0, "1/1." },
        { {}, fOnButton, 1.0, "On" },
        { {}, fPingPongModeButton, 0.0, "Off" },
        { {}, fVolDb, 0.5, "0.50" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Sync off unless the case switches it on.
        std::vector<qvhost::ClapParamChange> changes { { 0, fDelaySyncButton, 0.0 }, { 0, fDelayTripletButton, 0.0 },
                                                       { 0, fDelayDotButton, 0.0 } };
        for (const auto& [index, value] : c.switches)
            changes.push_back ({ 0, (uint32_t) index, value });
        // The one instance is reused across cases, so the three sync switches are reset first in
        // each flush, keeping one case's switches from leaking into the next.
        clap->flush (changes);

        EXPECT_EQ (clap->valueToText ((uint32_t) c.index, c.value), std::optional<std::string> (c.text));

        // The text reads back as a value that shows the same text.
        const auto back = clap->textToValue ((uint32_t) c.index, c.text);
        ASSERT_TRUE (back);
        // The round trip compares texts and not values, since the value read back may differ
        // slightly from the one given.
        EXPECT_EQ (clap->valueToText ((uint32_t) c.index, *back), std::optional<std::string> (c.text));
    }

    // Plain numbers in the unit shown, and texts that hold no value.
    EXPECT_EQ (clap->textToValue (fFeedbackLeft, "40"), std::optional<double> (0.4));
    // The output range runs from -12 dB at 0.0 through 0 dB at 0.5 to +12 dB at 1.0, so "-12 dB"
    // reads back as 0.0.
    EXPECT_EQ (clap->textToValue (fOutputLeft, "-12 dB"), std::optional<double> (0.0));
    // "250 %" would be 2.5 and is held to the top of the range, 1.0.
    EXPECT_EQ (clap->textToValue (fFeedbackLeft, "250 %"), std::optional<double> (1.0)) << "kept to the range";
    EXPECT_FALSE (clap->textToValue (fFeedbackLeft, "loud"));
    EXPECT_FALSE (clap->textToValue (fOnButton, ""));
}

/** An instance active at 48 kHz, and a block of 256 frames processed in place. */
class ClapTail : public ::testing::Test
{
protected:
    // Every tail test starts from an instance already active at 48 kHz with blocks of at most 256
    // frames.
    void SetUp() override { ASSERT_TRUE (clap->activate (48000.0, 256)); }

    // Member initialisers run before SetUp, so the instance exists when SetUp activates it.
    std::unique_ptr<qvhost::ClapHostInstance> clap = makeClap();
    std::vector<float> l = std::vector<float> (256), r = std::vector<float> (256);
    // The same two pointers serve as input and output, so each block is processed in place.
    float* io[2] = { l.data(), r.data() };
};

TEST_F (ClapTail, FollowsTheFeedbackAndIsInfiniteWhenItSustains)
{
    using namespace ParameterTable;

    // One block sets both lines' delay and feedback together, and the tail is read right after it.
    const auto tailWith = [&] (double delay, double feedback)
    {
        clap->process (io, io, 256, { { 0, fDelayLeft, delay }, { 0, fDelayRight, delay },
                                      { 0, fFeedbackLeft, feedback }, { 0, fFeedbackRight, feedback } });
        return *clap->tail();
    };

    // A delay of 0.5 is 500 ms, 24000 frames at 48 kHz, so even without feedback the tail covers
    // one echo.
    const uint32_t none = tailWith (0.5, 0.0);
    const uint32_t some = tailWith (0.5, 0.5);
    const uint32_t more = tailWith (0.5, 0.9);
    EXPECT_GE (none, 24000u) << "one echo after half a second";
    EXPECT_GT (some, none);
    EXPECT_GT (more, some);
    EXPECT_LT (more, (uint32_t) std::numeric_limits<int32_t>::max());
    // At feedback 1.0 the tail is at least INT32_MAX, which stands for a tail that never ends.
    EXPECT_GE (tailWith (0.5, 1.0), (uint32_t) std::numeric_limits<int32_t>::max()) << "repeats that never decay";
}

TEST_F (ClapTail, TheHostHearsOfANewOneOnItsMainThread)
{
    using namespace ParameterTable;
    // The notice of a new tail reaches the host only when its main thread runs, so each block is
    // followed by runMainThread before the count is read.
    const auto blockThenMainLoop = [&] (const std::vector<qvhost::ClapParamChange>& changes)
    {
        clap->process (io, io, 256, changes);
        clap->runMainThread();
        return clap->tailChangeCount();
    };

    const int first = blockThenMainLoop ({ { 0, fDelayLeft, 0.5 }, { 0, fDelayRight, 0.5 },
                                           { 0, fFeedbackLeft, 0.5 }, { 0, fFeedbackRight, 0.5 } });
    EXPECT_EQ (blockThenMainLoop ({ { 0, fFeedbackLeft, 0.9 } }), first + 1) << "more feedback, a longer tail";
    EXPECT_EQ (blockThenMainLoop ({}), first + 1) << "nothing moved";
    // The same value again, even at another time in the block, brings no new notice.
    EXPECT_EQ (blockThenMainLoop ({ { 10, fFeedbackLeft, 0.9 } }), first + 1) << "the same value again";
    EXPECT_EQ (blockThenMainLoop ({ { 0, fFeedbackRight, 0.3 } }), first + 1) << "the left line still sets the tail";
    // Full feedback makes the tail infinite, and that change brings the second notice.
    EXPECT_EQ (blockThenMainLoop ({ { 0, fFeedbackLeft, 1.0 } }), first + 2) << "now infinite";
    EXPECT_TRUE (clap->threadViolations().empty());
}
