/*
 * Loads a CLAP module from a shared library and hosts one plug-in from it. ClapModule::load checks
 * the file, opens it with dlopen, finds clap_entry, checks its version, initialises it and fetches
 * the plug-in factory; the destructor calls deinit and then dlclose. ClapHostInstance creates and
 * initialises a plug-in through that factory and holds a shared_ptr to the module, so the library
 * stays loaded while the plug-in exists. It looks up the plug-in's extensions once and drives
 * activation, processing, flushing, state, parameters and the GUI, making each call into module or
 * plug-in inside an FpuGuard scope. The plug-in calls back through static functions that find the
 * instance through host_data; they record counters, thread violations, timers, descriptors and
 * resize requests, and runMainThread serves these on the main thread.
 */
#include "host/ClapHost.h"
#include "host/FpuGuard.h"
#include "host/HostError.h"

#include <dlfcn.h>
#include <poll.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace qvhost
{

// The comparison is case-sensitive, and the name must be longer than the suffix: "a.clap" passes,
// while ".clap" alone and "A.CLAP" do not.
bool isClapModulePath (const std::string& path)
{
    return path.size() > 5 && path.compare (path.size() - 5, 5, ".clap") == 0;
}

//==============================================================================
std::shared_ptr<ClapModule> ClapModule::load (const std::string& path)
{
    // dlopen searches the library path for a name without a slash, so a bare name gets "./" to
    // load it from the current directory; messages still show the path as given.
    std::string file = path.find ('/') == std::string::npos ? "./" + path : path;

    // Checking with stat first gives a plain errno message for a missing file, and a separate
    // message for a directory, before dlopen is tried.
    struct stat info {};
    if (::stat (file.c_str(), &info) != 0)
        throw HostError ("cannot load '" + path + "': " + std::strerror (errno));
    if (! S_ISREG (info.st_mode))
        throw HostError ("cannot load '" + path + "': not a regular file");

    // From here on the module is owned by the shared_ptr, so a throw below runs the destructor,
    // which calls deinit only once initialised is set and dlclose only on a non-null handle.
    std::shared_ptr<ClapModule> module (new ClapModule());
    module->filePath = path;

    {
        FpuGuard guard;
        // Clears any earlier error, so the text read after a failed dlopen belongs to this call.
        dlerror();
        // RTLD_NOW resolves every symbol now, so missing ones fail here rather than on a later
        // call; RTLD_LOCAL keeps the module's symbols out of the global namespace.
        module->handle = dlopen (file.c_str(), RTLD_NOW | RTLD_LOCAL);
    }

    if (module->handle == nullptr)
    {
        const char* text = dlerror();
        throw HostError ("cannot load '" + path + "' as a CLAP module: " + (text != nullptr ? text : "unknown reason"));
    }

    // clap_entry is a data symbol, a record of function pointers, so the dlsym result is cast to
    // the record type rather than called.
    module->entryRecord = static_cast<const clap::PluginEntry*> (dlsym (module->handle, clap::entrySymbol));
    if (module->entryRecord == nullptr)
        throw HostError ("'" + path + "' exports no clap_entry");
    // The version is checked before any entry function is called, so an incompatible record is
    // never used.
    if (! clap::versionIsCompatible (module->entryRecord->clap_version))
        throw HostError ("'" + path + "' has CLAP version "
                         + std::to_string (module->entryRecord->clap_version.major) + "."
                         + std::to_string (module->entryRecord->clap_version.minor) + ", which this host does not speak");

    {
        FpuGuard guard;
        // The flag also tells the destructor whether deinit is owed.
        module->initialised = module->entryRecord->init (file.c_str());
    }
    if (! module->initialised)
        throw HostError ("'" + path + "': clap_entry.init failed");

    {
        FpuGuard guard;
        module->factoryRecord = static_cast<const clap::PluginFactory*> (module->entryRecord->get_factory (clap::pluginFactoryId));
    }
    if (module->factoryRecord == nullptr)
        throw HostError ("'" + path + "' has no plug-in factory");

    return module;
}

// deinit runs before dlclose because its code lives inside the library that dlclose may unmap.
ClapModule::~ClapModule()
{
    FpuGuard guard;

    if (initialised && entryRecord != nullptr)
        entryRecord->deinit();

    if (handle != nullptr)
        dlclose (handle);
}

// load throws when no factory is found, so a module returned by it always has a non-null
// factoryRecord.
uint32_t ClapModule::pluginCount() const
{
    FpuGuard guard;
    return factoryRecord->get_plugin_count (factoryRecord);
}

// The pointer is passed on exactly as the factory returns it, so it may be null; the instance
// constructor checks for that.
const clap::PluginDescriptor* ClapModule::descriptor (uint32_t index) const
{
    FpuGuard guard;
    return factoryRecord->get_plugin_descriptor (factoryRecord, index);
}

//==============================================================================
clap::EventTransport ClapTransportState::toEvent() const noexcept
{
    // Builds the transport from the host's sample position. When tempo is unusable, no tempo or
    // beat fields are set, but the time signature and the seconds timeline still are.
    clap::EventTransport t {};
    t.header = { (uint32_t) sizeof t, 0, clap::coreEventSpace, clap::eventTransport, 0 };

    const bool tempoUsable = hasTempo && tempo > 0.0 && std::isfinite (tempo);
    if (tempoUsable)
    {
        t.flags |= clap::transportHasTempo | clap::transportHasBeatsTimeline;
        t.tempo = tempo;
        // Example: position 96000 at 48000 Hz and 120 BPM gives 2 s × 2 beats/s = 4 beats, stored
        // rounded as 4 × beatTimeFactor.
        const double beats = samplePosition / sampleRate * tempo / 60.0;
        t.song_pos_beats = (clap::BeatTime) std::llround (beats * clap::beatTimeFactor);

        if (hasTimeSignature && timeSigNumerator > 0 && timeSigDenominator > 0)
        {
            // Bars are measured in quarter notes: 6/8 gives 6 × 4 / 8 = 3 per bar; at beat 7.5,
            // bars = floor(2.5) = 2, so bar_start is beat 6 and bar_number is 2, counting from
            // zero.
            const double beatsPerBar = timeSigNumerator * 4.0 / timeSigDenominator;
            const double bars = std::floor (beats / beatsPerBar);
            t.bar_start = (clap::BeatTime) std::llround (bars * beatsPerBar * clap::beatTimeFactor);
            t.bar_number = (int32_t) bars;
        }
    }

    // This repeats the signature test outside the tempo branch, so a valid signature is reported
    // even without a tempo.
    if (hasTimeSignature && timeSigNumerator > 0 && timeSigDenominator > 0)
    {
        t.flags |= clap::transportHasTimeSignature;
        t.tsig_num = timeSigNumerator;
        t.tsig_denom = timeSigDenominator;
    }

    t.flags |= clap::transportHasSecondsTimeline;
    // Example: position 96000 at 48000 Hz is 2 s, stored rounded as 2 × secTimeFactor.
    t.song_pos_seconds = (clap::SecTime) std::llround (samplePosition / sampleRate * clap::secTimeFactor);

    // Recording implies playing, so a recording transport always carries both flags.
    if (playing || recording)
        t.flags |= clap::transportIsPlaying;
    if (recording)
        t.flags |= clap::transportIsRecording;
    return t;
}

//==============================================================================
namespace
{
    /** A list of events the plug-in reads (process, flush). */
    struct InputList
    {
        // These point at headers owned by a vector that the caller keeps alive, and must stay
        // valid for the whole process or flush call.
        std::vector<const clap::EventHeader*> events;
        clap::InputEvents record {};

        InputList()
        {
            // The callbacks reach the list through ctx, so an InputList must stay at the address
            // where it was built; a copy would still point at the original.
            record.ctx = this;
            // The lambdas capture nothing, so they convert to the plain function pointers the
            // record holds.
            record.size = [] (const clap::InputEvents* list) -> uint32_t
            {
                return (uint32_t) static_cast<InputList*> (list->ctx)->events.size();
            };
            record.get = [] (const clap::InputEvents* list, uint32_t index) -> const clap::EventHeader*
            {
                auto& events = static_cast<InputList*> (list->ctx)->events;
                // An index past the end gives nullptr instead of reading outside the vector.
                return index < events.size() ? events[index] : nullptr;
            };
        }
    };

    /** Where the plug-in's events go. */
    struct OutputList
    {
        std::vector<ClapOutputEvent> events;
        // Both flags are copied onto each event pushed, recording which thread and which call
        // produced it.
        bool onMainThread = false, fromFlush = false;
        clap::OutputEvents record {};

        OutputList()
        {
            record.ctx = this;
            record.try_push = [] (const clap::OutputEvents* list, const clap::EventHeader* e) -> bool
            {
                auto& self = *static_cast<OutputList*> (list->ctx);

                // Events outside the core space, and null pointers, are refused with false, so the
                // plug-in learns they were not taken.
                if (e == nullptr || e->space_id != clap::coreEventSpace)
                    return false;

                ClapOutputEvent out;
                out.type = e->type;
                out.onMainThread = self.onMainThread;
                out.fromFlush = self.fromFlush;

                // The size is checked before the reinterpret so a short record is never read past
                // its end; any other event type is kept with its type only.
                if (e->type == clap::eventParamValue && e->size >= sizeof (clap::EventParamValue))
                {
                    const auto& v = *reinterpret_cast<const clap::EventParamValue*> (e);
                    out.param = v.param_id;
                    out.value = v.value;
                }
                else if ((e->type == clap::eventParamGestureBegin || e->type == clap::eventParamGestureEnd)
                         && e->size >= sizeof (clap::EventParamGesture))
                {
                    out.param = reinterpret_cast<const clap::EventParamGesture*> (e)->param_id;
                }

                self.events.push_back (out);
                return true;
            };
        }
    };

    // Turns the caller's changes into CLAP value events in the same order; -1 for note, port,
    // channel and key means the change applies to all of them.
    std::vector<clap::EventParamValue> valueEvents (const std::vector<ClapParamChange>& changes)
    {
        std::vector<clap::EventParamValue> out;
        out.reserve (changes.size());

        for (const auto& c : changes)
        {
            clap::EventParamValue e {};
            e.header = { (uint32_t) sizeof e, c.time, clap::coreEventSpace, clap::eventParamValue, 0 };
            e.param_id = c.param;
            e.note_id = -1;
            e.port_index = -1;
            e.channel = -1;
            e.key = -1;
            e.value = c.value;
            out.push_back (e);
        }

        return out;
    }
}

//==============================================================================
ClapHostInstance::ClapHostInstance (std::shared_ptr<ClapModule> module, const std::string& pluginId)
    : moduleRef (std::move (module)), mainThread (std::this_thread::get_id())
{
    // host_data holds this object's address, and the plug-in keeps &hostRecord, so the instance
    // must not move while the plug-in exists.
    hostRecord.clap_version = clap::interfaceVersion;
    hostRecord.host_data = this;
    hostRecord.name = "qvhost";
    hostRecord.vendor = "Quarvel";
    hostRecord.url = "";
    hostRecord.version = "1.1.0";
    hostRecord.get_extension = hostExtension;
    hostRecord.request_restart = hostRequestRestart;
    hostRecord.request_process = hostRequestProcess;
    hostRecord.request_callback = hostRequestCallback;

    // An empty id selects the module's first descriptor; a module describing no plug-in is an
    // error.
    std::string id = pluginId;
    if (id.empty())
    {
        const auto* first = moduleRef->descriptor (0);
        if (first == nullptr || first->id == nullptr)
            throw HostError ("'" + moduleRef->path() + "' describes no plug-in");
        id = first->id;
    }

    {
        FpuGuard guard;
        pluginRecord = moduleRef->factory().create_plugin (&moduleRef->factory(), &hostRecord, id.c_str());
    }
    if (pluginRecord == nullptr)
        throw HostError ("'" + moduleRef->path() + "' made no plug-in '" + id + "'");

    bool initialised = false;
    {
        FpuGuard guard;
        initialised = pluginRecord->init (pluginRecord);
    }
    // A throwing constructor runs no destructor, so the plug-in is destroyed here before the error
    // is raised.
    if (! initialised)
    {
        FpuGuard guard;
        pluginRecord->destroy (pluginRecord);
        throw HostError ("plug-in '" + id + "' failed to initialise");
    }

    // Each extension is looked up once after init and may be null; every method that uses one
    // checks it first.
    params = static_cast<const clap::PluginParams*> (extension (clap::extParams));
    state = static_cast<const clap::PluginState*> (extension (clap::extState));
    gui = static_cast<const clap::PluginGui*> (extension (clap::extGui));
    timers = static_cast<const clap::PluginTimerSupport*> (extension (clap::extTimerSupport));
    fdSupport = static_cast<const clap::PluginPosixFdSupport*> (extension (clap::extPosixFdSupport));
}

// The GUI goes first, then deactivate, which also stops processing, and only then is the plug-in
// destroyed.
ClapHostInstance::~ClapHostInstance()
{
    guiDestroy();
    deactivate();
    FpuGuard guard;
    pluginRecord->destroy (pluginRecord);
}

const void* ClapHostInstance::extension (const char* id) const
{
    FpuGuard guard;
    return pluginRecord->get_extension (pluginRecord, id);
}

// Calling this again while active changes nothing and returns true, even with another rate or
// size; the plug-in is given 1 as its smallest block.
bool ClapHostInstance::activate (double sampleRate, uint32_t maxFrames)
{
    if (active)
        return true;

    FpuGuard guard;
    active = pluginRecord->activate (pluginRecord, sampleRate, 1, maxFrames);
    return active;
}

void ClapHostInstance::deactivate()
{
    if (! active)
        return;

    // Processing is stopped first, so the plug-in always sees stop_processing before deactivate.
    stopProcessing();
    FpuGuard guard;
    pluginRecord->deactivate (pluginRecord);
    active = false;
}

// Processing starts lazily from process; when start_processing fails, the flag stays false and the
// next call tries again.
bool ClapHostInstance::startProcessing()
{
    if (! processing)
    {
        FpuGuard guard;
        processing = pluginRecord->start_processing (pluginRecord);
    }
    return processing;
}

void ClapHostInstance::stopProcessing()
{
    if (! processing)
        return;

    FpuGuard guard;
    pluginRecord->stop_processing (pluginRecord);
    processing = false;
}

clap::ProcessStatus ClapHostInstance::process (float* const* inputs, float* const* outputs, uint32_t frames,
                                               const std::vector<ClapParamChange>& changes,
                                               const std::optional<ClapTransportState>& transport)
{
    if (! active)
        throw HostError ("process before activate");

    // These two fields let hostIsAudioThread answer true only on this thread and only while the
    // call below runs.
    audioThread = std::this_thread::get_id();
    inProcess = true;
    startProcessing();

    // values must outlive the call, since the input list holds pointers into it; the vector is not
    // resized after this, so those pointers stay valid.
    const auto values = valueEvents (changes);
    InputList in;
    for (const auto& v : values)
        in.events.push_back (&v.header);

    OutputList out;

    // One stereo port in and one out; const_cast is needed only because the CLAP struct takes
    // non-const pointers.
    clap::AudioBuffer inBuffer { const_cast<float**> (inputs), nullptr, 2, 0, 0 };
    clap::AudioBuffer outBuffer { const_cast<float**> (outputs), nullptr, 2, 0, 0 };
    clap::EventTransport transportEvent {};
    if (transport)
        transportEvent = transport->toEvent();

    clap::Process p {};
    // -1 tells the plug-in that no steady sample counter is given.
    p.steady_time = -1;
    p.frames_count = frames;
    // transportEvent is a local, valid only for the duration of this call.
    p.transport = transport ? &transportEvent : nullptr;
    p.audio_inputs = &inBuffer;
    p.audio_outputs = &outBuffer;
    p.audio_inputs_count = 1;
    p.audio_outputs_count = 1;
    p.in_events = &in.record;
    p.out_events = &out.record;

    clap::ProcessStatus status;
    {
        FpuGuard guard;
        status = pluginRecord->process (pluginRecord, &p);
    }

    inProcess = false;

    // events is shared with outputEvents, clearOutputEvents and flush, which may run on other
    // threads, hence the lock.
    if (! out.events.empty())
    {
        std::lock_guard<std::mutex> lock (recordLock);
        events.insert (events.end(), out.events.begin(), out.events.end());
    }

    return status;
}

//==============================================================================
uint32_t ClapHostInstance::parameterCount() const
{
    if (params == nullptr)
        return 0;

    FpuGuard guard;
    return params->count (pluginRecord);
}

std::optional<clap::ParamInfo> ClapHostInstance::parameterInfo (uint32_t index) const
{
    if (params == nullptr)
        return std::nullopt;

    // The record is zeroed before the plug-in fills it; a false answer gives nullopt and discards
    // whatever was written.
    clap::ParamInfo info {};
    FpuGuard guard;
    if (! params->get_info (pluginRecord, index, &info))
        return std::nullopt;
    return info;
}

std::optional<double> ClapHostInstance::parameterValue (uint32_t id) const
{
    double value = 0.0;
    FpuGuard guard;
    if (params == nullptr || ! params->get_value (pluginRecord, id, &value))
        return std::nullopt;
    return value;
}

std::optional<std::string> ClapHostInstance::valueToText (uint32_t id, double value) const
{
    // The zeroed buffer and strnlen keep the string within the buffer even when the plug-in writes
    // no terminating zero.
    char text[clap::nameSize] = {};
    FpuGuard guard;
    if (params == nullptr || ! params->value_to_text (pluginRecord, id, value, text, sizeof text))
        return std::nullopt;
    return std::string (text, strnlen (text, sizeof text));
}

std::optional<double> ClapHostInstance::textToValue (uint32_t id, const std::string& text) const
{
    double value = 0.0;
    FpuGuard guard;
    if (params == nullptr || ! params->text_to_value (pluginRecord, id, text.c_str(), &value))
        return std::nullopt;
    return value;
}

// Without a params extension the changes are dropped and nothing is recorded.
void ClapHostInstance::flush (const std::vector<ClapParamChange>& changes)
{
    if (params == nullptr)
        return;

    auto values = valueEvents (changes);
    InputList in;
    for (auto& v : values)
    {
        // A flush has no audio block, so each change is placed at frame 0 whatever time it
        // carried.
        v.header.time = 0;
        in.events.push_back (&v.header);
    }

    OutputList out;
    // Output events are stamped with the calling thread and marked as coming from a flush, so
    // callers can tell them from process output.
    out.onMainThread = isMainThread();
    out.fromFlush = true;

    {
        FpuGuard guard;
        params->flush (pluginRecord, &in.record, &out.record);
    }

    std::lock_guard<std::mutex> lock (recordLock);
    events.insert (events.end(), out.events.begin(), out.events.end());
}

// Resolves a name three ways, in this order: an all-digit name is a parameter index, then an exact
// display name, then a name from the saved state.
uint32_t ClapHostInstance::resolveParameter (const std::string& name)
{
    const uint32_t count = parameterCount();

    if (! name.empty() && std::all_of (name.begin(), name.end(), [] (char c) { return c >= '0' && c <= '9'; }))
    {
        const unsigned long index = std::stoul (name);
        if (index >= count)
            throw HostError ("no parameter " + name + ": the plug-in has " + std::to_string (count));
        return (uint32_t) index;
    }

    // Exact matches against each ParamInfo name; two or more matches throw instead of picking one.
    std::vector<uint32_t> matches;
    for (uint32_t i = 0; i < count; ++i)
        if (auto info = parameterInfo (i); info && name == info->name)
            matches.push_back (info->id);

    if (matches.size() == 1)
        return matches.front();
    if (matches.size() > 1)
        throw HostError ("parameter name '" + name + "' is ambiguous");

    // The state document's attribute names, when they line up with the parameters.
    if (auto saved = saveState())
    {
        // Reads attribute names from the state text: each name runs from a space to the next '=',
        // and its quoted value is skipped before the next space is searched, so spaces inside
        // values are ignored. Example: <X Version="1" Gain="0.5"/> gives Version and Gain, and
        // Gain is left at position 0 once Version is removed.
        const std::string text (saved->begin(), saved->end());
        std::vector<std::string> names;
        size_t at = text.find (' ');

        while (at != std::string::npos)
        {
            const size_t eq = text.find ('=', at);
            if (eq == std::string::npos)
                break;
            names.push_back (text.substr (at + 1, eq - at - 1));
            const size_t open = text.find ('"', eq);
            const size_t close = open == std::string::npos ? open : text.find ('"', open + 1);
            if (close == std::string::npos)
                break;
            at = text.find (' ', close);
        }

        names.erase (std::remove_if (names.begin(), names.end(), [] (const std::string& n)
                                     { return n == "Version" || n == "programName"; }),
                     names.end());

        // Parameters a state leaves out (the time mode while it is jump) come last.
        if (names.size() <= count)
            for (uint32_t i = 0; i < (uint32_t) names.size(); ++i)
                if (names[i] == name)
                    if (auto info = parameterInfo (i))
                        return info->id;
    }

    throw HostError ("the plug-in has no parameter '" + name + "'");
}

//==============================================================================
std::optional<std::vector<uint8_t>> ClapHostInstance::saveState() const
{
    // Without a state extension there is nothing to save, and the result is nullopt rather than
    // empty bytes.
    if (state == nullptr)
        return std::nullopt;

    std::vector<uint8_t> bytes;
    clap::OStream stream {};
    stream.ctx = &bytes;
    stream.write = [] (const clap::OStream* s, const void* buffer, uint64_t size) -> int64_t
    {
        auto& out = *static_cast<std::vector<uint8_t>*> (s->ctx);
        // Takes at most 1000 bytes a call, as streams may: the plug-in must go on writing.
        const uint64_t n = std::min<uint64_t> (size, 1000);
        // Returning fewer bytes than asked tests that the plug-in loops until everything is
        // written.
        const auto* b = static_cast<const uint8_t*> (buffer);
        out.insert (out.end(), b, b + n);
        return (int64_t) n;
    };

    FpuGuard guard;
    if (! state->save (pluginRecord, &stream))
        return std::nullopt;
    return bytes;
}

bool ClapHostInstance::loadState (const std::vector<uint8_t>& bytes)
{
    if (state == nullptr)
        return false;

    // position is the offset of the next unread byte and only moves forward.
    struct Reader
    {
        const std::vector<uint8_t>* bytes;
        size_t position = 0;
    } reader { &bytes };

    clap::IStream stream {};
    stream.ctx = &reader;
    stream.read = [] (const clap::IStream* s, void* buffer, uint64_t size) -> int64_t
    {
        auto& r = *static_cast<Reader*> (s->ctx);
        // Gives at most 700 bytes a call: the plug-in must go on reading.
        const size_t n = (size_t) std::min<uint64_t> ({ size, 700, (uint64_t) (r.bytes->size() - r.position) });
        if (n == 0)
            return 0;
        std::memcpy (buffer, r.bytes->data() + r.position, n);
        r.position += n;
        return (int64_t) n;
    };

    FpuGuard guard;
    return state->load (pluginRecord, &stream);
}

std::optional<uint32_t> ClapHostInstance::latency() const
{
    // Unlike the other extensions, latency and tail are looked up again on each call.
    const auto* ext = static_cast<const clap::PluginLatency*> (extension (clap::extLatency));
    if (ext == nullptr)
        return std::nullopt;
    FpuGuard guard;
    return ext->get (pluginRecord);
}

std::optional<uint32_t> ClapHostInstance::tail() const
{
    const auto* ext = static_cast<const clap::PluginTail*> (extension (clap::extTail));
    if (ext == nullptr)
        return std::nullopt;
    FpuGuard guard;
    return ext->get (pluginRecord);
}

//==============================================================================
bool ClapHostInstance::guiCreate()
{
    FpuGuard guard;
    // Only embedded X11 windows are offered; false asks for a window that is not floating.
    return gui != nullptr && gui->is_api_supported (pluginRecord, clap::windowApiX11, false)
        && gui->create (pluginRecord, clap::windowApiX11, false);
}

bool ClapHostInstance::guiSetParent (unsigned long window)
{
    clap::Window w {};
    w.api = clap::windowApiX11;
    w.x11 = window;
    FpuGuard guard;
    return gui != nullptr && gui->set_parent (pluginRecord, &w);
}

bool ClapHostInstance::guiShow()
{
    FpuGuard guard;
    return gui != nullptr && gui->show (pluginRecord);
}

std::optional<std::pair<uint32_t, uint32_t>> ClapHostInstance::guiSize()
{
    uint32_t w = 0, h = 0;
    FpuGuard guard;
    if (gui == nullptr || ! gui->get_size (pluginRecord, &w, &h))
        return std::nullopt;
    return std::make_pair (w, h);
}

bool ClapHostInstance::guiSetScale (double scale)
{
    FpuGuard guard;
    return gui != nullptr && gui->set_scale (pluginRecord, scale);
}

void ClapHostInstance::guiDestroy()
{
    if (gui == nullptr)
        return;
    FpuGuard guard;
    gui->destroy (pluginRecord);
}

//==============================================================================
int64_t ClapHostInstance::nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

void ClapHostInstance::runMainThread()
{
    // exchange clears the request while reading it, so several requests before this call give a
    // single on_main_thread.
    if (callbackWanted.exchange (false))
    {
        FpuGuard guard;
        pluginRecord->on_main_thread (pluginRecord);
    }

    // Due timers are collected first because on_timer may register or unregister timers and so
    // change timerTable mid-loop. The next due time counts from now, so a late call fires each
    // timer once rather than catching up.
    const int64_t now = nowMs();
    std::vector<clap::Id> due;
    for (auto& [id, timer] : timerTable)
        if (now >= timer.nextDueMs)
        {
            timer.nextDueMs = now + timer.periodMs;
            due.push_back (id);
        }

    for (const auto id : due)
        if (timers != nullptr)
        {
            FpuGuard guard;
            timers->on_timer (pluginRecord, id);
        }

    // The watched descriptors, without waiting: each ready one is reported once.
    std::vector<pollfd> ready;
    // poll with a zero timeout never waits; a descriptor only flagged for an error still reports
    // POLLERR, POLLHUP or POLLNVAL.
    for (const auto& [fd, flags] : fdTable)
        ready.push_back ({ fd, (short) (((flags & clap::fdRead) != 0 ? POLLIN : 0) | ((flags & clap::fdWrite) != 0 ? POLLOUT : 0)), 0 });
    if (! ready.empty() && ::poll (ready.data(), ready.size(), 0) > 0 && fdSupport != nullptr)
        for (const auto& p : ready)
            if (p.revents != 0 && fdTable.count (p.fd) != 0)
            {
                // Ready reads and writes map to the CLAP read and write flags, and error, hang-up
                // or an invalid descriptor to fdError.
                const uint32_t flags = ((p.revents & POLLIN) != 0 ? clap::fdRead : 0u)
                                     | ((p.revents & POLLOUT) != 0 ? clap::fdWrite : 0u)
                                     | ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 ? clap::fdError : 0u);
                FpuGuard guard;
                fdSupport->on_fd (pluginRecord, p.fd, flags);
            }

    // A host that is not processing answers a flush request itself.
    if (flushWanted.exchange (false) && ! processing)
        flush();
}

