// The VST3 bundle in JUCE's VST3 hosting, side by side with the VST 2.4 module in
// qv_hostlib: the same parameters, programs, value texts and samples; parameter changes at
// their sample offsets; state as the bank chunk's text with the chosen program, refused when it is not one, and
// a VST 2 state from a host's old project loaded as the module's effSetChunk loads it.
#include "tests/vst3/Vst3TestSupport.h"
#include "host/PluginInstance.h"
#include "host/PresetFile.h"
#include "host/ReadWholeFile.h"
#include "processor/ParameterTable.h"
#include "processor/ParameterText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

using namespace v3test;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

/** One JUCE GUI initialiser for the whole program: JUCE's VST3 hosting runs on a message thread. */
struct JuceEnvironment : ::testing::Environment
{
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};
const auto* const environment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment);

std::shared_ptr<qvhost::VstModule> vst2Module()
{
    static auto module = qvhost::VstModule::load (QV_VST2_MODULE);
    return module;
}

std::unique_ptr<qvhost::PluginInstance> openVst2()
{
    auto plugin = std::make_unique<qvhost::PluginInstance> (vst2Module(), rate, block);
    plugin->open();
    return plugin;
}

/** Two channels of noise bursts and silence, the same every run. */
std::vector<std::vector<float>> testSignal (int frames)
{
    std::mt19937 random (24);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<std::vector<float>> signal (2, std::vector<float> ((size_t) frames, 0.0f));
    for (int i = 0; i < frames; ++i)
        if ((i / 3000) % 4 == 0)
            for (auto& channel : signal)
                channel[(size_t) i] = noise (random);
    return signal;
}

std::string toUtf8 (const String128 text)
{
    return juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) text)).toStdString();
}

std::string stateText (LoadedVst3& v)
{
    MemoryStream out;
    EXPECT_EQ (v.component->getState (&out), kResultOk);
    return out.text();
}

class Vst3Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vst3 = loadVst3 (rate, block);
        ASSERT_NE (vst3->instance, nullptr) << vst3->error;
        ASSERT_NE (vst3->processor, nullptr);
        ASSERT_NE (vst3->controller, nullptr);
        vst2 = openVst2();
    }

    /** Both plug-ins set to the same values (VST3 through the processor's block changes). */
    void setBoth (const std::vector<std::pair<int, float>>& values, ParamChanges& firstBlock)
    {
        for (const auto& [index, value] : values)
        {
            vst2->setParameter (index, value);
            firstBlock.add ((ParamID) index, 0, value);
            vst3->controller->setParamNormalized ((ParamID) index, value);
        }
    }

    /** One block straight into the component, with these changes and this context. */
    void processVst3 (float* const* in, float* const* out, int frames, ParamChanges* changes, ProcessContext* context)
    {
        AudioBusBuffers inputs, outputs;
        inputs.numChannels = 2;
        inputs.channelBuffers32 = const_cast<float**> (in);
        outputs.numChannels = 2;
        outputs.channelBuffers32 = const_cast<float**> (out);
        ProcessData data;
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = frames;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputs;
        data.outputs = &outputs;
        data.inputParameterChanges = changes;
        data.processContext = context;
        ASSERT_EQ (vst3->processor->process (data), kResultOk);
    }

    std::unique_ptr<LoadedVst3> vst3;
    std::unique_ptr<qvhost::PluginInstance> vst2;
};

//==============================================================================
TEST_F (Vst3Host, DescribesThePlugInAsHostsListIt)
{
    const auto& d = vst3->description;
    EXPECT_EQ (d.name, "QV-Delay TX");
    EXPECT_EQ (d.manufacturerName, "Quarvel");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.category, "Fx|Delay");
    EXPECT_EQ (d.version, "1.1.0");
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
    EXPECT_FALSE (d.isInstrument);
}

