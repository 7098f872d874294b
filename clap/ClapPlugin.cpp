// One CLAP instance: the processor driven through the host's process calls,
// the parameter table as CLAP parameters, the program chunk's text as state.
#include "clap/ClapPlugin.h"
#include "clap/ClapEditor.h"
#include "clap/ClapPresets.h"
#include "core/MessageThread.h"
#include "core/ProgramDocument.h"
#include "core/TailFrames.h"
#include "processor/HostParameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace clap;

namespace
{
    void copyText (char* destination, size_t capacity, const char* text) noexcept
    {
        if (destination == nullptr || capacity == 0)
            return;

        const size_t n = std::min (std::strlen (text), capacity - 1);
        std::memcpy (destination, text, n);
        destination[n] = 0;
    }

    template <typename Extension>
    const Extension* hostExtension (const Host* host, const char* id)
    {
        if (host == nullptr || host->get_extension == nullptr)
            return nullptr;

        return static_cast<const Extension*> (host->get_extension (host, id));
    }
}

//==============================================================================
ClapInstance::ClapInstance (const Host* host, const PluginDescriptor* descriptor)
    : hostRecord (host)
{
    record.desc = descriptor;
    record.plugin_data = this;

    // The host is told each parameter's range (params.get_info): no value
    // outside it is kept, from events, flushes, states or presets.
    filter->setValueRange (ValuePolicy::Range::declared);
}

ClapInstance::~ClapInstance()
{
    editorHost.reset();
}

bool ClapInstance::init()
{
    // The host's extensions may only be asked for from init on.
    hostParams = hostExtension<HostParams> (hostRecord, extParams);
    hostState = hostExtension<HostState> (hostRecord, extState);
    hostThreadCheck = hostExtension<HostThreadCheck> (hostRecord, extThreadCheck);
    hostTimers = hostExtension<HostTimerSupport> (hostRecord, extTimerSupport);
    hostFds = hostExtension<HostPosixFdSupport> (hostRecord, extPosixFdSupport);
    hostTail = hostExtension<HostTail> (hostRecord, extTail);
    hostGui = hostExtension<HostGui> (hostRecord, extGui);

    if (hostParams != nullptr && hostParams->request_flush == nullptr)
        hostParams = nullptr;
    if (hostState != nullptr && hostState->mark_dirty == nullptr)
        hostState = nullptr;
    if (hostThreadCheck != nullptr && (hostThreadCheck->is_main_thread == nullptr || hostThreadCheck->is_audio_thread == nullptr))
        hostThreadCheck = nullptr;
    if (hostTimers != nullptr && (hostTimers->register_timer == nullptr || hostTimers->unregister_timer == nullptr))
        hostTimers = nullptr;
    if (hostFds != nullptr && (hostFds->register_fd == nullptr || hostFds->unregister_fd == nullptr))
        hostFds = nullptr;
    if (hostTail != nullptr && hostTail->changed == nullptr)
        hostTail = nullptr;

    return true;
}

bool ClapInstance::createEditor()
{
    editorHost.reset();
    editorHost = std::make_unique<ClapEditorHost> (*filter, ClapEditorHost::HostExtensions { hostRecord, hostTimers, hostFds, hostGui },
                                                   [this] { runMainThreadWork(); });

    if (! editorHost->create())
    {
        editorHost.reset();
        return false;
    }

    return true;
}

void ClapInstance::destroyEditor()
{
    editorHost.reset();
}

bool ClapInstance::onHostMainThread() const
{
    return hostThreadCheck == nullptr || hostThreadCheck->is_main_thread (hostRecord);
}

//==============================================================================
// Activation happens on the main thread: the delay lines are sized for the
// rate here, so nothing allocates once the audio thread runs. Each
// activation starts from silence.
bool ClapInstance::activate (double sampleRate, uint32_t, uint32_t maxFrames)
{
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return false;

    activeSampleRate = sampleRate;
    activeMaxFrames = (int) std::min<uint32_t> (maxFrames, (uint32_t) std::numeric_limits<int>::max());
    filter->reserveForSampleRate (sampleRate);
    driver->start (activeSampleRate, activeMaxFrames, BlockDriver::History::forget);
    tailWatch.known (tailFrames());
    active = true;
    return true;
}

void ClapInstance::deactivate()
{
    if (! active.exchange (false))
        return;

    driver->stop();
}