// The descriptors come out in fdTable's own order, so a caller can wait on them before calling
// runMainThread.
std::vector<int> ClapHostInstance::watchedFds() const
{
    std::vector<int> fds;
    for (const auto& entry : fdTable)
        fds.push_back (entry.first);
    return fds;
}

std::vector<ClapOutputEvent> ClapHostInstance::outputEvents() const
{
    std::lock_guard<std::mutex> lock (recordLock);
    return events;
}

void ClapHostInstance::clearOutputEvents()
{
    std::lock_guard<std::mutex> lock (recordLock);
    events.clear();
}

std::vector<std::string> ClapHostInstance::threadViolations() const
{
    std::lock_guard<std::mutex> lock (recordLock);
    return violations;
}

// This only records the offending call; callbacks that must refuse an off-thread call check
// isMainThread again themselves.
void ClapHostInstance::requireMainThread (const char* call)
{
    if (! isMainThread())
    {
        std::lock_guard<std::mutex> lock (recordLock);
        violations.push_back (call);
    }
}

//==============================================================================
ClapHostInstance& ClapHostInstance::of (const clap::Host* host) noexcept
{
    // host_data was set to the instance in the constructor, so this is valid while that instance
    // lives.
    return *static_cast<ClapHostInstance*> (host->host_data);
}