TEST_F (Vst3Host, ParametersComeFromTheTableWithTheSharedTexts)
{
    // JUCE lists the 36 by their IDs, which are the VST 2.4 indices.
    int found = 0;
    for (auto* p : vst3->instance->getParameters())
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        ASSERT_NE (hosted, nullptr);
        const int id = hosted->getParameterID().getIntValue();
        if (hosted->getParameterID() != juce::String (id) || ! ParameterTable::isValidIndex (id))
            continue;
        ++found;
        const auto& row = ParameterTable::rows[id];
        SCOPED_TRACE (row.identifier);
        EXPECT_EQ (p->getName (128), row.fullName);
        EXPECT_EQ (p->getDefaultValue(), row.defaultValue);
        EXPECT_EQ (p->getValue(), row.defaultValue);
        EXPECT_EQ (p->getNumSteps(), row.kind == ParameterTable::Kind::toggle ? 2 : vst3->instance->getDefaultNumParameterSteps());
        EXPECT_EQ (p->getLabel(), "") << "the texts carry their units";
        EXPECT_TRUE (p->isAutomatable());

        // The text for a value is the one every format but VST 2.4 shows; it
        // reads back as a value that shows the same text.
        const auto defaultsOf = [] (int i) { return ParameterTable::defaults[i]; };
        for (const float v : { 0.0f, 0.125f, 0.3333f, 0.5f, 0.995f, 1.0f })
        {
            const auto text = p->getText (v, 128);
            EXPECT_EQ (text, ParameterText::toText (id, v, defaultsOf)) << v;
            EXPECT_EQ (p->getText (p->getValueForText (text), 128), text) << v;
        }
    }
    EXPECT_EQ (found, ParameterTable::numParameters);

    // Short names for narrow displays: the identifiers, as the VST 2.4 module shows them.
    ParameterInfo info {};
    ASSERT_EQ (vst3->controller->getParameterInfo (14, info), kResultOk);
    EXPECT_EQ (info.id, 14u);
    EXPECT_EQ (toUtf8 (info.shortTitle), "fFeedbackLeft");
    EXPECT_EQ (info.flags & ParameterInfo::kCanAutomate, ParameterInfo::kCanAutomate);

    // No bypass parameter: the power switch is the plug-in's own.
    for (int32 i = 0; i < vst3->controller->getParameterCount(); ++i)
    {
        ASSERT_EQ (vst3->controller->getParameterInfo (i, info), kResultOk);
        EXPECT_EQ (info.flags & ParameterInfo::kIsBypass, 0);
    }
}

TEST_F (Vst3Host, ProgramsAreAListOnAProgramChangeParameter)
{
    // The starter bank in both plug-ins: the VST 2.4 module takes it as a bank chunk, the
    // VST3 plug-in as the VST 2 state a host keeps.
    const auto bank = qvhost::PresetFile::readFile (std::string (QV_TEST_SOURCE_DIR) + "/presets/starter-set.fxb");
    vst2->setChunk (bank.chunk(), false);
    MemoryStream state (vst2HostState (vst2->getChunk (false), true, vst2->uniqueId(), vst2->numPrograms()));
    ASSERT_EQ (vst3->component->setState (&state), kResultOk);

    ASSERT_EQ (vst3->instance->getNumPrograms(), 128);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ (vst3->instance->getProgramName (i).toStdString(), vst2->programNameIndexed (i).value_or ("?")) << i;
    EXPECT_EQ (vst3->instance->getProgramName (2), "Dotted-8th Ping-Pong");

    // Choosing a program in the host loads its values, as effSetProgram does.
    ParameterInfo program {};
    ASSERT_EQ (vst3->controller->getParameterInfo (ParameterTable::numParameters, program), kResultOk);
    EXPECT_EQ (program.flags & ParameterInfo::kIsProgramChange, ParameterInfo::kIsProgramChange);
    EXPECT_EQ (program.stepCount, 127);
    UnitInfo unit {};
    ASSERT_EQ (vst3->units->getUnitInfo (0, unit), kResultOk);
    ProgramListInfo list {};
    ASSERT_EQ (vst3->units->getProgramListInfo (0, list), kResultOk);
    EXPECT_EQ (unit.programListId, list.id);
    EXPECT_EQ (list.programCount, 128);

    for (const int p : { 5, 12, 0 })
    {
        vst3->instance->setCurrentProgram (p);
        vst2->setProgram (p);
        EXPECT_EQ (vst3->instance->getCurrentProgram(), p);
        for (int i = 0; i < ParameterTable::numParameters; ++i)
            EXPECT_EQ (vst3->controller->getParamNormalized ((ParamID) i), vst2->getParameter (i)) << "program " << p << " parameter " << i;
    }
}

