#include "vst3/Vst3Plugin.h"
#include "vst3/Vst3Identity.h"
#include "vst3/Vst3State.h"
#include "processor/SessionDocument.h"
#include "core/MessageThread.h"
#include "editor/DemoEditorComponent.h"
#include "processor/DemoJuceFilter.h"
#include "processor/HostParameters.h"
#include "processor/ProgramChoice.h"
#include "core/TailFrames.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
    constexpr int32 numPrograms = ParameterTable::numPrograms;
    using ProgramChoice::lastProgram;
    using ProgramChoice::programAt;
    using ProgramChoice::fractionOf;

    /** A value from the host as this door keeps it: false for one that is
        not finite (it changes nothing), otherwise held to 0 ... 1. */
    bool takeNormalized (ParamValue v, ParamValue& taken) noexcept
    {
        if (! std::isfinite (v))
            return false;

        taken = std::clamp (v, 0.0, 1.0);
        return true;
    }

    bool isValueParameter (ParamID id) noexcept
    {
        return id < (ParamID) HostParameters::count;
    }

    /** A value parameter's value from the host as this door keeps it: as
        takeNormalized, and a choice's value at its nearest entry. */
    bool takeShown (ParamID id, ParamValue v, ParamValue& taken) noexcept
    {
        if (! takeNormalized (v, taken))
            return false;

        float plain = 0.0f;

        if (HostParameters::row ((int) id).kind == ParameterTable::Kind::choice
            && ValuePolicy::sanitiseShown ((int) id, HostParameters::toPlain ((int) id, taken), plain))
            taken = HostParameters::toNormalized ((int) id, plain);

        return true;
    }

    /** The list's order: the 36, the program change, then the parameters
        added after them (so every earlier index stays). */
    constexpr int32 programParameterIndex = ParameterTable::numParameters;

    int hostIndexAt (int32 paramIndex) noexcept
    {
        return paramIndex < programParameterIndex ? (int) paramIndex : (int) paramIndex - 1;
    }

}

//==============================================================================
#if ! defined(_WIN32)
class Vst3Plugin::HostTimer final : public Linux::ITimerHandler
{
public:
    explicit HostTimer (Vst3Plugin& owner) : plugin (owner) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (obj == nullptr)
            return kInvalidArgument;