const void* ClapHostInstance::hostExtension (const clap::Host*, const char* id)
{
    // The records are built once and shared by every instance, since each callback finds its
    // instance through the host pointer.
    static const clap::HostThreadCheck threadCheck { hostIsMainThread, hostIsAudioThread };
    static const clap::HostParams hostParams { hostParamsRescan, hostParamsClear, hostParamsRequestFlush };
    static const clap::HostState hostState { hostStateMarkDirty };
    static const clap::HostTimerSupport timerSupport { hostRegisterTimer, hostUnregisterTimer };
    static const clap::HostPosixFdSupport posixFds { hostRegisterFd, hostModifyFd, hostUnregisterFd };
    static const clap::HostGui hostGui { hostGuiResizeHintsChanged, hostGuiRequestResize, hostGuiRequestShow,
                                         hostGuiRequestHide, hostGuiClosed };
    static const clap::HostLatency latencyChanged { hostLatencyChanged };
    static const clap::HostTail tailChanged { hostTailChanged };

    if (id == nullptr)
        return nullptr;
    if (std::strcmp (id, clap::extThreadCheck) == 0) return &threadCheck;
    if (std::strcmp (id, clap::extParams) == 0) return &hostParams;
    if (std::strcmp (id, clap::extState) == 0) return &hostState;
    if (std::strcmp (id, clap::extTimerSupport) == 0) return &timerSupport;
    if (std::strcmp (id, clap::extPosixFdSupport) == 0) return &posixFds;
    if (std::strcmp (id, clap::extGui) == 0) return &hostGui;
    if (std::strcmp (id, clap::extLatency) == 0) return &latencyChanged;
    if (std::strcmp (id, clap::extTail) == 0) return &tailChanged;
    return nullptr;
}

