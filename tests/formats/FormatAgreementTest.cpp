// One table across the formats: the same parameter value gives the same text
// in a VST3 host and a CLAP host (and the LV2 ports' units agree with those
// texts), and every format that asks for a tail hears the same one. Both
// plug-ins loaded through their real entry points: the VST3 bundle by JUCE's
// hosting, the CLAP module by the project's host library.
#include "tests/clap/ClapTestSupport.h"
#include "tests/vst3/Vst3TestSupport.h"
#include "host/ReadWholeFile.h"
#include "processor/ParameterTable.h"
#include "processor/ParameterText.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <regex>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace ParameterTable;

namespace
{
    // Both formats are loaded and activated at this same rate and block size.
    constexpr double rate = 48000.0;
    constexpr int block = 256;

    std::string toUtf8 (const String128 text)
    {
        // String128 holds UTF-16 text; JUCE converts it up to its terminator.
        return juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) text)).toStdString();
    }

    // clap is made when the fixture is constructed (its member initialiser), before SetUp loads
    // the VST3 side.
    class Formats : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            vst3 = v3test::loadVst3 (rate, block);
            ASSERT_NE (vst3->instance, nullptr) << vst3->error;
            ASSERT_NE (vst3->processor, nullptr);
            ASSERT_NE (vst3->controller, nullptr);
            // The JUCE instance is prepared before the first process call in set.
            vst3->instance->prepareToPlay (rate, block);
            ASSERT_TRUE (clap->activate (rate, block));
        }

        /** The same values into both processors, through a block each. */
        void set (const std::map<int, double>& values)
        {
            v3test::ParamChanges changes;
            std::vector<qvhost::ClapParamChange> clapChanges;

            // Each value goes three ways: as a change at sample offset 0 in the VST3 process call,
            // to the VST3 controller, and as a CLAP parameter change.
            for (const auto& [index, value] : values)
            {
                changes.add ((ParamID) index, 0, value);
                vst3->controller->setParamNormalized ((ParamID) index, value);
                clapChanges.push_back ({ 0, (uint32_t) index, value });
            }

            // The silent input serves both channels; out holds both output channels back to back,
            // left in [0, block) and right in [block, 2 * block).
            std::vector<float> silence (block, 0.0f), out (2 * block, 0.0f);
            float* in[2] = { silence.data(), silence.data() };
            float* outs[2] = { out.data(), out.data() + block };

            AudioBusBuffers inputs, outputs;
            inputs.numChannels = 2;
            inputs.channelBuffers32 = in;
            outputs.numChannels = 2;
            outputs.channelBuffers32 = outs;
            ProcessData data;
            data.processMode = kRealtime;
            data.symbolicSampleSize = kSample32;
            data.numSamples = block;
            data.numInputs = 1;
            data.numOutputs = 1;
            data.inputs = &inputs;
            data.outputs = &outputs;
            data.inputParameterChanges = &changes;
            // A refused process call stops the test here, before the CLAP side runs.
            ASSERT_EQ (vst3->processor->process (data), kResultOk);

            clap->process (outs, outs, block, clapChanges);
        }

        std::string vst3Text (int index, double value)
        {
            // Zero-filled so the text stays terminated if the call writes nothing.
            String128 text {};
            if (vst3->controller->getParamStringByValue ((ParamID) index, value, text) != kResultOk)
                return "(refused)";
            return toUtf8 (text);
        }

        std::unique_ptr<v3test::LoadedVst3> vst3;
        std::unique_ptr<qvhost::ClapHostInstance> clap = claptest::makeClap();
    };
}

TEST_F (Formats, EveryParameterValueReadsTheSameInEveryHostThatAsksForAText)
{
    struct Switches
    {
        const char* what;
        std::map<int, double> values;
    };

    // The three switches change how time parameters read, so the whole table is checked under each
    // combination.
    const Switches settings[] = {
        { "free times",        { { fDelaySyncButton, 0.0 }, { fDelayTripletButton, 0.0 }, { fDelayDotButton, 0.0 } } },
        { "synced",            { { fDelaySyncButton, 1.0 }, { fDelayTripletButton, 0.0 }, { fDelayDotButton, 0.0 } } },
        { "synced triplets",   { { fDelaySyncButton, 1.0 }, { fDelayTripletButton, 1.0 }, { fDelayDotButton, 0.0 } } },
        { "synced dotted",     { { fDelaySyncButton, 1.0 }, { fDelayTripletButton, 0.0 }, { fDelayDotButton, 1.0 } } },
    };

    for (const auto& s : settings)
    {
        SCOPED_TRACE (s.what);
        set (s.values);
        // Switches set in this case come from the case; every other parameter reads at its
        // default, as a float like the table's defaults.
        const auto valueOf = [&s] (int i)
        {
            const auto it = s.values.find (i);
            return it != s.values.end() ? (float) it->second : defaults[i];
        };

        // Six values per parameter: both ends, the middle, and values between, such as 0.3333 and
        // 0.995.
        for (int index = 0; index < numParameters; ++index)
            for (const double v : { 0.0, 0.125, 0.3333, 0.5, 0.995, 1.0 })
            {
                // The shared text function is the reference that both hosts' texts must equal
                // exactly.
                const std::string shared = ParameterText::toText (index, v, valueOf).toStdString();
                EXPECT_EQ (vst3Text (index, v), shared) << identifiers[index] << " at " << v;
                // A CLAP host that gives no text yields no value, which fails against the shared
                // text.
                EXPECT_EQ (clap->valueToText ((uint32_t) index, v), std::optional<std::string> (shared))
                    << identifiers[index] << " at " << v;
            }
    }
}