//==============================================================================
// Audio

TEST_F (Vst3Host, RendersTheVst2ModulesSamplesThroughJucesProcessBlock)
{
    // Free delay times, feedback, filters and pans, set as a host sets them.
    const std::vector<std::pair<int, float>> settings {
        { ParameterTable::fDelayLeft, 0.25f }, { ParameterTable::fDelayRight, 0.4f },
        { ParameterTable::fFeedbackLeft, 0.45f }, { ParameterTable::fFeedbackRight, 0.3f },
        { ParameterTable::fFilterFreqLeft, 0.2f }, { ParameterTable::fFilterResLeft, 0.5f },
        { ParameterTable::fFilterHPButtonB, 1.0f }, { ParameterTable::fFilterLPButtonB, 0.0f },
        { ParameterTable::fFilterFreqRight, 0.44f }, { ParameterTable::fPanLeft, 0.8f },
        { ParameterTable::fMixLeft, 0.6f }, { ParameterTable::fOutputRight, 0.4f },
    };
    for (const auto& [index, value] : settings)
    {
        vst3->instance->getParameters()[index]->setValueNotifyingHost (value);
        vst2->setParameter (index, value);
    }

    constexpr int frames = 94 * block;
    const auto input = testSignal (frames);
    vst3->instance->prepareToPlay (rate, block);
    vst2->resume();

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    std::vector<float> out2[2] = { std::vector<float> (block), std::vector<float> (block) };
    size_t compared = 0, differing = 0;
    double energy = 0.0;
    for (int start = 0; start < frames; start += block)
    {
        const float* in[2] = { input[0].data() + start, input[1].data() + start };
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, in[c], block);
        vst3->instance->processBlock (buffer, midi);

        float* outs[2] = { out2[0].data(), out2[1].data() };
        vst2->process (const_cast<float* const*> (in), outs, block);
        vst2->timeline().advance (block);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
            {
                const float a = buffer.getSample (c, i), b = out2[c][(size_t) i];
                differing += std::memcmp (&a, &b, sizeof a) != 0 ? 1 : 0;
                energy += (double) a * a;
                ++compared;
            }
    }
    vst3->instance->releaseResources();
    EXPECT_EQ (compared, (size_t) 2 * frames);
    EXPECT_EQ (differing, 0u);
    EXPECT_GT (energy, 1.0);
}

/** The host's transport for a block, from the VST 2.4 host's timeline: the same moment as
    the process context a VST3 host gives. */
ProcessContext contextFrom (qvhost::HostTimeline& timeline)
{
    vst::VstTimeInfo info {};
    const auto* t = timeline.query (info, 0xffff);
    ProcessContext c {};
    c.sampleRate = t->sampleRate;
    c.projectTimeSamples = (TSamples) t->samplePos;
    c.projectTimeMusic = t->ppqPos;
    c.barPositionMusic = t->barStartPos;
    c.tempo = t->tempo;
    c.timeSigNumerator = t->timeSigNumerator;
    c.timeSigDenominator = t->timeSigDenominator;
    c.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid | ProcessContext::kProjectTimeMusicValid
            | ProcessContext::kBarPositionValid
            | ((t->flags & vst::kVstTransportPlaying) != 0 ? (uint32) ProcessContext::kPlaying : 0u);
    return c;
}

/** How a block is cut for the VST 2.4 module: the changes at each offset go in before it. */
struct Change
{
    int block, offset, index;
    float value;
};

struct TransportCase
{
    const char* name;
    bool hostGivesTime;
    double tempo;
    int numerator, denominator;
    int tempoGoneFromBlock = -1;   // from this block on the context has no tempo
};

void PrintTo (const TransportCase& c, std::ostream* out)
{
    *out << c.name;
}

class Vst3HostTransport : public Vst3Host, public ::testing::WithParamInterface<TransportCase> {};