bool ClapInstance::startProcessing()
{
    return active.load();
}

void ClapInstance::stopProcessing()
{
}

void ClapInstance::reset()
{
    const juce::ScopedLock sl (filter->processLock);
    filter->reset();
}

//==============================================================================
ProcessStatus ClapInstance::process (const Process& p)
{
    if (! active.load())
        return processError;

    transportKnown = p.transport != nullptr;
    if (transportKnown)
        transport = *p.transport;

    // Stereo in and out as the ports say; anything else gives empty blocks
    // (the processor still follows values and transport).
    float* inputs[2] = { nullptr, nullptr };
    float* outputs[2] = { nullptr, nullptr };

    if (p.audio_inputs_count >= 1 && p.audio_inputs != nullptr && p.audio_inputs[0].channel_count == 2
        && p.audio_inputs[0].data32 != nullptr)
    {
        inputs[0] = p.audio_inputs[0].data32[0];
        inputs[1] = p.audio_inputs[0].data32[1];
    }

    if (p.audio_outputs_count >= 1 && p.audio_outputs != nullptr && p.audio_outputs[0].channel_count == 2
        && p.audio_outputs[0].data32 != nullptr)
    {
        outputs[0] = p.audio_outputs[0].data32[0];
        outputs[1] = p.audio_outputs[0].data32[1];
    }

    const bool haveAudio = inputs[0] != nullptr && inputs[1] != nullptr && outputs[0] != nullptr && outputs[1] != nullptr;
    const uint32_t frames = p.frames_count;

    const auto run = [&] (uint32_t from, uint32_t to)
    {
        if (to <= from)
            return;

        if (haveAudio)
        {
            float* in[2] = { inputs[0] + from, inputs[1] + from };
            float* out[2] = { outputs[0] + from, outputs[1] + from };
            driver->process (in, out, (int64_t) (to - from), activeSampleRate, activeMaxFrames);
        }
        else
        {
            driver->process (nullptr, nullptr, (int64_t) (to - from), activeSampleRate, activeMaxFrames);
        }
    };

    // The events come sorted by time: the block is split where one changes
    // a value or the transport, and the part before it runs first.
    uint32_t done = 0;
    const uint32_t count = p.in_events != nullptr && p.in_events->size != nullptr ? p.in_events->size (p.in_events) : 0;

    for (uint32_t i = 0; i < count; ++i)
    {
        const EventHeader* event = p.in_events->get (p.in_events, i);

        if (event == nullptr)
            continue;

        const uint32_t at = std::min (event->time, frames);

        if (at > done && event->space_id == coreEventSpace
            && (event->type == eventParamValue || event->type == eventTransport))
        {
            run (done, at);
            done = at;
        }

        applyEvent (*event);
    }

    run (done, frames);

    pushOutputEvents (p.out_events);

    // When what the tail depends on moved, the main thread works it out again.
    if (hostTail != nullptr && tailWatch.blockRan (filter->getEngine()) && hostRecord->request_callback != nullptr)
        hostRecord->request_callback (hostRecord);

    return processContinue;
}

bool ClapInstance::applyEvent (const EventHeader& event) noexcept
{
    if (event.space_id != coreEventSpace)
        return false;

    if (event.type == eventParamValue && event.size >= sizeof (EventParamValue))
    {
        const auto& e = reinterpret_cast<const EventParamValue&> (event);

        // Held to the declared range before it is narrowed to a float; a
        // value that is not finite changes nothing.
        if (e.param_id < (Id) HostParameters::count)
            HostParameters::set (*filter, (int) e.param_id, e.value);

        return true;
    }

    if (event.type == eventTransport && event.size >= sizeof (EventTransport))
    {
        transport = reinterpret_cast<const EventTransport&> (event);
        transportKnown = true;
        return true;
    }

    return false;
}

bool ClapInstance::queryHostPosition (HostPosition& position)
{
    // Asked by the processor at the start of each block it runs, inside
    // process, on the audio thread.
    if (! transportKnown)
        return false;

    convertTransport (transport, position);
    tempoMemory.fill (position);

    return true;
}