// Restart and process requests are accepted and ignored.
void ClapHostInstance::hostRequestRestart (const clap::Host*) {}
void ClapHostInstance::hostRequestProcess (const clap::Host*) {}

// The counter keeps every request, while the flag merges them into one on_main_thread at the next
// runMainThread.
void ClapHostInstance::hostRequestCallback (const clap::Host* h)
{
    auto& self = of (h);
    ++self.callbackRequests;
    self.callbackWanted = true;
}

bool ClapHostInstance::hostIsMainThread (const clap::Host* h)
{
    return of (h).isMainThread();
}

bool ClapHostInstance::hostIsAudioThread (const clap::Host* h)
{
    auto& self = of (h);
    return self.inProcess.load() && std::this_thread::get_id() == self.audioThread.load();
}

void ClapHostInstance::hostParamsRescan (const clap::Host* h, uint32_t)
{
    auto& self = of (h);
    self.requireMainThread ("params.rescan");
    ++self.rescans;
}

void ClapHostInstance::hostParamsClear (const clap::Host* h, clap::Id, uint32_t)
{
    of (h).requireMainThread ("params.clear");
}

// Allowed from any thread, so no violation is recorded; runMainThread serves the request when not
// processing.
void ClapHostInstance::hostParamsRequestFlush (const clap::Host* h)
{
    auto& self = of (h);
    ++self.flushRequests;
    self.flushWanted = true;
}

