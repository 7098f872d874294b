// What a VST3 session keeps and what a host can do to it: the whole bank with the chosen
// program, values the host set before any block, programs chosen from two threads at once,
// streams whose counts lie, values that are no values, and a program chosen in a block
// heard of on the host's own thread.
#include "tests/vst3/Vst3TestSupport.h"
#include "host/PluginInstance.h"
#include "host/PresetFile.h"
#include "processor/ParameterTable.h"
#include "vst3/Vst3Identity.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

using namespace v3test;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr ParamID programId = Vst3Identity::programParameterId;
constexpr int numParameters = ParameterTable::numParameters;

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

std::unique_ptr<LoadedVst3> openVst3()
{
    auto loaded = loadVst3 (rate, block);
    EXPECT_NE (loaded->instance, nullptr) << loaded->error;
    return loaded;
}

std::string stateOf (LoadedVst3& v)
{
    MemoryStream out;
    EXPECT_EQ (v.component->getState (&out), kResultOk);
    return out.text();
}

tresult loadInto (LoadedVst3& v, const std::string& text)
{
    MemoryStream in (text);
    return v.component->setState (&in);
}

double programValue (int program)
{
    return (double) program / 127.0;
}

std::string programName (LoadedVst3& v, int program)
{
    String128 name {};
    EXPECT_EQ (v.units->getProgramName (Vst3Identity::programListId, program, name), kResultOk);
    return juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) name)).toStdString();
}

/** Every program's values as the controller shows them once it is chosen, and the names. */
struct Bank
{
    std::vector<std::array<double, numParameters>> values;
    std::vector<std::string> names;
};

Bank bankOf (LoadedVst3& v)
{
    Bank bank;
    const double chosen = v.controller->getParamNormalized (programId);
    for (int p = 0; p < 128; ++p)
    {
        EXPECT_EQ (v.controller->setParamNormalized (programId, programValue (p)), kResultOk);
        std::array<double, numParameters> values {};
        for (int i = 0; i < numParameters; ++i)
            values[(size_t) i] = v.controller->getParamNormalized ((ParamID) i);
        bank.values.push_back (values);
        bank.names.push_back (programName (v, p));
    }
    v.controller->setParamNormalized (programId, chosen);
    return bank;
}

/** A bank whose programs all differ, as a VST 2 state from the module: every program gets
    its own values and a name of its own. */
std::vector<uint8_t> distinctBankState()
{
    auto vst2 = openVst2();
    for (int p = 0; p < 128; ++p)
    {
        vst2->setProgram (p);
        for (int i = 0; i < numParameters; ++i)
            vst2->setParameter (i, (float) ((p * 37 + i * 11) % 101) / 100.0f);
        const std::string name = "Program " + std::to_string (p) + " renamed";
        vst2->dispatch (vst::effSetProgramName, 0, 0, const_cast<char*> (name.c_str()));
    }
    vst2->setProgram (0);
    return vst2HostState (vst2->getChunk (false), true, vst2->uniqueId(), vst2->numPrograms());
}

//==============================================================================
// The whole bank