void ClapInstance::convertTransport (const EventTransport& t, HostPosition& position) noexcept
{
    position.tempoBpm = (t.flags & transportHasTempo) != 0 ? t.tempo : 0.0;

    if ((t.flags & transportHasTimeSignature) != 0 && t.tsig_num > 0 && t.tsig_denom > 0)
    {
        position.timeSigNumerator = t.tsig_num;
        position.timeSigDenominator = t.tsig_denom;
    }
    else
    {
        position.timeSigNumerator = 4;
        position.timeSigDenominator = 4;
    }

    position.timeSeconds = (t.flags & transportHasSecondsTimeline) != 0 ? (double) t.song_pos_seconds / secTimeFactor : 0.0;

    if ((t.flags & transportHasBeatsTimeline) != 0)
    {
        position.ppqPosition = (double) t.song_pos_beats / beatTimeFactor;
        position.barStartPpq = (double) t.bar_start / beatTimeFactor;
    }
    else
    {
        position.ppqPosition = 0.0;
        position.barStartPpq = 0.0;
    }

    // CLAP's transport carries no SMPTE information.
    position.smpteFrameRate = 99;
    position.smpteStartSeconds = 0.0;
    position.recording = (t.flags & transportIsRecording) != 0;
    position.playing = (t.flags & transportIsPlaying) != 0 || position.recording;
}

//==============================================================================
void ClapInstance::flush (const InputEvents* in, const OutputEvents* out)
{
    const uint32_t count = in != nullptr && in->size != nullptr ? in->size (in) : 0;

    for (uint32_t i = 0; i < count; ++i)
        if (const EventHeader* event = in->get (in, i))
            if (event->space_id == coreEventSpace && event->type == eventParamValue)
                applyEvent (*event);

    pushOutputEvents (out);
}

void ClapInstance::pushOutputEvents (const OutputEvents* out) noexcept
{
    if (out == nullptr || out->try_push == nullptr || outgoing.empty())
        return;

    outgoing.take ([out] (const OutgoingEvent& e)
    {
        if (e.kind == OutgoingEvent::Kind::value)
        {
            EventParamValue v {};
            v.header = { (uint32_t) sizeof v, 0, coreEventSpace, eventParamValue, 0 };
            v.param_id = e.param;
            v.note_id = -1;
            v.port_index = -1;
            v.channel = -1;
            v.key = -1;
            v.value = e.value;
            return out->try_push (out, &v.header);
        }

        EventParamGesture g {};
        g.header = { (uint32_t) sizeof g, 0, coreEventSpace,
                     (uint16_t) (e.kind == OutgoingEvent::Kind::gestureBegin ? eventParamGestureBegin
                                                                             : eventParamGestureEnd), 0 };
        g.param_id = e.param;
        return out->try_push (out, &g.header);
    });
}

//==============================================================================
// The editor's way to the host, on the module's message thread.
void ClapInstance::reportParameterChange (int index, float given)
{
    // The processor first, then the host, with the value as it was kept.
    float value = 0.0f;

    if (! ValuePolicy::sanitiseShown (index, (double) given, value))
        return;

    HostParameters::set (*filter, index, (double) value);
    gestures.changed (index, (double) value, *this);
}

void ClapInstance::reportTimeModeChoice (int mode)
{
    beginParameterGesture();
    reportParameterChange (HostParameters::timeMode, (float) mode);
    endParameterGesture();
}

void ClapInstance::beginParameterGesture()
{
    gestures.begin();
}

void ClapInstance::endParameterGesture()
{
    const bool closing = gestures.inGesture();
    gestures.end (*this);

    if (! closing || gestures.inGesture())
        return;

    // The session changed; the host hears of it on its main thread.
    dirtyPending = true;
    if (hostRecord->request_callback != nullptr)
        hostRecord->request_callback (hostRecord);
}

void ClapInstance::queueEvent (const OutgoingEvent& event)
{
    // A full queue drops values first, never a gesture's end.
    outgoing.push (event, event.kind == OutgoingEvent::Kind::gestureEnd ? decltype (outgoing)::Priority::closing
                                                                        : decltype (outgoing)::Priority::ordinary);

    // Any thread may ask for a flush; the host then calls params.flush (or
    // takes the events with its next process).
    if (hostParams != nullptr)
        hostParams->request_flush (hostRecord);
}

void ClapInstance::onMainThread()
{
    runMainThreadWork();
}

void ClapInstance::runMainThreadWork()
{
    if (dirtyPending.exchange (false) && hostState != nullptr)
        hostState->mark_dirty (hostRecord);

    // The host hears of a new tail only when it is a different one.
    if (hostTail != nullptr && tailWatch.changed (tailFrames()))
        hostTail->changed (hostRecord);
}

