#pragma once
#include "clap/ClapAbi.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qvhost
{

/** One loaded CLAP module file: the library, its clap_entry (initialised with the file's
    path) and its plug-in factory. deinit runs and the library is unloaded when the last
    owner lets go; keep it alive while any instance made from it exists. */
class ClapModule
{
public:
    /** Throws HostError with a one-line reason when the file is no loadable CLAP module. */
    static std::shared_ptr<ClapModule> load (const std::string& path);
    ~ClapModule();

    ClapModule (const ClapModule&) = delete;
    ClapModule& operator= (const ClapModule&) = delete;

    const std::string& path() const noexcept { return filePath; }
    const clap::PluginEntry& entry() const noexcept { return *entryRecord; }
    const clap::PluginFactory& factory() const noexcept { return *factoryRecord; }
    uint32_t pluginCount() const;
    const clap::PluginDescriptor* descriptor (uint32_t index) const;

private:
    ClapModule() = default;

    std::string filePath;
    void* handle = nullptr;
    const clap::PluginEntry* entryRecord = nullptr;
    const clap::PluginFactory* factoryRecord = nullptr;
    bool initialised = false;
};

/** A module name ends in ".clap". */
bool isClapModulePath (const std::string& path);

/** An event the plug-in sent out (process or params.flush), with where it came from. */
struct ClapOutputEvent
{
    uint16_t type = 0;
    uint32_t param = 0;
    double value = 0.0;
    bool onMainThread = false;
    bool fromFlush = false;
};

/** A parameter value for a process call: the parameter, the value and its sample offset. */
struct ClapParamChange
{
    uint32_t time = 0;
    uint32_t param = 0;
    double value = 0.0;
};

/** The transport a host hands to a process call. */
struct ClapTransportState
{
    double tempo = 120.0;
    bool hasTempo = true;
    uint16_t timeSigNumerator = 4, timeSigDenominator = 4;
    bool hasTimeSignature = true;
    bool playing = false, recording = false;
    double samplePosition = 0.0;
    double sampleRate = 44100.0;

    clap::EventTransport toEvent() const noexcept;
};

/** One plug-in made by a CLAP module's factory, and the host it talks to.

    The thread that makes it is the host's main thread. The host side offers thread-check,
    params (rescan, clear, request_flush), state (mark_dirty), timer-support,
    posix-fd-support, gui and latency/tail; it records which of those calls came, and any that
    came on a thread CLAP does not allow for it. `runMainThread` does what a host's main loop
    would: on_main_thread after request_callback, due timers, on_fd for the watched
    descriptors that are ready, and params.flush after request_flush while not processing.
    Process calls may come from any one other thread at a time (the audio thread). */
class ClapHostInstance
{
public:
    /** Creates and initialises the module's plug-in pluginId (or its first one). Throws
        HostError when the factory gives none or init fails. */
    explicit ClapHostInstance (std::shared_ptr<ClapModule> module, const std::string& pluginId = {});
    ~ClapHostInstance();

    ClapHostInstance (const ClapHostInstance&) = delete;
    ClapHostInstance& operator= (const ClapHostInstance&) = delete;

    const clap::Plugin& plugin() const noexcept { return *pluginRecord; }
    const clap::PluginDescriptor& descriptor() const noexcept { return *pluginRecord->desc; }
    const void* extension (const char* id) const;

    // Lifecycle (main thread), and processing (audio thread).
    bool activate (double sampleRate, uint32_t maxFrames);
    void deactivate();
    bool isActive() const noexcept { return active; }
    bool startProcessing();
    void stopProcessing();

    /** One process call over stereo arrays (in place when inputs == outputs), with these
        parameter changes (sorted by time) and the transport, or none. Starts processing first. */
    clap::ProcessStatus process (float* const* inputs, float* const* outputs, uint32_t frames,
                                 const std::vector<ClapParamChange>& changes = {},
                                 const std::optional<ClapTransportState>& transport = std::nullopt);

    // params
    uint32_t parameterCount() const;
    std::optional<clap::ParamInfo> parameterInfo (uint32_t index) const;
    std::optional<double> parameterValue (uint32_t id) const;
    std::optional<std::string> valueToText (uint32_t id, double value) const;
    std::optional<double> textToValue (uint32_t id, const std::string& text) const;
    /** params.flush with these changes (times ignored); the plug-in's output events are kept. */
    void flush (const std::vector<ClapParamChange>& changes = {});
    /** The parameter of this name: an index, the name the plug-in gives, or the attribute name
        the plug-in's state document gives it (when the document names every parameter in
        order). Throws HostError for an unknown or ambiguous one. */
    uint32_t resolveParameter (const std::string& name);

    // state
    std::optional<std::vector<uint8_t>> saveState() const;
    bool loadState (const std::vector<uint8_t>& bytes);

    // latency, tail
    std::optional<uint32_t> latency() const;
    std::optional<uint32_t> tail() const;

    // gui
    bool guiCreate();
    bool guiSetParent (unsigned long window);
    bool guiShow();
    std::optional<std::pair<uint32_t, uint32_t>> guiSize();
    bool guiSetScale (double scale);
    void guiDestroy();
    /** How the host answers gui.request_resize (no by default), and the sizes asked for. */
    void setGuiResizeAnswer (bool accept) noexcept { acceptGuiResize = accept; }
    std::vector<std::pair<uint32_t, uint32_t>> guiResizeRequests() const;

    /** What a host's main loop does between other work; call on the main thread. */
    void runMainThread();

    /** The descriptors the plug-in asked this host to watch (posix-fd-support). */
    std::vector<int> watchedFds() const;
    /** The timers the plug-in has registered. */
    size_t timerCount() const noexcept { return timerTable.size(); }

    // Records.
    std::vector<ClapOutputEvent> outputEvents() const;
    void clearOutputEvents();
    int requestFlushCount() const noexcept { return flushRequests.load(); }
    int callbackRequestCount() const noexcept { return callbackRequests.load(); }
    int markDirtyCount() const noexcept { return dirtyMarks.load(); }
    int rescanCount() const noexcept { return rescans.load(); }
    int tailChangeCount() const noexcept { return tailChanges.load(); }
    /** Host calls that came on a thread CLAP does not allow for them, by name. */
    std::vector<std::string> threadViolations() const;
    bool isMainThread() const noexcept { return std::this_thread::get_id() == mainThread; }

private:
    struct Timer
    {
        uint32_t periodMs;
        int64_t nextDueMs;
    };

    static ClapHostInstance& of (const clap::Host* host) noexcept;
    static const void* QV_CLAPCALL hostExtension (const clap::Host*, const char* id);
    static void QV_CLAPCALL hostRequestRestart (const clap::Host*);
    static void QV_CLAPCALL hostRequestProcess (const clap::Host*);
    static void QV_CLAPCALL hostRequestCallback (const clap::Host*);
    static bool QV_CLAPCALL hostIsMainThread (const clap::Host*);
    static bool QV_CLAPCALL hostIsAudioThread (const clap::Host*);
    static void QV_CLAPCALL hostParamsRescan (const clap::Host*, uint32_t);
    static void QV_CLAPCALL hostParamsClear (const clap::Host*, clap::Id, uint32_t);
    static void QV_CLAPCALL hostParamsRequestFlush (const clap::Host*);
    static void QV_CLAPCALL hostStateMarkDirty (const clap::Host*);
    static bool QV_CLAPCALL hostRegisterTimer (const clap::Host*, uint32_t periodMs, clap::Id* id);
    static bool QV_CLAPCALL hostUnregisterTimer (const clap::Host*, clap::Id id);
    static bool QV_CLAPCALL hostRegisterFd (const clap::Host*, int fd, uint32_t flags);
    static bool QV_CLAPCALL hostModifyFd (const clap::Host*, int fd, uint32_t flags);
    static bool QV_CLAPCALL hostUnregisterFd (const clap::Host*, int fd);
    static void QV_CLAPCALL hostGuiResizeHintsChanged (const clap::Host*);
    static bool QV_CLAPCALL hostGuiRequestResize (const clap::Host*, uint32_t, uint32_t);
    static bool QV_CLAPCALL hostGuiRequestShow (const clap::Host*);
    static bool QV_CLAPCALL hostGuiRequestHide (const clap::Host*);
    static void QV_CLAPCALL hostGuiClosed (const clap::Host*, bool);
    static void QV_CLAPCALL hostLatencyChanged (const clap::Host*);
    static void QV_CLAPCALL hostTailChanged (const clap::Host*);

    void requireMainThread (const char* call);
    static int64_t nowMs();

    std::shared_ptr<ClapModule> moduleRef;
    clap::Host hostRecord {};
    const clap::Plugin* pluginRecord = nullptr;
    const clap::PluginParams* params = nullptr;
    const clap::PluginState* state = nullptr;
    const clap::PluginGui* gui = nullptr;
    const clap::PluginTimerSupport* timers = nullptr;
    const clap::PluginPosixFdSupport* fdSupport = nullptr;

    std::thread::id mainThread;
    std::atomic<std::thread::id> audioThread {};
    bool active = false;
    std::atomic<bool> processing { false };
    std::atomic<bool> inProcess { false };

    std::atomic<int> flushRequests { 0 }, callbackRequests { 0 }, dirtyMarks { 0 }, rescans { 0 }, tailChanges { 0 };
    std::atomic<bool> acceptGuiResize { false };
    mutable std::mutex resizeMutex;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;   // under resizeMutex
    std::atomic<bool> flushWanted { false }, callbackWanted { false };

    mutable std::mutex recordLock;
    std::vector<ClapOutputEvent> events;
    std::vector<std::string> violations;
    std::map<clap::Id, Timer> timerTable;   // main thread only
    std::map<int, uint32_t> fdTable;        // main thread only: descriptor, flags
    clap::Id nextTimerId = 1;
};

} // namespace qvhost