TEST (Vst3Session, EditedAndRenamedProgramsAndTheChosenOneComeBackWhole)
{
    auto original = openVst3();
    ASSERT_NE (original->instance, nullptr);

    // An older project's bank with renamed programs, then programs 3, 9 and 127 edited
    // through the controller and blocks, as a host does, and program 9 chosen.
    MemoryStream bank (distinctBankState());
    ASSERT_EQ (original->component->setState (&bank), kResultOk);
    for (const int p : { 3, 127, 9 })
    {
        ASSERT_EQ (original->controller->setParamNormalized (programId, programValue (p)), kResultOk);
        ParamChanges changes;
        changes.add (programId, 0, programValue (p));
        for (const int i : { ParameterTable::fDelayLeft, ParameterTable::fFeedbackRight, ParameterTable::fOnButton })
        {
            const double v = i == ParameterTable::fOnButton ? 0.0 : 0.015625 * (p % 50 + 1);
            original->controller->setParamNormalized ((ParamID) i, v);
            changes.add ((ParamID) i, 17, v);
        }
        ASSERT_EQ (processSilence (*original->processor, block, &changes), kResultOk);
    }
    const Bank before = bankOf (*original);
    const std::string saved = stateOf (*original);
    EXPECT_EQ (saved.find ('\0'), std::string::npos);

    // Through the component's state straight, and through JUCE's own state handling.
    auto straight = openVst3();
    ASSERT_EQ (loadInto (*straight, saved), kResultOk);
    juce::MemoryBlock juceState;
    original->instance->getStateInformation (juceState);
    auto throughJuce = openVst3();
    throughJuce->instance->setStateInformation (juceState.getData(), (int) juceState.getSize());

    for (auto* reopened : { straight.get(), throughJuce.get() })
    {
        SCOPED_TRACE (reopened == straight.get() ? "straight" : "through JUCE");
        EXPECT_EQ (reopened->controller->getParamNormalized (programId), programValue (9));
        if (reopened == throughJuce.get())
            EXPECT_EQ (reopened->instance->getCurrentProgram(), 9);
        for (int i = 0; i < numParameters; ++i)
            EXPECT_EQ (reopened->controller->getParamNormalized ((ParamID) i), before.values[9][(size_t) i]) << i;
        EXPECT_EQ (stateOf (*reopened), saved);

        const Bank after = bankOf (*reopened);
        EXPECT_EQ (after.names, before.names);
        for (int p = 0; p < 128; ++p)
            EXPECT_EQ (after.values[(size_t) p], before.values[(size_t) p]) << "program " << p;
    }
    EXPECT_EQ (before.names[9], "Program 9 renamed");
}

TEST (Vst3Session, AProgramOnlyStateFromAnEarlierVersionStillLoadsIntoTheChosenProgram)
{
    // What earlier versions saved: the program document alone. It goes into the chosen
    // program, as before; the other programs stay.
    auto vst2 = openVst2();
    vst2->setParameter (ParameterTable::fFeedbackLeft, 0.8125f);
    vst2->dispatch (vst::effSetProgramName, 0, 0, const_cast<char*> ("Old session"));
    const std::string programText = documentText (vst2->getChunk (true));

    auto v = openVst3();
    MemoryStream bank (distinctBankState());
    ASSERT_EQ (v->component->setState (&bank), kResultOk);
    ASSERT_EQ (v->controller->setParamNormalized (programId, programValue (4)), kResultOk);
    const Bank before = bankOf (*v);

    ASSERT_EQ (loadInto (*v, programText), kResultOk);
    EXPECT_EQ (v->controller->getParamNormalized (programId), programValue (4));
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (v->controller->getParamNormalized ((ParamID) i), (double) vst2->getParameter (i)) << i;
    const Bank after = bankOf (*v);
    for (int p = 0; p < 128; ++p)
        if (p != 4)
            EXPECT_EQ (after.values[(size_t) p], before.values[(size_t) p]) << p;
    EXPECT_EQ (after.names[4], "Old session");
}

//==============================================================================
// Values the host set through the controller

TEST (Vst3Session, ValuesTheHostSetAreInTheNextSavedState)
{
    enum class Between { nothing, aBlockWithoutThem, aBlockCarryingThem };
    for (const auto between : { Between::nothing, Between::aBlockWithoutThem, Between::aBlockCarryingThem })
    {
        SCOPED_TRACE ((int) between);
        auto v = openVst3();
        v->instance->prepareToPlay (rate, block);
        std::array<double, numParameters> set {};
        ParamChanges changes;
        for (int i = 0; i < numParameters; ++i)
        {
            set[(size_t) i] = (double) (float) (((i * 7 + 3) % 32) / 32.0 + 0.0078125);
            ASSERT_EQ (v->controller->setParamNormalized ((ParamID) i, set[(size_t) i]), kResultOk);
            changes.add ((ParamID) i, (i * 5) % block, set[(size_t) i]);
        }
        if (between == Between::aBlockWithoutThem)
            ASSERT_EQ (processSilence (*v->processor, block, nullptr), kResultOk);
        else if (between == Between::aBlockCarryingThem)
            ASSERT_EQ (processSilence (*v->processor, block, &changes), kResultOk);
        const std::string saved = stateOf (*v);

        // A fresh instance restored from it: the processor (its own state) and what the
        // host is shown agree with what was set.
        auto reopened = openVst3();
        ASSERT_EQ (loadInto (*reopened, saved), kResultOk);
        for (int i = 0; i < numParameters; ++i)
            EXPECT_EQ (reopened->controller->getParamNormalized ((ParamID) i), set[(size_t) i]) << i;
        EXPECT_EQ (stateOf (*reopened), saved);
        v->instance->releaseResources();
    }
}