// Changes inside blocks (the tempo-synced delay switched and turned, the filter moved, the
// power switched off and on) take effect at their sample offsets; the tempo and time
// signature come from the process context, and a host without one is heard as a VST 2.4
// host without time information; a context without a tempo keeps the last one.
TEST_P (Vst3HostTransport, ChangesTakeEffectAtTheirSampleOffsets)
{
    const auto& tc = GetParam();
    auto& timeline = vst2->timeline();
    timeline.setSampleRate (rate);
    timeline.setTempo (tc.tempo);
    timeline.setTimeSignature (tc.numerator, tc.denominator);
    timeline.setPlaying (true);
    timeline.setAvailable (tc.hostGivesTime);

    const std::vector<Change> changes {
        { 0, 0, ParameterTable::fDelaySyncButton, 1.0f }, { 0, 0, ParameterTable::fDelayLeft, 0.58f },
        { 0, 0, ParameterTable::fFeedbackLeft, 0.5f }, { 0, 100, ParameterTable::fDelayRight, 0.42f },
        { 0, 333, ParameterTable::fFilterFreqLeft, 0.3f }, { 0, 333, ParameterTable::fMixRight, 0.9f },
        { 0, 511, ParameterTable::fPanLeft, 1.0f }, { 3, 7, ParameterTable::fDelayDotButton, 1.0f },
        { 5, 200, ParameterTable::fOnButton, 0.0f }, { 5, 450, ParameterTable::fOnButton, 1.0f },
        { 9, 1, ParameterTable::fDelayLeft, 0.75f }, { 9, 255, ParameterTable::fFeedbackRight, 0.7f },
        { 9, 256, ParameterTable::fFeedbackRight, 0.2f },
    };

    constexpr int blocks = 90;
    const auto input = testSignal (blocks * block);
    vst3->instance->prepareToPlay (rate, block);
    vst2->resume();

    std::vector<float> out3[2] = { std::vector<float> (block), std::vector<float> (block) };
    std::vector<float> out2[2] = { std::vector<float> (block), std::vector<float> (block) };
    size_t differing = 0;
    int firstDifferingBlock = -1;
    for (int b = 0; b < blocks; ++b)
    {
        const float* in[2] = { input[0].data() + b * block, input[1].data() + b * block };

        ParamChanges blockChanges;
        for (const auto& c : changes)
            if (c.block == b)
                blockChanges.add ((ParamID) c.index, c.offset, c.value);
        ProcessContext context = tc.hostGivesTime ? contextFrom (timeline) : ProcessContext {};
        if (tc.tempoGoneFromBlock >= 0 && b >= tc.tempoGoneFromBlock)
        {
            context.state &= ~(uint32) ProcessContext::kTempoValid;
            context.tempo = 0.0;
        }
        float* outs3[2] = { out3[0].data(), out3[1].data() };
        processVst3 (const_cast<float* const*> (in), outs3, block, &blockChanges, tc.hostGivesTime ? &context : nullptr);

        // The VST 2.4 module gets the same changes between pieces of the block.
        int position = 0;
        while (position < block)
        {
            for (const auto& c : changes)
                if (c.block == b && c.offset == position)
                    vst2->setParameter (c.index, c.value);
            int next = block;
            for (const auto& c : changes)
                if (c.block == b && c.offset > position)
                    next = std::min (next, c.offset);
            const float* pieceIn[2] = { in[0] + position, in[1] + position };
            float* pieceOut[2] = { out2[0].data() + position, out2[1].data() + position };
            vst2->process (const_cast<float* const*> (pieceIn), pieceOut, next - position);
            timeline.advance (next - position);
            position = next;
        }

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                if (std::memcmp (&out3[c][(size_t) i], &out2[c][(size_t) i], sizeof (float)) != 0)
                {
                    ++differing;
                    if (firstDifferingBlock < 0)
                        firstDifferingBlock = b;
                }
    }
    vst3->instance->releaseResources();
    EXPECT_EQ (differing, 0u) << "first in block " << firstDifferingBlock;
    for (const auto& c : changes)
        EXPECT_EQ (vst3->controller->getParamNormalized ((ParamID) c.index), vst2->getParameter (c.index));
}