        if (vst3::isIid (iid, FUnknown_iid) || vst3::isIid (iid, Linux::ITimerHandler_iid))
        {
            *obj = static_cast<Linux::ITimerHandler*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    // Owned by the plug-in, which unregisters it before it goes.
    uint32 PLUGIN_API addRef() override  { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    void PLUGIN_API onTimer() override { plugin.deliverHostCalls(); }

private:
    Vst3Plugin& plugin;
};
#endif

void Vst3Plugin::watchHostLoop (FUnknown* offerer, bool isHandler)
{
#if ! defined(_WIN32)
    constexpr Linux::TimerInterval intervalMs = 50;

    if (offerer == nullptr || hostRunLoop != nullptr)
        return;

    void* loop = nullptr;

    if (offerer->queryInterface (Linux::IRunLoop_iid, &loop) != kResultOk || loop == nullptr)
        return;

    hostRunLoop = static_cast<Linux::IRunLoop*> (loop);

    if (hostTimer == nullptr)
        hostTimer = std::make_unique<HostTimer> (*this);

    if (hostRunLoop->registerTimer (hostTimer.get(), intervalMs) != kResultOk)
    {
        hostRunLoop->release();
        hostRunLoop = nullptr;
    }

    hostRunLoopIsHandlers = isHandler;
#else
    juce::ignoreUnused (offerer, isHandler);
#endif
}

void Vst3Plugin::stopWatchingHostLoop()
{
#if ! defined(_WIN32)
    if (hostRunLoop == nullptr)
        return;

    hostRunLoop->unregisterTimer (hostTimer.get());
    hostRunLoop->release();
    hostRunLoop = nullptr;
#endif
}

Vst3Plugin::Vst3Plugin()
{
    processor = std::make_unique<DemoJuceFilter> (&DemoEditorComponent::create);
    // The host is told every value lies in 0 ... 1: states hold to that too.
    processor->setValueRange (ValuePolicy::Range::declared);
    processor->numInputChannels = 2;
    processor->numOutputChannels = 2;
    processor->attachHost (this);
    driver = std::make_unique<BlockDriver> (*processor);
    processor->reserveForSampleRate (sampleRate);

    announcedSelections = processor->getProgramSelectionCount();
    followProcessorValues();
    waitingCalls.reserve (256);
    deliveringCalls.reserve (256);
}

Vst3Plugin::~Vst3Plugin()
{
    processor->attachHost (nullptr);
    driver.reset();
    processor.reset();
}

FUnknown* Vst3Plugin::create()
{
    // Counted as an instance from here on; the last release ends it.
    MessageThread::acquire();

    try
    {
        Vst3Plugin* plugin = nullptr;

        // Made on the message thread, as it is deleted there: the
        // processor's timer belongs to that thread.
        MessageThread::callSync ([&plugin]
        {
            try
            {
                plugin = new Vst3Plugin();
            }
            catch (...)
            {
                plugin = nullptr;
            }
        });

        if (plugin == nullptr)
            MessageThread::release();

        return plugin != nullptr ? static_cast<IComponent*> (plugin) : nullptr;
    }
    catch (...)
    {
        MessageThread::release();
        return nullptr;
    }
}

AudioFilterBase& Vst3Plugin::viewProcessor()
{
    return *processor;
}

//==============================================================================
tresult PLUGIN_API Vst3Plugin::queryInterface (const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;

    void* found = nullptr;

    if (vst3::isIid (iid, FUnknown_iid) || vst3::isIid (iid, IPluginBase_iid) || vst3::isIid (iid, IComponent_iid))
        found = static_cast<IComponent*> (this);
    else if (vst3::isIid (iid, IAudioProcessor_iid))
        found = static_cast<IAudioProcessor*> (this);
    else if (vst3::isIid (iid, IEditController_iid))
        found = static_cast<IEditController*> (this);
    else if (vst3::isIid (iid, IUnitInfo_iid))
        found = static_cast<IUnitInfo*> (this);

    *obj = found;

    if (found == nullptr)
        return kNoInterface;

    addRef();
    return kResultOk;
}

uint32 PLUGIN_API Vst3Plugin::addRef()
{
    return refCount.add();
}

uint32 PLUGIN_API Vst3Plugin::release()
{
    const uint32 left = refCount.remove();

    if (left == 0)
    {
        // A host that never terminated: its run loop forgets the timer on
        // the host's thread, before the plug-in goes.
        stopWatchingHostLoop();

        // Timers fire on the message thread; deleting there means no timer
        // callback can be running on this instance while it goes away.
        MessageThread::callSync ([this] { delete this; });
        MessageThread::release();
    }

    return left;
}

//==============================================================================
tresult PLUGIN_API Vst3Plugin::initialize (FUnknown* context)
{
    watchHostLoop (context, false);
    return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::terminate()
{
    stopWatchingHostLoop();
    setComponentHandler (nullptr);
    return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::getControllerClassId (TUID)
{
    // The component is its own controller.
    return kResultFalse;
}

tresult PLUGIN_API Vst3Plugin::setIoMode (IoMode)
{
    return kResultOk;
}

int32 PLUGIN_API Vst3Plugin::getBusCount (MediaType type, BusDirection)
{
    return type == kAudio ? 1 : 0;
}

tresult PLUGIN_API Vst3Plugin::getBusInfo (MediaType type, BusDirection dir, int32 index, BusInfo& bus)
{
    if (type != kAudio || index != 0)
        return kInvalidArgument;

    bus.mediaType = kAudio;
    bus.direction = dir;
    bus.channelCount = 2;
    vst3::copyToUtf16 (dir == kInput ? "Input" : "Output", bus.name, 128);
    bus.busType = kMain;
    bus.flags = BusInfo::kDefaultActive;
    return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::getRoutingInfo (RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

tresult PLUGIN_API Vst3Plugin::activateBus (MediaType type, BusDirection, int32 index, TBool)
{
    return type == kAudio && index == 0 ? kResultOk : kInvalidArgument;
}

// Activation starts processing from silence (as a VST 2.4 resume after a
// suspend does); the driver prepares and releases under the lock each block
// holds.
tresult PLUGIN_API Vst3Plugin::setActive (TBool state)
{
    if (state)
        driver->start (sampleRate, maximumBlockSize, BlockDriver::History::forget);
    else
        driver->stop();

    return kResultOk;
}

//==============================================================================
tresult PLUGIN_API Vst3Plugin::setBusArrangements (SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts)
{
    if (numIns == 1 && numOuts == 1 && inputs != nullptr && outputs != nullptr
        && inputs[0] == SpeakerArr::kStereo && outputs[0] == SpeakerArr::kStereo)
        return kResultTrue;

    return kResultFalse;
}

tresult PLUGIN_API Vst3Plugin::getBusArrangement (BusDirection, int32 index, SpeakerArrangement& arr)
{
    if (index != 0)
        return kInvalidArgument;

    arr = SpeakerArr::kStereo;
    return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::canProcessSampleSize (int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

// The delay lines get their length for the rate here, on the host's thread,
// so that the blocks allocate nothing.
tresult PLUGIN_API Vst3Plugin::setupProcessing (ProcessSetup& setup)
{
    if (setup.symbolicSampleSize != kSample32)
        return kResultFalse;

    sampleRate = setup.sampleRate > 0.0 ? setup.sampleRate : 44100.0;
    maximumBlockSize = std::max (0, setup.maxSamplesPerBlock);
    processor->reserveForSampleRate (sampleRate);
    return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::setProcessing (TBool)
{
    // Hosts switch this around transport changes; the audio heard so far
    // stays (only an activation forgets it).
    return kResultOk;
}

uint32 PLUGIN_API Vst3Plugin::getTailSamples()
{
    // The processor's one answer, in this format's samples.
    return tailFrames (processor->getTailSeconds(), sampleRate, kInfiniteTail);
}

//==============================================================================
int32 Vst3Plugin::nextChangeOffset (int32 after) const noexcept
{
    int32 next = std::numeric_limits<int32>::max();

    for (int q = 0; q < queueCount; ++q)
    {
        auto* queue = blockChanges->getParameterData (q);

        if (queue == nullptr)
            continue;

        const int32 count = queue->getPointCount();

        for (int32 i = queueCursor[(size_t) q]; i < count; ++i)
        {
            int32 offset = 0;
            ParamValue value = 0.0;

            if (queue->getPoint (i, offset, value) == kResultOk && offset > after)
            {
                next = std::min (next, offset);
                break;
            }
        }
    }

    return next;
}

void Vst3Plugin::applyChangesUpTo (int32 offset) noexcept
{
    // A selection an earlier block could not make comes before this block's values.
    if (processor->hasRequestedProgram())
        selectProgramInBlock (-1, 0);

    for (int q = 0; q < queueCount; ++q)
    {
        auto* queue = blockChanges->getParameterData (q);

        if (queue == nullptr)
            continue;

        const ParamID id = queue->getParameterId();
        const int32 count = queue->getPointCount();
        auto& cursor = queueCursor[(size_t) q];

        while (cursor < count)
        {
            int32 pointOffset = 0;
            ParamValue value = 0.0;

            if (queue->getPoint (cursor, pointOffset, value) != kResultOk)
            {
                ++cursor;
                continue;
            }

            if (pointOffset > offset)
                break;

            ++cursor;

            if (isValueParameter (id))
            {
                if (! takeShown (id, value, value))
                    continue;

                // The block's value supersedes one the host set through the
                // controller before it.
                shownValues.show ((int) id, value);
                HostParameters::set (*processor, (int) id, HostParameters::toPlain ((int) id, value));
            }
            else if (! takeNormalized (value, value))
            {
                continue;
            }
            else if (id == Vst3Identity::programParameterId)
            {
                const int program = programAt (value);
                shownProgram.store (value, std::memory_order_relaxed);

                // The host sends the program parameter again with later
                // blocks: only a change of program loads its values.
                if (program != processor->getCurrentProgram())
                    selectProgramInBlock (program, pointOffset);
            }
        }
    }
}

void Vst3Plugin::selectProgramInBlock (int index, int32 offset) noexcept
{
    // Values the host set through the controller belong to the program they
    // were set in. The selection is made here, in the block's order, so that
    // the block's later values land on the new program; when another thread
    // is selecting or loading a state it is left to the host's thread (the
    // processor's request), and the host hears of it from there.
    shownValues.takeWaiting (*processor);

    if (! processor->selectProgramWithoutWaiting (index))
        return;

    // The host hears of the program's values with this block, at the point
    // the program was chosen.
    for (int i = 0; i < ParameterTable::numParameters; ++i)
    {
        const double value = (double) processor->getParameter (i);
        shownValues.show (i, value);

        int32 queueIndex = 0;
        auto* queue = blockOutputChanges != nullptr ? blockOutputChanges->addParameterData ((ParamID) i, queueIndex) : nullptr;

        if (queue != nullptr)
        {
            int32 pointIndex = 0;
            queue->addPoint (offset, value, pointIndex);
        }
    }

    shownProgram.store (fractionOf (processor->getCurrentProgram()), std::memory_order_relaxed);
}

tresult PLUGIN_API Vst3Plugin::process (ProcessData& data)
{
    if (data.symbolicSampleSize != kSample32)
        return kResultFalse;

    blockContext = data.processContext;
    blockChanges = data.inputParameterChanges;
    blockOutputChanges = data.outputParameterChanges;
    queueCount = blockChanges != nullptr ? std::clamp (blockChanges->getParameterCount(), 0, (int32) maximumQueues) : 0;
    std::fill (queueCursor.begin(), queueCursor.begin() + queueCount, 0);
    segmentStart = 0;

    const auto channelsOf = [] (AudioBusBuffers* buses, int32 count) -> float* const*
    {
        if (count < 1 || buses == nullptr || buses[0].numChannels != 2)
            return nullptr;
        return buses[0].channelBuffers32;
    };

    float* const* inputs = channelsOf (data.inputs, data.numInputs);
    float* const* outputs = channelsOf (data.outputs, data.numOutputs);
    const int32 frames = data.numSamples;

    if (frames > 0 && outputs != nullptr)
    {
        // The block is cut where a parameter changes; each part runs with
        // the values due at its first sample (a host's points come in the
        // order of their offsets, queue by queue).
        for (int32 position = 0; position < frames;)
        {
            const int32 next = std::min (frames, nextChangeOffset (position));
            float* partIn[2] = { inputs != nullptr ? inputs[0] + position : nullptr,
                                 inputs != nullptr ? inputs[1] + position : nullptr };
            float* partOut[2] = { outputs[0] + position, outputs[1] + position };
            segmentStart = position;

            driver->process (inputs != nullptr ? partIn : nullptr, partOut, next - position, sampleRate, maximumBlockSize,
                             [this, position] { applyChangesUpTo (position); });
            position = next;
        }

        data.outputs[0].silenceFlags = 0;
    }

    // Changes at or after the block's end (or of a block without audio,
    // which hosts send to pass on values alone) hold from now on.
    if (queueCount > 0)
    {
        const juce::ScopedLock sl (processor->processLock);
        applyChangesUpTo (std::numeric_limits<int32>::max());
    }

    blockContext = nullptr;
    blockChanges = nullptr;
    blockOutputChanges = nullptr;
    queueCount = 0;
    return kResultOk;
}

//==============================================================================
bool Vst3Plugin::queryHostPosition (HostPosition& position)
{
    // Asked from processBlock, on the audio thread, for the part of the
    // block being processed.
    if (! convertContext (blockContext, position))
        return false;

    tempoMemory.fill (position);

    if (segmentStart > 0)
    {
        const double seconds = (double) segmentStart / blockContext->sampleRate;
        position.timeSeconds += seconds;

        if ((blockContext->state & ProcessContext::kProjectTimeMusicValid) != 0
            && (blockContext->state & ProcessContext::kTempoValid) != 0)
            position.ppqPosition += seconds * blockContext->tempo / 60.0;
    }

    return true;
}

bool Vst3Plugin::convertContext (const ProcessContext* context, HostPosition& position) noexcept
{
    if (context == nullptr || ! (context->sampleRate > 0.0))
        return false;

    const uint32 state = context->state;
    position.tempoBpm = (state & ProcessContext::kTempoValid) != 0 ? context->tempo : 0.0;

    if ((state & ProcessContext::kTimeSigValid) != 0)
    {
        position.timeSigNumerator = context->timeSigNumerator;
        position.timeSigDenominator = context->timeSigDenominator;
    }
    else
    {
        position.timeSigNumerator = 4;
        position.timeSigDenominator = 4;
    }

    position.timeSeconds = (double) context->projectTimeSamples / context->sampleRate;
    position.ppqPosition = (state & ProcessContext::kProjectTimeMusicValid) != 0 ? context->projectTimeMusic : 0.0;
    position.barStartPpq = (state & ProcessContext::kBarPositionValid) != 0 ? context->barPositionMusic : 0.0;

    // The frame rates the VST 2.4 module knows, by their VST 2.4 codes 0..5:
    // 24, 25, 29.97, 30, 29.97 drop and 30 drop frames per second. Others
    // count as no SMPTE information.
    int32 code = 99;

    if ((state & ProcessContext::kSmpteValid) != 0)
    {
        const uint32 fps = context->frameRate.framesPerSecond;
        const bool pullDown = (context->frameRate.flags & FrameRate::kPullDownRate) != 0;
        const bool drop = (context->frameRate.flags & FrameRate::kDropRate) != 0;

        if (fps == 24 && ! pullDown && ! drop)
            code = 0;
        else if (fps == 25 && ! pullDown && ! drop)
            code = 1;
        else if (fps == 30)
            code = drop ? (pullDown ? 4 : 5) : (pullDown ? 2 : 3);
    }

    static constexpr double framesPerSecond[] = { 24.0, 25.0, 30.0, 30.0, 30.0, 30.0 };

    if (code != 99)
    {
        position.smpteFrameRate = code;
        position.smpteStartSeconds = context->smpteOffsetSubframes / (80.0 * framesPerSecond[code]);
    }
    else
    {
        position.smpteFrameRate = 99;
        position.smpteStartSeconds = 0.0;
    }

    position.recording = (state & ProcessContext::kRecording) != 0;
    position.playing = (state & ProcessContext::kPlaying) != 0 || position.recording;
    return true;
}

//==============================================================================
tresult PLUGIN_API Vst3Plugin::getState (IBStream* state)
{
    if (state == nullptr)
        return kInvalidArgument;

    try
    {
        // What the host set through the controller and what the audio
        // thread asked for belong in the state, whether a block ran since
        // or not.
        shownValues.takeWaiting (*processor);
        processor->takeRequestedProgram();

        std::string document;
        return SessionDocument::save (*processor, document) && Vst3State::writeAll (*state, document.data(), document.size())
                   ? kResultOk : kResultFalse;
    }
    catch (...)
    {
        return kInternalError;
    }
}

tresult PLUGIN_API Vst3Plugin::setState (IBStream* state)
{
    if (state == nullptr)
        return kInvalidArgument;

    try
    {
        std::vector<uint8_t> bytes;

        if (! Vst3State::readAll (*state, bytes)
            || ! SessionDocument::load (*processor, bytes.data(), bytes.size(), [this] { shownValues.dropWaiting(); }))
            return kResultFalse;

        // The values the host shows are the processor's now; a host that
        // does not read them back after a state (setComponentState) is
        // asked to, from its thread's next call here or its run loop's
        // timer: asking from inside setState deadlocks hosts that hold a
        // lock of their own around it (Ardour 7).
        followProcessorValues();
        announcedSelections = processor->getProgramSelectionCount();
        restartWanted.store (true, std::memory_order_relaxed);

        // A state may rename programs (a VST 2 bank renames them all): the
        // host reads the program list again. It calls here on its own
        // thread, where it takes calls back.
        void* unitHandler = nullptr;

        if (componentHandler != nullptr && componentHandler->queryInterface (IUnitHandler_iid, &unitHandler) == kResultOk
            && unitHandler != nullptr)
        {
            static_cast<IUnitHandler*> (unitHandler)->notifyProgramListChange (Vst3Identity::programListId, kAllProgramInvalid);
            static_cast<IUnitHandler*> (unitHandler)->release();
        }

        return kResultOk;
    }
    catch (...)
    {
        return kInternalError;
    }
}

void Vst3Plugin::followProcessorValues()
{
    shownValues.follow (*processor);
    shownProgram.store (fractionOf (processor->getCurrentProgram()), std::memory_order_relaxed);
}

tresult PLUGIN_API Vst3Plugin::setComponentState (IBStream*)
{
    // The component and the controller are one object: the state the host
    // gave the component has set the values the controller shows already.
    followProcessorValues();
    return kResultOk;
}

//==============================================================================
int32 PLUGIN_API Vst3Plugin::getParameterCount()
{
    return HostParameters::count + 1;
}

tresult PLUGIN_API Vst3Plugin::getParameterInfo (int32 paramIndex, ParameterInfo& info)
{
    if (paramIndex < 0 || paramIndex > HostParameters::count)
        return kInvalidArgument;

    std::memset (&info, 0, sizeof info);
    info.unitId = kRootUnitId;

    if (paramIndex == programParameterIndex)
    {
        info.id = Vst3Identity::programParameterId;
        vst3::copyToUtf16 ("Program", info.title, 128);
        vst3::copyToUtf16 ("Program", info.shortTitle, 128);
        info.stepCount = lastProgram;
        info.defaultNormalizedValue = 0.0;
        info.flags = ParameterInfo::kIsProgramChange | ParameterInfo::kIsList | ParameterInfo::kCanAutomate;
        return kResultOk;
    }

    const int index = hostIndexAt (paramIndex);
    const auto& row = HostParameters::row (index);
    info.id = (ParamID) index;
    vst3::copyToUtf16 (row.fullName, info.title, 128);
    vst3::copyToUtf16 (row.shortName, info.shortTitle, 128);
    // The value texts carry their units ("250.0ms", "25.0 %").
    vst3::copyToUtf16 ("", info.units, 128);
    info.stepCount = HostParameters::stepCount (index);
    info.defaultNormalizedValue = HostParameters::toNormalized (index, row.defaultValue);
    info.flags = ParameterInfo::kCanAutomate;
    if (row.kind == ParameterTable::Kind::choice)
        info.flags |= ParameterInfo::kIsList;
    return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::getParamStringByValue (ParamID id, ParamValue valueNormalized, String128 string)
{
    if (string == nullptr)
        return kInvalidArgument;

    if (! takeNormalized (valueNormalized, valueNormalized))
        return kResultFalse;

    if (id == Vst3Identity::programParameterId)
    {
        vst3::copyToUtf16 (processor->getProgramName (programAt (valueNormalized)).toRawUTF8(), string, 128);
        return kResultOk;
    }

    if (! isValueParameter (id))
        return kInvalidArgument;

    // The text every format but VST 2.4 shows for the value.
    const auto text = HostParameters::toText (*processor, (int) id, HostParameters::toPlain ((int) id, valueNormalized));

    if (text.isEmpty())
        return kResultFalse;

    vst3::copyToUtf16 (text.toRawUTF8(), string, 128);
    return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::getParamValueByString (ParamID id, TChar* string, ParamValue& valueNormalized)
{
    if (string == nullptr)
        return kInvalidArgument;

    const juce::String text = juce::String::fromUTF8 (vst3::utf16ToUtf8 (string, 128).c_str()).trim();

    if (id == Vst3Identity::programParameterId)
    {
        int program = 0;

        if (! ProgramChoice::programNamed (*processor, text, program))
            return kResultFalse;

        valueNormalized = fractionOf (program);
        return kResultOk;
    }

    double value = 0.0;

    if (! isValueParameter (id) || ! HostParameters::fromText (*processor, (int) id, text, value))
        return kResultFalse;

    valueNormalized = HostParameters::toNormalized ((int) id, value);
    return kResultOk;
}

ParamValue PLUGIN_API Vst3Plugin::normalizedParamToPlain (ParamID id, ParamValue valueNormalized)
{
    if (! takeNormalized (valueNormalized, valueNormalized))
        return 0.0;

    if (id == Vst3Identity::programParameterId)
        return (ParamValue) programAt (valueNormalized);

    return isValueParameter (id) ? HostParameters::toPlain ((int) id, valueNormalized) : valueNormalized;
}

ParamValue PLUGIN_API Vst3Plugin::plainParamToNormalized (ParamID id, ParamValue plainValue)
{
    if (! std::isfinite (plainValue))
        return 0.0;

    if (id == Vst3Identity::programParameterId)
        return fractionOf ((int) std::lround (std::clamp (plainValue, 0.0, (double) lastProgram)));

    return isValueParameter (id) ? std::clamp (HostParameters::toNormalized ((int) id, plainValue), 0.0, 1.0)
                                 : std::clamp (plainValue, 0.0, 1.0);
}

ParamValue PLUGIN_API Vst3Plugin::getParamNormalized (ParamID id)
{
    if (isValueParameter (id))
        return shownValues.shown ((int) id);

    if (id == Vst3Identity::programParameterId)
        return shownProgram.load (std::memory_order_relaxed);

    return 0.0;
}

tresult PLUGIN_API Vst3Plugin::setParamNormalized (ParamID id, ParamValue value)
{
    if (! isValueParameter (id) && id != Vst3Identity::programParameterId)
        return kInvalidArgument;

    // A value that is not finite is refused; others are held to 0 ... 1
    // (a choice's at its nearest entry).
    if (! (isValueParameter (id) ? takeShown (id, value, value) : takeNormalized (value, value)))
        return kResultFalse;

    if (isValueParameter (id))
    {
        // What the host shows. The processor takes the value from the
        // host's next block, at its sample offset; a state saved before that
        // block holds it too (getState takes what is still waiting).
        shownValues.hostSets ((int) id, value);
        return kResultOk;
    }

    // A program chosen in the host: its values are loaded now, as the VST
    // 2.4 module's effSetProgram does, and what the controller shows follows
    // them at once. Values the host set before belong to the program they
    // were set in. The host hears of the new values later, from its run
    // loop's timer, never from inside this call: hosts call it holding a
    // lock of their own (Ardour 7 around loading a program-list preset, and
    // its restartComponent takes that lock again).
    shownProgram.store (value, std::memory_order_relaxed);
    const int program = programAt (value);

    if (program != processor->getCurrentProgram())
    {
        shownValues.takeWaiting (*processor);
        processor->setCurrentProgram (program);
        followProcessorValues();
    }

    return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::setComponentHandler (IComponentHandler* handler)
{
    if (handler == componentHandler)
        return kResultOk;

#if ! defined(_WIN32)
    // A run loop the old handler offered goes with it.
    if (hostRunLoop != nullptr && hostRunLoopIsHandlers)
        stopWatchingHostLoop();
#endif

    if (handler != nullptr)
    {
        handler->addRef();
        watchHostLoop (handler, true);
    }

    auto* old = componentHandler;
    componentHandler = handler;

    if (old != nullptr)
        old->release();

    return kResultOk;
}

IPlugView* PLUGIN_API Vst3Plugin::createView (FIDString name)
{
    if (name == nullptr || std::strcmp (name, ViewType::kEditor) != 0)
        return nullptr;

    try
    {
        const std::lock_guard<std::mutex> lock (viewMutex);

        if (view != nullptr)
            return nullptr;

        view = new Vst3View (*this);
        return view;
    }
    catch (...)
    {
        return nullptr;
    }
}

void Vst3Plugin::viewClosed (Vst3View& closing)
{
    const std::lock_guard<std::mutex> lock (viewMutex);

    if (view == &closing)
        view = nullptr;
}

//==============================================================================
tresult PLUGIN_API Vst3Plugin::getUnitInfo (int32 unitIndex, UnitInfo& info)
{
    if (unitIndex != 0)
        return kInvalidArgument;

    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    vst3::copyToUtf16 ("Root", info.name, 128);
    info.programListId = Vst3Identity::programListId;
    return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::getProgramListInfo (int32 listIndex, ProgramListInfo& info)
{
    if (listIndex != 0)
        return kInvalidArgument;

    info.id = Vst3Identity::programListId;
    vst3::copyToUtf16 ("Programs", info.name, 128);
    info.programCount = numPrograms;
    return kResultOk;
}

tresult PLUGIN_API Vst3Plugin::getProgramName (ProgramListID listId, int32 programIndex, String128 name)
{
    if (listId != Vst3Identity::programListId || programIndex < 0 || programIndex >= numPrograms || name == nullptr)
        return kInvalidArgument;

    vst3::copyToUtf16 (processor->getProgramName (programIndex).toRawUTF8(), name, 128);
    return kResultOk;
}

//==============================================================================
// The editor's changes: the processor takes them at once (as in the VST 2.4
// module); the host hears of them on its own thread.
void Vst3Plugin::reportParameterChange (int index, float value)
{
    float taken = 0.0f;

    if (! ValuePolicy::sanitiseShown (index, (double) value, taken))
        return;

    HostParameters::set (*processor, index, (double) taken);
    const double shown = HostParameters::toNormalized (index, (double) taken);
    shownValues.show (index, shown);
    gestures.changed (index, shown, *this);
}

void Vst3Plugin::reportTimeModeChoice (int mode)
{
    beginParameterGesture();
    reportParameterChange (HostParameters::timeMode, (float) mode);
    endParameterGesture();
}

void Vst3Plugin::beginParameterGesture()
{
    gestures.begin();
}

void Vst3Plugin::endParameterGesture()
{
    gestures.end (*this);
}

void Vst3Plugin::queueHostCall (const HostCall& call)
{
    const std::lock_guard<std::mutex> lock (hostCallMutex);
    waitingCalls.push_back (call);
}

void Vst3Plugin::deliverHostCalls()
{
    followSelections();

    {
        const std::lock_guard<std::mutex> lock (hostCallMutex);
        deliveringCalls.clear();
        deliveringCalls.swap (waitingCalls);
    }

    auto* handler = componentHandler;

    if (handler == nullptr)
        return;

    for (const auto& call : deliveringCalls)
    {
        switch (call.kind)
        {
            case HostCall::Kind::beginEdit:   handler->beginEdit (call.id); break;
            case HostCall::Kind::performEdit: handler->performEdit (call.id, call.value); break;
            case HostCall::Kind::endEdit:     handler->endEdit (call.id); break;
            case HostCall::Kind::restart:     handler->restartComponent (kParamValuesChanged); break;
        }
    }

    if (restartWanted.exchange (false))
        handler->restartComponent (kParamValuesChanged);
}

void Vst3Plugin::followSelections()
{
    // A selection asked for in a block is made here if the message thread
    // has not made it yet; one made since the host last heard is announced.
    processor->takeRequestedProgram();
    const auto selections = processor->getProgramSelectionCount();

    if (announcedSelections.exchange (selections) != selections)
    {
        followProcessorValues();
        restartWanted.store (true, std::memory_order_relaxed);
    }
}
