#pragma once
#include "clap/ClapAbi.h"
#include "core/BlockDriver.h"
#include "editor/ProductInstance.h"
#include "core/FilterNativeCallbacks.h"
#include "core/GestureTracker.h"
#include "core/HostPosition.h"
#include "core/HostThreadQueue.h"
#include "processor/DemoJuceFilter.h"
#include "processor/HostParameterTable.h"
#include "processor/TailWatch.h"

#include <atomic>
#include <memory>
#include <vector>

class ClapEditorHost;

/** One CLAP instance: the plug-in record the host holds, around the same
    processor the other front doors wrap.

    Audio: a process call runs the processor over the host's channel arrays,
    split at the times of the parameter and transport events it carries, so
    each change takes effect at its sample. The transport of the call (or of
    the last transport event before a split) is the processor's host
    position; a call without one is a host without time information.

    Threads, as CLAP assigns them: everything but process, reset and
    (while active) params.flush runs on the host's main thread. The
    processor's own JUCE work (its change messages, the editor) runs on the
    module's message thread, as in the other front doors. The editor's
    gestures leave as output events of the next process or params.flush
    (asked for with params.request_flush, which any thread may call); the
    host calls that must come on the main thread (state.mark_dirty) wait
    for on_main_thread, asked for with request_callback, or for the timer
    the editor registers with the host. */
class ClapInstance final : public FilterNativeCallbacks,
                           private GestureTracker::Sink
{
public:
    ClapInstance (const clap::Host* host, const clap::PluginDescriptor* descriptor);
    ~ClapInstance() override;

    const clap::Plugin* plugin() const noexcept { return &record; }
    static ClapInstance& of (const clap::Plugin* plugin) noexcept
    {
        return *static_cast<ClapInstance*> (plugin->plugin_data);
    }

    DemoJuceFilter& processor() noexcept { return *filter; }
    const clap::Host* host() const noexcept { return hostRecord; }

    // The plug-in record's operations.
    bool init();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    clap::ProcessStatus process (const clap::Process& process);
    const void* extension (const char* id);
    void onMainThread();

    // params
    bool parameterInfo (uint32_t index, clap::ParamInfo& info) const;
    bool parameterValue (clap::Id id, double& value);
    bool valueToText (clap::Id id, double value, char* buffer, uint32_t capacity);
    bool textToValue (clap::Id id, const char* text, double& value);
    void flush (const clap::InputEvents* in, const clap::OutputEvents* out);

    // state
    bool saveState (const clap::OStream& stream);
    bool loadState (const clap::IStream& stream);

    /** preset-load: a starter preset (kind plugin, by its load key) or a
        program preset file (kind file); refused, changing nothing, as a
        state the plug-in cannot read. */
    bool loadPreset (uint32_t kind, const char* location, const char* loadKey);

    /** Frames the sound goes on after the input falls silent. */
    uint32_t tailFrames();

    // FilterNativeCallbacks
    bool queryHostPosition (HostPosition& position) override;
    void reportParameterChange (int index, float given) override;
    void beginParameterGesture() override;
    void endParameterGesture() override;
    void reportTimeModeChoice (int mode) override;

    /** The host's own thread check, where it offers one: false only when it
        says this is not its main thread. */
    bool onHostMainThread() const;

    /** Work the host asked for on its main thread (the editor's timer too). */
    void runMainThreadWork();

    ClapEditorHost* editor() noexcept { return editorHost.get(); }

    /** Makes the editor (gui.create): false, with none left, when there is none. */
    bool createEditor();
    void destroyEditor();

    /** The transport as a HostPosition; public so it can be checked alone. */
    static void convertTransport (const clap::EventTransport& transport, HostPosition& position) noexcept;

    /** The longest state a host may hand back. */
    static constexpr size_t maxStateBytes = 16u << 20;

private:
    /** A program chunk, or the document it holds; false (nothing changed)
        for anything the processor would refuse as a program chunk. */
    bool loadProgram (const uint8_t* data, size_t size);

    /** Applies one input event; true when it was a parameter or transport event. */
    bool applyEvent (const clap::EventHeader& event) noexcept;
    void pushOutputEvents (const clap::OutputEvents* out) noexcept;

    /** A parameter event the editor causes, on its way to the host's next
        process or params.flush. */
    struct OutgoingEvent
    {
        enum class Kind : uint8_t { gestureBegin, value, gestureEnd };
        Kind kind = Kind::value;
        uint32_t param = 0;
        double value = 0.0;
    };

    void queueEvent (const OutgoingEvent& event);

    // GestureTracker::Sink: the editor's gestures as parameter events.
    void begin (int index) override { queueEvent ({ OutgoingEvent::Kind::gestureBegin, (uint32_t) index, 0.0 }); }
    void value (int index, double v) override { queueEvent ({ OutgoingEvent::Kind::value, (uint32_t) index, v }); }
    void end (int index) override { queueEvent ({ OutgoingEvent::Kind::gestureEnd, (uint32_t) index, 0.0 }); }
    clap::Plugin record {};
    const clap::Host* hostRecord;

    ProductInstance product { *this };
    DemoJuceFilter* const filter = &product.processor();
    BlockDriver* const driver = &product.driver();
    double activeSampleRate = 44100.0;
    int activeMaxFrames = 0;
    std::atomic<bool> active { false };

    // The position the processor asks for during a process call (audio thread only).
    clap::EventTransport transport {};
    bool transportKnown = false;
    TempoMemory tempoMemory;

    // The host's extensions, as found at init (null when not offered).
    const clap::HostParams* hostParams = nullptr;
    const clap::HostState* hostState = nullptr;
    const clap::HostThreadCheck* hostThreadCheck = nullptr;
    const clap::HostTimerSupport* hostTimers = nullptr;
    const clap::HostPosixFdSupport* hostFds = nullptr;
    const clap::HostTail* hostTail = nullptr;
    const clap::HostGui* hostGui = nullptr;

    HostThreadQueue<OutgoingEvent> outgoing;
    std::atomic<bool> dirtyPending { false };

    TailWatch tailWatch;

    // The editor's gestures (message thread only).
    GestureTracker gestures { HostParameterTable::count };

    std::unique_ptr<ClapEditorHost> editorHost;
};