INSTANTIATE_TEST_SUITE_P (Hosts, Vst3HostTransport,
                          ::testing::Values (TransportCase { "at120in4_4", true, 120.0, 4, 4 },
                                             TransportCase { "at97in3_4", true, 97.0, 3, 4 },
                                             TransportCase { "withoutTime", false, 0.0, 4, 4 },
                                             // The VST 2.4 module hears the tempo throughout: a
                                             // context that stops giving one keeps the last,
                                             // one that never gave one is 120 BPM.
                                             TransportCase { "tempoGoneHalfway", true, 97.0, 3, 4, 45 },
                                             TransportCase { "neverATempo", true, 120.0, 4, 4, 0 }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// State

TEST_F (Vst3Host, StateIsTheBankChunksTextWithTheChosenProgramAndComesBackWhole)
{
    ParamChanges changes;
    setBoth ({ { ParameterTable::fDelayLeft, 0.3125f }, { ParameterTable::fPingPongModeButton, 1.0f },
               { ParameterTable::fFilterResRight, 0.123456789f } }, changes);
    float silence[block] = {};
    float* channels[2] = { silence, silence };
    vst3->instance->prepareToPlay (rate, block);
    processVst3 (channels, channels, block, &changes, nullptr);

    // The component's state is the VST 2.4 module's bank chunk text, byte for byte, with
    // the chosen program's number.
    const std::string text = stateText (*vst3);
    EXPECT_EQ (text, sessionText (vst2->getChunk (false), 0));
    EXPECT_EQ (text.rfind ("<QV-DELAY_TX_BANK CurrentProgram=\"0\" Version=\"1.1.0\"", 0), 0u) << text.substr (0, 80);

    // Through JUCE's own state handling into a second instance: the same state and values.
    juce::MemoryBlock saved;
    vst3->instance->getStateInformation (saved);
    auto second = loadVst3 (rate, block);
    ASSERT_NE (second->instance, nullptr);
    second->instance->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (stateText (*second), text);
    for (int i = 0; i < ParameterTable::numParameters; ++i)
        EXPECT_EQ (second->controller->getParamNormalized ((ParamID) i), vst2->getParameter (i)) << i;
}

TEST_F (Vst3Host, BadStateIsRefusedAndChangesNothing)
{
    ParamChanges changes;
    setBoth ({ { ParameterTable::fFeedbackLeft, 0.75f } }, changes);
    float silence[block] = {};
    float* channels[2] = { silence, silence };
    processVst3 (channels, channels, block, &changes, nullptr);
    const std::string before = stateText (*vst3);

    const auto bankChunk = vst2->getChunk (false);
    const auto programChunk = vst2->getChunk (true);
    const std::string good = documentText (programChunk);
    const std::string session = sessionText (bankChunk, 0);
    const auto withProgram = [&] (const std::string& number)
    {
        std::string text = session;
        const std::string mark = "CurrentProgram=\"0\"";
        text.replace (text.find (mark), mark.size(), "CurrentProgram=\"" + number + "\"");
        return std::vector<uint8_t> (text.begin(), text.end());
    };
    auto truncatedVstW = vst2HostState (bankChunk, true, vst2->uniqueId(), 128);
    truncatedVstW.resize (truncatedVstW.size() / 2);
    auto programInBankFrame = vst2HostState (programChunk, true, vst2->uniqueId(), 128);
    auto wrongMagic = vst2HostState (programChunk, false, vst2->uniqueId(), 36);
    wrongMagic[16 + 8] = 'X';   // 'FPCh' after the 16-byte VstW header, 'CcnK' and its size

    const std::vector<std::pair<const char*, std::vector<uint8_t>>> bad {
        { "empty", {} },
        { "not XML", { 'h', 'e', 'l', 'l', 'o' } },
        { "another root", std::vector<uint8_t> (good.begin(), good.end()) },
        { "cut short", std::vector<uint8_t> (good.begin(), good.begin() + (long) good.size() / 2) },
        { "the bank document without the chosen program", std::vector<uint8_t> (bankChunk.begin() + 8, bankChunk.end()) },
        { "a bank choosing program 128", withProgram ("128") },
        { "a bank choosing program -1", withProgram ("-1") },
        { "a bank choosing no number", withProgram ("seven") },
        { "a bank choosing an empty number", withProgram ("") },
        { "VstW cut short", truncatedVstW },
        { "VstW bank frame around a program", programInBankFrame },
        { "VstW without a chunk magic", wrongMagic },
    };
    auto& anotherRoot = const_cast<std::vector<uint8_t>&> (bad[2].second);
    const std::string renamed = "<QV-DELAY_TX_OTHER" + good.substr (std::string ("<QV-DELAY_TX_PRESET").size());
    anotherRoot.assign (renamed.begin(), renamed.end());

    for (const auto& [name, bytes] : bad)
    {
        MemoryStream in (bytes);
        EXPECT_NE (vst3->component->setState (&in), kResultOk) << name;
        EXPECT_EQ (stateText (*vst3), before) << name;
        EXPECT_EQ (vst3->controller->getParamNormalized (ParameterTable::fFeedbackLeft), 0.75) << name;
    }
}

TEST_F (Vst3Host, AVst2StateFromAnOldProjectLoadsAsEffSetChunkDoes)
{
    // A project saved with the VST 2.4 module: the starter bank, program 7 chosen and
    // changed, one program renamed.
    const auto bank = qvhost::PresetFile::readFile (std::string (QV_TEST_SOURCE_DIR) + "/presets/starter-set.fxb");
    vst2->setChunk (bank.chunk(), false);
    vst2->setProgram (7);
    vst2->setParameter (ParameterTable::fFeedbackLeft, 0.6f);
    vst2->dispatch (vst::effSetProgramName, 0, 0, const_cast<char*> ("Renamed in VST2"));

    struct Case
    {
        const char* name;
        bool isBank;
    };
    for (const auto c : { Case { "bank", true }, Case { "program", false } })
    {
        // The host reopens the project: a fresh VST 2.4 module gets the chunk through
        // effSetChunk, a fresh VST3 plug-in gets it inside the VST 2 state.
        const auto chunk = vst2->getChunk (! c.isBank);
        auto reopened = openVst2();
        reopened->setChunk (chunk, ! c.isBank);

        auto fresh = loadVst3 (rate, block);
        ASSERT_NE (fresh->instance, nullptr);
        MemoryStream in (vst2HostState (chunk, c.isBank, vst2->uniqueId(), c.isBank ? vst2->numPrograms() : vst2->numParameters()));
        ASSERT_EQ (fresh->component->setState (&in), kResultOk) << c.name;

        for (int i = 0; i < ParameterTable::numParameters; ++i)
            EXPECT_EQ (fresh->controller->getParamNormalized ((ParamID) i), reopened->getParameter (i)) << c.name << " " << i;
        EXPECT_EQ (stateText (*fresh), sessionText (reopened->getChunk (false), reopened->currentProgram())) << c.name;
        for (int p = 0; p < 128; ++p)
            EXPECT_EQ (fresh->instance->getProgramName (p).toStdString(), reopened->programNameIndexed (p).value_or ("?")) << c.name << " " << p;
    }

    // The program the project had chosen: its values after the bank, as in the VST 2.4 module.
    auto fresh = loadVst3 (rate, block);
    MemoryStream in (vst2HostState (vst2->getChunk (false), true, vst2->uniqueId(), vst2->numPrograms()));
    ASSERT_EQ (fresh->component->setState (&in), kResultOk);
    fresh->instance->setCurrentProgram (7);
    EXPECT_EQ (fresh->instance->getProgramName (7), "Renamed in VST2");
    EXPECT_EQ (fresh->controller->getParamNormalized (ParameterTable::fFeedbackLeft), 0.6f);
}
}

//==============================================================================
// Presets

namespace
{
uint64_t littleEndian (const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b.at (at + (size_t) i);
    return v;
}

/** The chunk with this ID in a .vstpreset, found through its chunk list. */
std::vector<uint8_t> presetChunk (const std::vector<uint8_t>& file, const std::string& id)
{
    const size_t list = (size_t) littleEndian (file, 40, 8);
    if (std::string (file.begin() + (long) list, file.begin() + (long) list + 4) != "List")
        return {};
    const auto entries = (size_t) littleEndian (file, list + 4, 4);
    for (size_t e = 0; e < entries; ++e)
    {
        const size_t at = list + 8 + e * 20;
        if (std::string (file.begin() + (long) at, file.begin() + (long) at + 4) == id)
        {
            const auto offset = (size_t) littleEndian (file, at + 4, 8), size = (size_t) littleEndian (file, at + 12, 8);
            return std::vector<uint8_t> (file.begin() + (long) offset, file.begin() + (long) (offset + size));
        }
    }
    return {};
}
}

// Every starter preset comes as a .vstpreset in the bundle, named after its program, for the
// replacement class ID, and sets what the .fxp sets in the VST 2.4 module.
TEST_F (Vst3Host, TheStarterPresetsComeAsVstPresetFiles)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path (QV_VST3_BUNDLE) / "Contents/Resources/Presets/Quarvel/QV-Delay TX";
    std::vector<fs::path> fxps;
    for (const auto& entry : fs::directory_iterator (fs::path (QV_TEST_SOURCE_DIR) / "presets"))
        if (entry.path().extension() == ".fxp")
            fxps.push_back (entry.path());
    ASSERT_EQ (fxps.size(), 12u);

    size_t presetFiles = 0;
    for (const auto& entry : fs::directory_iterator (folder))
        presetFiles += entry.path().extension() == ".vstpreset" ? 1 : 0;
    EXPECT_EQ (presetFiles, fxps.size());

    for (const auto& fxp : fxps)
    {
        SCOPED_TRACE (fxp.filename().string());
        auto reference = openVst2();
        reference->setChunk (qvhost::PresetFile::readFile (fxp.string()).chunk(), true);
        std::string name = reference->programName();
        for (auto& c : name)
            c = c == '/' ? '-' : c;

        const auto bytes = qvhost::readWholeFile ((folder / (name + ".vstpreset")).string());
        ASSERT_GT (bytes.size(), 48u);
        EXPECT_EQ (std::string (bytes.begin(), bytes.begin() + 4), "VST3");
        EXPECT_EQ (littleEndian (bytes, 4, 4), 1u);
        EXPECT_EQ (std::string (bytes.begin() + 8, bytes.begin() + 40), "5653547154303271762D64656C617920");

        const auto component = presetChunk (bytes, "Comp");
        EXPECT_EQ (presetChunk (bytes, "Cont"), component);
        MemoryStream in (component);
        ASSERT_EQ (vst3->component->setState (&in), kResultOk);
        for (int i = 0; i < ParameterTable::numParameters; ++i)
            EXPECT_EQ (vst3->controller->getParamNormalized ((ParamID) i), reference->getParameter (i)) << i;
        EXPECT_EQ (stateText (*vst3), sessionText (reference->getChunk (false), reference->currentProgram()));
    }
}