TEST (Vst3Session, ARestoreReplacesValuesTheHostSetBeforeIt)
{
    auto v = openVst3();
    const std::string defaults = stateOf (*v);
    ASSERT_EQ (v->controller->setParamNormalized (ParameterTable::fFeedbackLeft, 0.875), kResultOk);
    ASSERT_EQ (loadInto (*v, defaults), kResultOk);
    EXPECT_EQ (v->controller->getParamNormalized (ParameterTable::fFeedbackLeft), ParameterTable::defaults[ParameterTable::fFeedbackLeft]);
    EXPECT_EQ (stateOf (*v), defaults);
}

//==============================================================================
// Values that are no values

TEST (Vst3Session, ValuesOutsideTheRangeAreHeldToItAndNonFiniteOnesChangeNothing)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double given;
        bool taken;
        double kept;
    };
    const Case cases[] { { nan, false, 0 }, { inf, false, 0 }, { -inf, false, 0 }, { -1.0, true, 0.0 },
                         { 2.0, true, 1.0 }, { 1e30, true, 1.0 }, { 0.375, true, 0.375 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.given);

        // Through the controller, the program parameter too.
        auto v = openVst3();
        const ParamID id = ParameterTable::fFeedbackLeft;
        ASSERT_EQ (v->controller->setParamNormalized (programId, programValue (5)), kResultOk);
        ASSERT_EQ (v->controller->setParamNormalized (id, 0.5), kResultOk);
        EXPECT_EQ (v->controller->setParamNormalized (id, c.given), c.taken ? kResultOk : kResultFalse);
        EXPECT_EQ (v->controller->getParamNormalized (id), c.taken ? c.kept : 0.5);
        EXPECT_EQ (v->controller->setParamNormalized (programId, c.given), c.taken ? kResultOk : kResultFalse);
        EXPECT_EQ (v->controller->getParamNormalized (programId), programValue (c.taken ? (int) std::lround (c.kept * 127) : 5));
        String128 text {};
        EXPECT_EQ (v->controller->getParamStringByValue (id, c.given, text), c.taken ? kResultOk : kResultFalse);

        // Through a block's changes.
        auto w = openVst3();
        ParamChanges first, second;
        first.add (id, 0, 0.5);
        second.add (id, 3, c.given);
        second.add (ParameterTable::fMixLeft, 0, c.given);
        ASSERT_EQ (processSilence (*w->processor, block, &first), kResultOk);
        ASSERT_EQ (processSilence (*w->processor, block, &second), kResultOk);
        EXPECT_EQ (w->controller->getParamNormalized (id), c.taken ? c.kept : 0.5);
        const double mixDefault = ParameterTable::defaults[ParameterTable::fMixLeft];
        EXPECT_EQ (w->controller->getParamNormalized (ParameterTable::fMixLeft), c.taken ? c.kept : mixDefault);

        // The saved state holds what was kept, and nothing that is no number.
        const std::string saved = stateOf (*w);
        EXPECT_EQ (saved.find ("nan\""), std::string::npos);
        EXPECT_EQ (saved.find ("inf\""), std::string::npos);
        auto reopened = openVst3();
        ASSERT_EQ (loadInto (*reopened, saved), kResultOk);
        EXPECT_EQ (reopened->controller->getParamNormalized (id), c.taken ? c.kept : 0.5);
    }
}