void ClapHostInstance::hostStateMarkDirty (const clap::Host* h)
{
    auto& self = of (h);
    self.requireMainThread ("state.mark_dirty");
    ++self.dirtyMarks;
}

bool ClapHostInstance::hostRegisterTimer (const clap::Host* h, uint32_t periodMs, clap::Id* id)
{
    auto& self = of (h);
    self.requireMainThread ("timer-support.register_timer");
    // A call off the main thread is both recorded as a violation and refused.
    if (id == nullptr || ! self.isMainThread())
        return false;
    *id = self.nextTimerId++;
    // The period is clamped to 1 ms for rescheduling, but the first due time uses the raw value:
    // period 0 is due at once, then every 1 ms.
    self.timerTable[*id] = { std::max<uint32_t> (periodMs, 1), nowMs() + periodMs };
    return true;
}

bool ClapHostInstance::hostUnregisterTimer (const clap::Host* h, clap::Id id)
{
    auto& self = of (h);
    self.requireMainThread ("timer-support.unregister_timer");
    return self.isMainThread() && self.timerTable.erase (id) > 0;
}

bool ClapHostInstance::hostRegisterFd (const clap::Host* h, int fd, uint32_t flags)
{
    auto& self = of (h);
    self.requireMainThread ("posix-fd-support.register_fd");
    // A negative descriptor, or one already registered, is refused; changing its flags needs
    // modify_fd.
    if (! self.isMainThread() || fd < 0 || self.fdTable.count (fd) != 0)
        return false;
    self.fdTable[fd] = flags;
    return true;
}