//==============================================================================
bool ClapInstance::parameterInfo (uint32_t index, ParamInfo& info) const
{
    if (index >= (uint32_t) HostParameters::count)
        return false;

    const auto& row = HostParameters::row ((int) index);
    std::memset (&info, 0, sizeof info);
    info.id = (Id) index;
    info.flags = paramIsAutomatable;
    if (row.kind != ParameterTable::Kind::continuous)
        info.flags |= paramIsStepped;
    if (row.kind == ParameterTable::Kind::choice)
        info.flags |= paramIsEnum;
    info.cookie = nullptr;
    copyText (info.name, sizeof info.name, row.fullName);
    copyText (info.module, sizeof info.module, "");
    info.min_value = row.minimum;
    info.max_value = row.maximum;
    info.default_value = row.defaultValue;
    return true;
}

bool ClapInstance::parameterValue (Id id, double& value)
{
    if (id >= (Id) HostParameters::count)
        return false;

    value = (double) HostParameters::value (*filter, (int) id);
    return true;
}

bool ClapInstance::valueToText (Id id, double value, char* buffer, uint32_t capacity)
{
    // No text stands for a value that is not finite: the host gets a refusal.
    if (id >= (Id) HostParameters::count || buffer == nullptr || capacity == 0 || ! std::isfinite (value))
        return false;

    copyText (buffer, capacity, HostParameters::toText (*filter, (int) id, value).toRawUTF8());
    return true;
}

bool ClapInstance::textToValue (Id id, const char* text, double& value)
{
    if (id >= (Id) HostParameters::count || text == nullptr)
        return false;

    return HostParameters::fromText (*filter, (int) id, juce::String::fromUTF8 (text), value);
}

//==============================================================================
// The state is the program chunk's XML document, as the VST module's program
// chunk carries it (without the envelope) and the LV2 plug-in keeps it.
bool ClapInstance::saveState (const OStream& stream)
{
    if (stream.write == nullptr)
        return false;

    const auto saved = ProgramDocument::save (*filter);

    if (! saved.ok())
        return false;

    const uint8_t* text = saved.data();
    size_t length = saved.size();

    while (length > 0)
    {
        const int64_t written = stream.write (&stream, text, length);

        if (written <= 0 || (uint64_t) written > length)
            return false;

        text += written;
        length -= (size_t) written;
    }

    return true;
}

bool ClapInstance::loadState (const IStream& stream)
{
    if (stream.read == nullptr)
        return false;

    std::vector<uint8_t> bytes;
    uint8_t part[4096];

    for (;;)
    {
        const int64_t got = stream.read (&stream, part, sizeof part);

        if (got == 0)
            break;

        if (got < 0 || (uint64_t) got > sizeof part || bytes.size() + (size_t) got > maxStateBytes)
            return false;

        bytes.insert (bytes.end(), part, part + got);
    }

    return loadProgram (bytes.data(), bytes.size());
}

bool ClapInstance::loadProgram (const uint8_t* data, size_t size)
{
    // A VST program chunk (the same document in its envelope) or the
    // document; what the processor refuses changes nothing.
    if (! ProgramDocument::loadProgram (*filter, data, size))
        return false;

    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (hostRecord, paramRescanValues);

    return true;
}

bool ClapInstance::loadPreset (uint32_t kind, const char* location, const char* loadKey)
{
    // A starter preset by its load key, or a program preset file (.fxp) of a sensible size.
    std::string name;
    const uint8_t* chunk = nullptr;
    size_t chunkSize = 0;
    juce::MemoryBlock bytes;
    const auto* starter = kind == presetLocationPlugin ? ClapPresets::find (loadKey) : nullptr;

    const bool read = starter != nullptr
                          ? ProgramDocument::readProgramFile (starter->bytes, starter->size, name, chunk, chunkSize)
                          : kind == presetLocationFile
                                && ProgramDocument::readProgramFile (location, maxStateBytes, bytes, name, chunk, chunkSize);

    return read && loadProgram (chunk, chunkSize);
}

//==============================================================================
uint32_t ClapInstance::tailFrames()
{
    // The processor's one answer, in this format's frames.
    return ::tailFrames (filter->getTailSeconds(), activeSampleRate, (uint32_t) std::numeric_limits<int32_t>::max());
}