// The time mode (fade, glide) travels in the state as the program chunk's
// timeMode attribute: a project saved with it reopens with it, and one saved
// before it existed opens in jump with the state it always had.
TEST_F (Vst3Host, TheTimeModeComesBackWithTheStateAndAnOldStateBringsJump)
{
    auto first = loadVst3 (rate, block);
    ASSERT_NE (first->instance, nullptr);
    const std::string jumpText = stateText (*first);
    ASSERT_EQ (jumpText.find ("timeMode"), std::string::npos);

    for (const char* mode : { "fade", "glide" })
    {
        std::string text = jumpText;
        text.insert (text.size() - 2, std::string (" timeMode=\"") + mode + "\"");
        MemoryStream in (text);
        ASSERT_EQ (first->component->setState (&in), kResultOk) << mode;
        const std::string saved = stateText (*first);
        EXPECT_EQ (saved, text) << mode;

        auto reopened = loadVst3 (rate, block);
        MemoryStream again (saved);
        ASSERT_EQ (reopened->component->setState (&again), kResultOk) << mode;
        EXPECT_EQ (stateText (*reopened), saved) << mode;

        MemoryStream old (jumpText);
        ASSERT_EQ (reopened->component->setState (&old), kResultOk) << mode;
        EXPECT_EQ (stateText (*reopened), jumpText) << mode;
    }
}