bool ClapHostInstance::hostModifyFd (const clap::Host* h, int fd, uint32_t flags)
{
    auto& self = of (h);
    self.requireMainThread ("posix-fd-support.modify_fd");
    const auto found = self.fdTable.find (fd);
    if (! self.isMainThread() || found == self.fdTable.end())
        return false;
    found->second = flags;
    return true;
}

bool ClapHostInstance::hostUnregisterFd (const clap::Host* h, int fd)
{
    auto& self = of (h);
    self.requireMainThread ("posix-fd-support.unregister_fd");
    return self.isMainThread() && self.fdTable.erase (fd) > 0;
}

void ClapHostInstance::hostGuiResizeHintsChanged (const clap::Host* h)
{
    of (h).requireMainThread ("gui.resize_hints_changed");
}

bool ClapHostInstance::hostGuiRequestResize (const clap::Host* h, uint32_t width, uint32_t height)
{
    auto& self = of (h);
    self.requireMainThread ("gui.request_resize");
    // resizeMutex, separate from recordLock, guards the request list, which guiResizeRequests
    // copies; the answer follows acceptGuiResize.
    const std::lock_guard<std::mutex> lock (self.resizeMutex);
    self.resizeRequests.emplace_back (width, height);
    return self.acceptGuiResize.load();
}

std::vector<std::pair<uint32_t, uint32_t>> ClapHostInstance::guiResizeRequests() const
{
    const std::lock_guard<std::mutex> lock (resizeMutex);
    return resizeRequests;
}
// Show and hide requests are always refused, and a closed notice is ignored.
bool ClapHostInstance::hostGuiRequestShow (const clap::Host*) { return false; }
bool ClapHostInstance::hostGuiRequestHide (const clap::Host*) { return false; }
void ClapHostInstance::hostGuiClosed (const clap::Host*, bool) {}

void ClapHostInstance::hostLatencyChanged (const clap::Host* h)
{
    of (h).requireMainThread ("latency.changed");
}

void ClapHostInstance::hostTailChanged (const clap::Host* h)
{
    auto& self = of (h);
    self.requireMainThread ("tail.changed");
    ++self.tailChanges;
}

} // namespace qvhost