TEST (Vst3Session, AStatesValuesAreHeldToTheRangeAndThoseThatAreNoNumberLeftAlone)
{
    // A program document (as earlier versions saved) and a session's bank, each with the
    // left feedback written as given; the instance has 0.5 there before the load.
    const auto vst2 = openVst2();
    vst2->setParameter (ParameterTable::fFeedbackLeft, 0.5f);
    const std::string program = documentText (vst2->getChunk (true));
    const std::string bank = sessionText (vst2->getChunk (false), 0);
    struct Case
    {
        const char* written;
        double loaded;
    };
    for (const auto& c : { Case { "nan", 0.5 }, Case { "inf", 0.5 }, Case { "-inf", 0.5 }, Case { "1e400", 0.5 },
                           Case { "-1", 0.0 }, Case { "2", 1.0 }, Case { "1e30", 1.0 }, Case { "0x10", 1.0 },
                           Case { "0.25", 0.25 } })
    {
        for (const auto* document : { &program, &bank })
        {
            SCOPED_TRACE (std::string (c.written) + (document == &program ? " in a program" : " in a bank"));
            std::string text = *document;
            const std::string attribute = document == &program ? "fFeedbackLeft=\"" : "fFeedbackLeft0=\"";
            const size_t at = text.find (attribute) + attribute.size();
            text.replace (at, text.find ('"', at) - at, c.written);

            auto v = openVst3();
            ASSERT_EQ (v->controller->setParamNormalized (ParameterTable::fFeedbackLeft, 0.5), kResultOk);
            ASSERT_EQ (processSilence (*v->processor, 16, nullptr), kResultOk);
            ParamChanges carried;
            carried.add (ParameterTable::fFeedbackLeft, 0, 0.5);
            ASSERT_EQ (processSilence (*v->processor, 16, &carried), kResultOk);
            ASSERT_EQ (loadInto (*v, text), kResultOk);
            EXPECT_EQ (v->controller->getParamNormalized (ParameterTable::fFeedbackLeft), c.loaded);
            const std::string saved = stateOf (*v);
            EXPECT_EQ (saved.find ("nan\""), std::string::npos);
            EXPECT_EQ (saved.find ("inf\""), std::string::npos);
        }
    }
}