TEST_F (Formats, TheLv2PortsUnitsAgreeWithTheTexts)
{
    // The port description is read up to 1 << 20 bytes (1 MiB).
    const auto bytes = qvhost::readWholeFile (claptest::buildDir() + "/QV-DelayTX.lv2/qv-delaytx.ttl", 1 << 20, "the ports");
    const std::string ttl (bytes.begin(), bytes.end());
    // Sync is off here, so time parameters read as free times.
    const auto noSync = [] (int i) { return i == fDelaySyncButton ? 0.0f : defaults[i]; };

    for (int index = 0; index < numParameters; ++index)
    {
        SCOPED_TRACE (identifiers[index]);
        // Matches from the port's symbol up to the first closing bracket after it, the rest of
        // that port's description.
        const std::regex port ("lv2:symbol \"" + std::string (identifiers[index]) + "\"[^\\]]*\\]");
        std::smatch found;
        ASSERT_TRUE (std::regex_search (ttl, found, port));
        const std::string description = found.str();
        const std::string text = ParameterText::toText (index, 0.5, noSync).toStdString();

        const bool seconds = description.find ("units:unit units:s") != std::string::npos;
        const bool coefficient = description.find ("units:unit units:coef") != std::string::npos;
        EXPECT_EQ (seconds, rows[index].unit == Unit::seconds);
        EXPECT_EQ (coefficient, rows[index].unit == Unit::coefficient);

        // A port in seconds reads in milliseconds, a coefficient in percent.
        if (seconds)
        {
            // A seconds port at the middle value reads "500.0ms".
            EXPECT_EQ (text, "500.0ms");
        }
        if (coefficient)
        {
            // A coefficient port at the middle value reads "50.0 %".
            EXPECT_EQ (text, "50.0 %");
        }
    }
}

TEST_F (Formats, EveryFormatThatAsksHearsTheSameTail)
{
    struct Case
    {
        const char* what;
        std::map<int, double> values;
        uint32_t frames;   // 0: only the same in both
        bool endless;
    };

    // Each case sets only the listed parameters on top of what earlier cases left, since set runs
    // on the same instances.
    const Case cases[] = {
        { "one echo after half a second", { { fDelayLeft, 0.5 }, { fDelayRight, 0.5 }, { fFeedbackLeft, 0.0 }, { fFeedbackRight, 0.0 } },
          48000, false },   // the echo, then as long again for the filters
        { "feedback", { { fFeedbackLeft, 0.5 }, { fFeedbackRight, 0.3 } }, 0, false },
        { "pre-delay and ping-pong", { { fPreDelayRight, 0.25 }, { fPingPongModeButton, 1.0 } }, 0, false },
        { "synced", { { fDelaySyncButton, 1.0 }, { fDelayDotButton, 1.0 } }, 0, false },
        { "repeats that never decay", { { fFeedbackLeft, 1.0 } }, 0, true },
        { "power off: nothing sounds on", { { fFeedbackLeft, 0.9 }, { fOnButton, 0.0 } }, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set (c.values);
        const uint32_t vst3Tail = vst3->processor->getTailSamples();
        const auto clapTail = clap->tail();
        // The CLAP instance must report some tail, or the comparison below has nothing to compare.
        ASSERT_TRUE (clapTail);

        if (c.endless)
        {
            EXPECT_EQ (vst3Tail, kInfiniteTail);
            // CLAP's endless tail is INT32_MAX (2147483647), where VST3 has its own kInfiniteTail.
            EXPECT_EQ (*clapTail, (uint32_t) std::numeric_limits<int32_t>::max());
            continue;
        }

        EXPECT_EQ (vst3Tail, *clapTail);
        // A finite tail must stay below CLAP's endless value, or an endless one would pass as
        // equal.
        EXPECT_LT (vst3Tail, (uint32_t) std::numeric_limits<int32_t>::max());
        if (c.frames != 0)
        {
            EXPECT_EQ (vst3Tail, c.frames);
        }
        // Only the power-off case sets fOnButton; there both formats must report no tail at all.
        if (c.values.count (fOnButton) != 0)
        {
            EXPECT_EQ (vst3Tail, 0u);
        }
    }
}
