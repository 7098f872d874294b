#pragma once
#include "vst3/Vst3Base.h"
#include <atomic>
#include <cstdint>
#include <juce_events/juce_events.h>
#include <memory>

class Vst3Plugin;
class Vst3EditorWindow;
class Vst3RunLoopEvents;

/** The editor in the host's window: an X11 window ID on Linux, an HWND on
    Windows. On Linux the run loop the host offers through its frame runs
    the editor: JUCE's descriptors (its message queue, its X connection) are
    watched by it and its timer runs their handlers too, so painting, mouse
    and timers happen on the thread the host calls the view on. A host
    without a run loop gets the module's own message thread, as the other
    formats do. What the editor asks of the host (the edits, a new size) is
    handed over on the host's own thread: the run loop's timer on Linux, a
    timer on the message thread on Windows, which there is the host's window
    thread. */
class Vst3View final : public Steinberg::IPlugView,
                       public Steinberg::IPlugViewContentScaleSupport
#if ! defined(_WIN32)
                     , public Steinberg::Linux::ITimerHandler
#endif
{
public:
    explicit Vst3View (Vst3Plugin& owner);
    ~Vst3View();

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API isPlatformTypeSupported (Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API attached (void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API onWheel (float) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API onKeyDown (Steinberg::char16, Steinberg::int16, Steinberg::int16) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API onKeyUp (Steinberg::char16, Steinberg::int16, Steinberg::int16) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API getSize (Steinberg::ViewRect* size) override;
    Steinberg::tresult PLUGIN_API onSize (Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API onFocus (Steinberg::TBool) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API setFrame (Steinberg::IPlugFrame* frame) override;
    Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API checkSizeConstraint (Steinberg::ViewRect* rect) override;

    Steinberg::tresult PLUGIN_API setContentScaleFactor (ScaleFactor factor) override;

    /** The host's thread: the edits and a new size for the host. */
    void PLUGIN_API onTimer()
#if ! defined(_WIN32)
        override
#endif
        ;

    /** The editor's window asks for this size (message thread). */
    void editorResized (int width, int height);

    /** The editor's window needs this size for a new scale (message thread);
        the host's frame is asked on the host's thread. */
    void scaleResizeWanted (int step, int width, int height);

    static constexpr int hostTimerMs = 20;

private:
    void closeEditor();
    /** The size getSize gives before the editor is open. */
    void sizeForOpening();
    /** Asks the host's frame for the room a new scale needs (the host's thread). */
    void deliverScaleResize();

    Vst3Plugin& plugin;
    vst3::RefCount refCount;
    Steinberg::IPlugFrame* frame = nullptr;
#if ! defined(_WIN32)
    Steinberg::Linux::IRunLoop* runLoop = nullptr;
    std::unique_ptr<Vst3RunLoopEvents> hostEvents;   // while the run loop has the messages
    bool timerRegistered = false;
#endif
    std::unique_ptr<Vst3EditorWindow> window;   // message thread only
    std::unique_ptr<juce::Timer> windowsTimer;
    bool open = false;

    std::atomic<int> width, height;
    std::atomic<bool> resizeWanted { false };
    std::atomic<int> hostStep { 0 };                // the host's scale in percent, 0 until it gives one
    std::atomic<int64_t> scaleResize { 0 };         // step << 32 | width << 16 | height, 0 for none
};
