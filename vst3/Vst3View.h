#pragma once
#include "vst3/Vst3Base.h"
#include "editor/HostedEditor.h"
#include <memory>

class AudioFilterBase;
class Vst3View;
namespace juce { class Timer; }
class Vst3RunLoopEvents;

/** What the view needs of the component that made it. */
class Vst3ViewOwner
{
public:
    virtual ~Vst3ViewOwner() = default;

    /** The object the view keeps alive while it exists (addRef, release). */
    virtual Steinberg::FUnknown& viewOwnerObject() = 0;
    virtual AudioFilterBase& viewProcessor() = 0;

    /** A turn on the host's thread: the edits the editor queued go to the host. */
    virtual void viewHostTurn() = 0;

    /** The view is going; it is not to be handed out any more. */
    virtual void viewClosed (Vst3View& view) = 0;
};

/** The editor in the host's window: an X11 window ID on Linux, an HWND on
    Windows; the hosted editor on the host's frame. On Linux the run loop
    the host offers through its frame runs the editor: JUCE's descriptors
    (its message queue, its X connection) are watched by it and its timer
    runs their handlers too, so painting, mouse and timers happen on the
    thread the host calls the view on. A host without a run loop gets the
    module's own message thread, as the other formats do. What the editor
    asks of the host (the edits, a new size) is handed over on the host's
    own thread: the run loop's timer on Linux, a timer on the message thread
    on Windows, which there is the host's window thread. */
class Vst3View final : public Steinberg::IPlugView,
                       public Steinberg::IPlugViewContentScaleSupport,
#if ! defined(_WIN32)
                       public Steinberg::Linux::ITimerHandler,
#endif
                       private EditorHostSide
{
public:
    explicit Vst3View (Vst3ViewOwner& owner);
    ~Vst3View() override;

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

    /** The host's timer (its run loop): the editor's turn on the host's thread. */
    void PLUGIN_API onTimer()
#if ! defined(_WIN32)
        override
#endif
        ;

private:
    void closeEditor();

    // EditorHostSide, on the host's thread.
    bool requestResize (int width, int height) override;
    bool offersEventLoop() override;
    bool watchFd (int fd) override;
    void unwatchFd (int fd) override;
    bool startTimer (int periodMs) override;
    void stopTimer() override;
    void onHostTimer() override { owner.viewHostTurn(); }

    Vst3ViewOwner& owner;
    vst3::RefCount refCount;
    Steinberg::IPlugFrame* frame = nullptr;
#if ! defined(_WIN32)
    Steinberg::Linux::IRunLoop* runLoop = nullptr;
    std::unique_ptr<Vst3RunLoopEvents> runLoopEvents;
    bool timerRegistered = false;
#else
    std::unique_ptr<juce::Timer> windowsTimer;   // message thread only
#endif
    HostedEditor editor;
};