TEST (Vst3Session, AnAbsurdContentScaleIsRefused)
{
    auto v = openVst3();
    IPlugView* view = v->controller->createView (ViewType::kEditor);
    ASSERT_NE (view, nullptr);
    IPlugViewContentScaleSupport* scale = nullptr;
    ASSERT_EQ (view->queryInterface (IPlugViewContentScaleSupport_iid, (void**) &scale), kResultOk);
    for (const float factor : { 7.0f, 100.0f, 0.1f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        EXPECT_EQ (scale->setContentScaleFactor (factor), kResultFalse) << factor;
    for (const float factor : { 1.0f, 1.25f, 2.0f })
        EXPECT_EQ (scale->setContentScaleFactor (factor), kResultOk) << factor;
    scale->release();
    view->release();
}

//==============================================================================
// Streams whose counts cannot be believed

struct LyingStream final : Unowned<IBStream>
{
    const int8* ownIid() const override { return IBStream_iid; }

    enum class Lie { readsMoreThanAsked, readFailsWithBytes, readsANegativeCount, writesMoreThanGiven, writeFails, writesNothing };
    Lie lie;
    std::vector<uint8_t> content;
    size_t position = 0;
    int calls = 0;

    LyingStream (Lie l, const std::string& text) : lie (l), content (text.begin(), text.end()) {}

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        ++calls;
        const size_t n = std::min ((size_t) std::max (0, numBytes), content.size() - position);
        std::memcpy (buffer, content.data() + position, n);
        position += n;
        *numBytesRead = (int32) n;
        if (calls > 3)
        {
            *numBytesRead = 0;
            return kResultFalse;
        }
        switch (lie)
        {
            case Lie::readsMoreThanAsked:  *numBytesRead = n > 0 ? numBytes + 100000 : 0; return kResultOk;
            case Lie::readFailsWithBytes:  return kResultFalse;
            case Lie::readsANegativeCount: *numBytesRead = n > 0 ? -5 : 0; return kResultOk;
            default:                       return kResultOk;
        }
    }
    tresult PLUGIN_API write (void*, int32 numBytes, int32* numBytesWritten) override
    {
        // Nothing is copied: a plug-in that believed the count would hand over memory
        // beyond its data next.
        ++calls;
        *numBytesWritten = 0;
        if (calls > 3)
            return kResultFalse;
        switch (lie)
        {
            case Lie::writesMoreThanGiven: *numBytesWritten = numBytes + (1 << 20); return kResultOk;
            case Lie::writeFails:          *numBytesWritten = numBytes; return kResultFalse;
            case Lie::writesNothing:       return kResultOk;
            default:                       *numBytesWritten = numBytes; return kResultOk;
        }
    }
    tresult PLUGIN_API seek (int64, int32, int64*) override { return kResultFalse; }
    tresult PLUGIN_API tell (int64* pos) override { *pos = (int64) position; return kResultOk; }
};

TEST (Vst3Session, AStreamWhoseCountsLieIsRefusedAndChangesNothing)
{
    auto source = openVst3();
    source->controller->setParamNormalized (ParameterTable::fFeedbackLeft, 0.25);
    const std::string other = stateOf (*source);

    using Lie = LyingStream::Lie;
    for (const auto lie : { Lie::readsMoreThanAsked, Lie::readFailsWithBytes, Lie::readsANegativeCount })
    {
        SCOPED_TRACE ((int) lie);
        auto v = openVst3();
        const std::string before = stateOf (*v);
        LyingStream in (lie, other);
        EXPECT_NE (v->component->setState (&in), kResultOk);
        EXPECT_EQ (stateOf (*v), before);
        EXPECT_EQ (v->controller->getParamNormalized (ParameterTable::fFeedbackLeft), ParameterTable::defaults[ParameterTable::fFeedbackLeft]);
    }

    for (const auto lie : { Lie::writesMoreThanGiven, Lie::writeFails, Lie::writesNothing })
    {
        SCOPED_TRACE ((int) lie);
        LyingStream out (lie, {});
        EXPECT_NE (source->component->getState (&out), kResultOk);
        EXPECT_EQ (out.calls, 1);
    }
}

//==============================================================================
// Programs chosen on two threads

TEST (Vst3Session, ProgramsChosenOnTwoThreadsAtOnceKeepEveryProgramWhole)
{
    auto v = openVst3();
    v->instance->prepareToPlay (rate, block);
    MemoryStream bank (distinctBankState());
    ASSERT_EQ (v->component->setState (&bank), kResultOk);
    const Bank before = bankOf (*v);

    // The host's thread chooses programs 0 to 5 through the controller while blocks carry
    // choices of programs 6 to 11, for a while.
    std::atomic<bool> stop { false };
    std::thread hostThread ([&]
    {
        for (int n = 0; ! stop.load(); ++n)
            v->controller->setParamNormalized (programId, programValue (n % 6));
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (1500);
    for (int n = 0; std::chrono::steady_clock::now() < until; ++n)
    {
        ParamChanges changes;
        changes.add (programId, 0, programValue (6 + n % 6));
        changes.add (programId, 64, programValue (6 + (n + 3) % 6));
        ASSERT_EQ (processSilence (*v->processor, 128, &changes), kResultOk);
    }
    stop = true;
    hostThread.join();
    v->instance->releaseResources();

    // Every program still holds its own values, and the chosen one's values are current.
    ASSERT_EQ (v->controller->setParamNormalized (programId, programValue (20)), kResultOk);
    const std::string saved = stateOf (*v);
    auto reopened = openVst3();
    ASSERT_EQ (loadInto (*reopened, saved), kResultOk);
    const Bank after = bankOf (*reopened);
    int crossed = 0;
    for (int p = 0; p < 128; ++p)
        for (int i = 0; i < numParameters; ++i)
            crossed += after.values[(size_t) p][(size_t) i] != before.values[(size_t) p][(size_t) i] ? 1 : 0;
    EXPECT_EQ (crossed, 0);
}

TEST (Vst3Session, AValueChangedInABlockWhileTheHostChoosesProgramsStaysWithItsProgram)
{
    auto v = openVst3();
    v->instance->prepareToPlay (rate, block);
    MemoryStream bank (distinctBankState());
    ASSERT_EQ (v->component->setState (&bank), kResultOk);
    const Bank before = bankOf (*v);

    // Blocks set one parameter to 1 again and again while the host's thread chooses
    // programs 0 to 5: only that parameter of those programs may change.
    constexpr ParamID moved = ParameterTable::fFilterFreqRight;
    std::atomic<bool> stop { false };
    std::thread hostThread ([&]
    {
        for (int n = 0; ! stop.load(); ++n)
            v->controller->setParamNormalized (programId, programValue (n % 6));
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (1000);
    while (std::chrono::steady_clock::now() < until)
    {
        ParamChanges changes;
        changes.add (moved, 0, 1.0);
        ASSERT_EQ (processSilence (*v->processor, 64, &changes), kResultOk);
    }
    stop = true;
    hostThread.join();
    v->instance->releaseResources();

    const Bank after = bankOf (*v);
    for (int p = 0; p < 128; ++p)
        for (int i = 0; i < numParameters; ++i)
            if (! (p < 6 && i == (int) moved && after.values[(size_t) p][(size_t) i] == 1.0))
                EXPECT_EQ (after.values[(size_t) p][(size_t) i], before.values[(size_t) p][(size_t) i]) << p << " " << i;
}

//==============================================================================
// A program chosen in a block, heard of on the host's thread

/** A host's component handler with a run loop whose timers the test runs on its own thread. */
struct LoopingHandler final : IComponentHandler, Linux::IRunLoop
{
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (std::memcmp (iid, FUnknown_iid, sizeof (TUID)) == 0 || std::memcmp (iid, IComponentHandler_iid, sizeof (TUID)) == 0)
            *obj = static_cast<IComponentHandler*> (this);
        else if (std::memcmp (iid, Linux::IRunLoop_iid, sizeof (TUID)) == 0)
            *obj = static_cast<Linux::IRunLoop*> (this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API beginEdit (ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (ParamID, ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        restarts.push_back (flags);
        restartThreads.push_back (std::this_thread::get_id());
        if (onRestart)
            onRestart (flags);
        return kResultOk;
    }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler*, Linux::FileDescriptor) override { return kResultFalse; }
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler*) override { return kResultFalse; }
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval) override
    {
        timers.push_back (handler);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        const auto before = timers.size();
        timers.erase (std::remove (timers.begin(), timers.end(), handler), timers.end());
        return timers.size() < before ? kResultOk : kInvalidArgument;
    }

    void runTimers()
    {
        for (auto* t : std::vector<Linux::ITimerHandler*> (timers))
            t->onTimer();
    }

    std::vector<Linux::ITimerHandler*> timers;
    std::vector<int32> restarts;
    std::vector<std::thread::id> restartThreads;
    std::function<void (int32)> onRestart;
};
using RestartProbe = LoopingHandler;

/** The starter bank in the VST 2.4 module with `program` chosen there (the values a test
    expects), and the same bank, as a host keeps a VST 2 state, loaded into a VST3 instance. */
std::pair<std::unique_ptr<qvhost::PluginInstance>, std::unique_ptr<LoadedVst3>> starterBankWithProgram (int program)
{
    const auto starter = qvhost::PresetFile::readFile (std::string (QV_TEST_SOURCE_DIR) + "/presets/starter-set.fxb");
    auto reference = openVst2();
    reference->setChunk (starter.chunk(), false);
    reference->setProgram (program);

    auto v = openVst3();
    MemoryStream bank (vst2HostState (starter.chunk(), true, reference->uniqueId(), 128));
    EXPECT_EQ (v->component->setState (&bank), kResultOk);
    return { std::move (reference), std::move (v) };
}

TEST (Vst3Session, AProgramChosenInABlockIsAnnouncedOnTheHostsThreadWithoutAnEditor)
{
    auto [reference, v] = starterBankWithProgram (2);
    ASSERT_NE (v->instance, nullptr);

    LoopingHandler host;
    ASSERT_EQ (v->controller->setComponentHandler (&host), kResultOk);
    ASSERT_EQ (host.timers.size(), 1u);

    // The state's values are announced once, from the timer (never from inside setState,
    // where hosts such as Ardour hold a lock of their own).
    host.runTimers();
    EXPECT_EQ (host.restarts, (std::vector<int32> { kParamValuesChanged }));
    host.runTimers();
    EXPECT_EQ (host.restarts.size(), 1u);
    host.restarts.clear();
    host.restartThreads.clear();

    // The host's automation chooses program 2 in a block; no editor is open.
    ParamChanges changes;
    changes.add (programId, 10, programValue (2));
    ASSERT_EQ (processSilence (*v->processor, block, &changes), kResultOk);

    host.runTimers();
    ASSERT_EQ (host.restarts.size(), 1u);
    EXPECT_EQ (host.restarts[0] & kParamValuesChanged, kParamValuesChanged);
    EXPECT_EQ (host.restartThreads[0], std::this_thread::get_id());
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (v->controller->getParamNormalized ((ParamID) i), (double) reference->getParameter (i)) << i;
    EXPECT_EQ (v->controller->getParamNormalized (programId), programValue (2));

    // Told once.
    host.runTimers();
    EXPECT_EQ (host.restarts.size(), 1u);

    // The handler's run loop is left with the handler.
    ASSERT_EQ (v->controller->setComponentHandler (nullptr), kResultOk);
    EXPECT_TRUE (host.timers.empty());
}

TEST (Vst3Session, AProgramChosenInABlockTakesItsPlaceInTheBlockAndTheHostHearsItsValuesThere)
{
    auto [reference, v] = starterBankWithProgram (2);
    ASSERT_NE (v->instance, nullptr);
    v->instance->prepareToPlay (rate, block);

    // Automation chooses program 2 at frame 10 and then moves the left feedback at frame 20:
    // the feedback lands on program 2, where the host put it.
    constexpr ParamID moved = ParameterTable::fFeedbackLeft;
    ParamChanges changes, reported;
    changes.add (programId, 10, programValue (2));
    changes.add (moved, 20, 0.77);
    ASSERT_EQ (processSilence (*v->processor, block, &changes, &reported), kResultOk);

    // The block tells the host every value of program 2 at frame 10.
    std::array<double, numParameters> told {};
    std::array<int, numParameters> points {};
    for (auto& queue : reported.queues)
    {
        ASSERT_LT (queue->id, (ParamID) numParameters);
        for (const auto& [offset, value] : queue->points)
        {
            EXPECT_EQ (offset, 10);
            told[queue->id] = value;
            ++points[queue->id];
        }
    }
    for (int i = 0; i < numParameters; ++i)
    {
        EXPECT_EQ (points[(size_t) i], 1) << i;
        EXPECT_EQ (told[(size_t) i], (double) reference->getParameter (i)) << i;
    }

    // What the controller shows and what a saved session holds agree: program 2 with the
    // feedback the automation set after choosing it.
    v->instance->releaseResources();
    EXPECT_EQ (v->controller->getParamNormalized (programId), programValue (2));
    EXPECT_EQ (v->controller->getParamNormalized (moved), 0.77);
    auto reopened = openVst3();
    ASSERT_EQ (loadInto (*reopened, stateOf (*v)), kResultOk);
    EXPECT_EQ (reopened->controller->getParamNormalized (programId), programValue (2));
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (reopened->controller->getParamNormalized ((ParamID) i),
                   i == (int) moved ? (double) 0.77f : (double) reference->getParameter (i)) << i;
}

/** Ardour 7's way with a VST3 plug-in: a lock of its own held around loading a program-list
    preset (the program parameter set through the controller) and a saved state, and taken
    again by its restartComponent, which re-reads every value and queues each one that
    changed for the next block. Values the user sets go into the next block's queue; the
    controller hears of them when the host reads them back (as it does writing the session). */
struct ArdourLikeHost final
{
    explicit ArdourLikeHost (LoadedVst3& plugin) : v (plugin)
    {
        handler.onRestart = [this] (int32 flags)
        {
            // Ardour 7.3: a non-recursive lock; taken again while held it never returns.
            if (! lock.try_lock())
            {
                ++deadlocks;
                return;
            }
            if ((flags & kParamValuesChanged) != 0)
                rereadValues();
            lock.unlock();
        };
        for (int i = 0; i < numParameters; ++i)
            shadow[(size_t) i] = v.controller->getParamNormalized ((ParamID) i);
    }

    void rereadValues()
    {
        for (int i = 0; i < numParameters; ++i)
        {
            const double now = v.controller->getParamNormalized ((ParamID) i);
            if (now != shadow[(size_t) i])
            {
                shadow[(size_t) i] = now;
                queue.add ((ParamID) i, 0, now);
            }
        }
    }

    void chooseProgram (int program)
    {
        const std::lock_guard<std::mutex> held (lock);
        queue.add (programId, 0, programValue (program));
        v.controller->setParamNormalized (programId, programValue (program));
    }

    void setValue (int index, double value)
    {
        queue.add ((ParamID) index, 0, value);
        shadow[(size_t) index] = value;
        readBack[(size_t) index] = true;
    }

    /** The session's values (each read back to the controller first) and the state. */
    std::string save (std::array<double, numParameters>& ports)
    {
        for (int i = 0; i < numParameters; ++i)
        {
            if (readBack[(size_t) i])
                v.controller->setParamNormalized ((ParamID) i, shadow[(size_t) i]);
            readBack[(size_t) i] = false;
            ports[(size_t) i] = shadow[(size_t) i];
        }
        return stateOf (v);
    }

    /** Reopening: the session's values first, then the state, then the values re-read. */
    void reopen (const std::array<double, numParameters>& ports, const std::string& state)
    {
        for (int i = 0; i < numParameters; ++i)
            setValue (i, ports[(size_t) i]);
        const std::lock_guard<std::mutex> held (lock);
        MemoryStream in (state);
        ASSERT_EQ (v.component->setState (&in), kResultOk);
        MemoryStream again (state);
        v.controller->setComponentState (&again);
        rereadValues();
    }

    void runBlock()
    {
        ASSERT_EQ (processSilence (*v.processor, block, &queue), kResultOk);
        queue.queues.clear();
    }

    LoadedVst3& v;
    RestartProbe handler;
    std::mutex lock;
    int deadlocks = 0;
    ParamChanges queue;
    std::array<double, numParameters> shadow {};
    std::array<bool, numParameters> readBack {};
};

TEST (Vst3Session, ArdourChoosesAProgramSetsEveryValueSavesAndReopensWithEveryValue)
{
    std::array<double, numParameters> ports {};
    std::array<double, numParameters> set {};
    std::string state;

    {
        auto v = openVst3();
        ArdourLikeHost host (*v);
        ASSERT_EQ (v->controller->setComponentHandler (&host.handler), kResultOk);

        // A program-list preset, chosen under the host's lock: the host is not called back
        // from inside, and what the controller shows is that program's at once.
        for (const int program : { 3, 12, 7 })
        {
            host.chooseProgram (program);
            EXPECT_EQ (host.deadlocks, 0) << program;
            host.runBlock();
            host.handler.runTimers();
            EXPECT_EQ (host.deadlocks, 0) << program;
        }
        EXPECT_EQ (v->controller->getParamNormalized (programId), programValue (7));

        // Every value set and the session saved at once, no block in between.
        for (int i = 0; i < numParameters; ++i)
        {
            set[(size_t) i] = ((i * 7 + 3) % 32) / 32.0 + 1.0 / 128;
            host.setValue (i, set[(size_t) i]);
        }
        state = host.save (ports);
        EXPECT_EQ (host.deadlocks, 0);
        for (int i = 0; i < numParameters; ++i)
            EXPECT_EQ (ports[(size_t) i], set[(size_t) i]) << i;

        // Whatever the host's timer and next block bring later changes none of it.
        host.handler.runTimers();
        host.runBlock();
        for (int i = 0; i < numParameters; ++i)
            EXPECT_EQ (v->controller->getParamNormalized ((ParamID) i), set[(size_t) i]) << i;
        ASSERT_EQ (v->controller->setComponentHandler (nullptr), kResultOk);
    }

    auto reopened = openVst3();
    ArdourLikeHost host (*reopened);
    ASSERT_EQ (reopened->controller->setComponentHandler (&host.handler), kResultOk);
    host.reopen (ports, state);
    host.runBlock();
    host.handler.runTimers();
    host.runBlock();
    EXPECT_EQ (host.deadlocks, 0);
    EXPECT_EQ (reopened->controller->getParamNormalized (programId), programValue (7));
    for (int i = 0; i < numParameters; ++i)
    {
        EXPECT_EQ (reopened->controller->getParamNormalized ((ParamID) i), set[(size_t) i]) << i;
        EXPECT_EQ (host.shadow[(size_t) i], set[(size_t) i]) << i;
    }
    ASSERT_EQ (reopened->controller->setComponentHandler (nullptr), kResultOk);
}
}
