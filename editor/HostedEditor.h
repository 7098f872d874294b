#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class AudioFilterBase;
class HostedEditorWindow;
class ScaledEditorWindow;
class HostedEditorLoop;

/** What a front door's host offers its editor; each door implements it on
    its own interface. Every call comes on the host's thread (the one the
    door's own calls come on). */
class EditorHostSide
{
public:
    virtual ~EditorHostSide() = default;

    /** Asks the host to make its window width x height; true when it did. */
    virtual bool requestResize (int width, int height) = 0;

    /** Whether the host runs an event loop for the editor: it watches
        descriptors (watchFd) and runs a timer (startTimer) on its thread,
        and JUCE's messages and window events then go through it. */
    virtual bool offersEventLoop() { return false; }
    virtual bool watchFd (int) { return false; }
    virtual void unwatchFd (int) {}

    /** Asks the host to call HostedEditor::hostTimer every periodMs on its
        thread (a door whose host's thread is the message thread, as on
        Windows, may run a timer there); false when it cannot. */
    virtual bool startTimer (int) { return false; }
    virtual void stopTimer() {}

    /** The door's own work on the host's timer (automation waiting for the
        host's thread, a main-thread callback), after the editor's. */
    virtual void onHostTimer() {}
};

/** A processor's editor inside a host's window, the same for every front
    door: the window it sits in (a child of the host's window at the
    editor's scale; a press in it raises the host's frame), the one open and
    close sequence, the host's scale and the room a new scale needs, and
    the bridge of JUCE's descriptors into a host's event loop.

    The door calls it on the host's thread; the window lives on the
    module's message thread and is only touched there. A new scale (the
    host's or the user's) waits for the host's thread to ask the host for
    room (deliver, or the host's timer); the editor takes it once the host
    said yes, so a host that refuses keeps a working editor at the old size.
    Before the window is in a host's window a new scale is taken at once.

    While open (create to close) it counts as an instance for the module's
    message thread, which paints the editor and runs its timers, unless the
    host's event loop runs them: then JUCE's messages belong to the host's
    thread until the editor closes. */
class HostedEditor
{
public:
    HostedEditor (AudioFilterBase& processor, EditorHostSide& host);
    ~HostedEditor();

    /** Makes the editor, not yet in a host's window; false when the
        processor has none (nothing stays open then). */
    bool create();

    /** Puts the window into the host's (an X11 window id, an HWND), hidden;
        out of any other host window first. */
    bool attach (void* parentWindow);

    /** create, attach, show. */
    bool open (void* parentWindow);

    bool setVisible (bool visible);

    /** Ends the editor: menus dismissed, a modal state ended, the processor
        told, the window out of the host's and gone, JUCE's messages back on
        the module's thread. Does nothing when not open. */
    void close();

    bool isOpen() const noexcept { return opened; }

    /** The size the host's window should have: the open window's, else the
        size the editor opens at (the host's scale, the user's choice, the
        desktop's). */
    void getSize (int& width, int& height) const;

    /** The host's content scale (2.0 is 200 %) at the nearest step. False
        for a factor no step is near, or when the host gave no room for it;
        before the editor opens it is taken for the opening. Asks the host
        for room now: call it on the host's thread. */
    bool setHostScale (double factor);

    /** The host takes its scale back: the editor goes to the user's choice
        or the desktop's (asking the host for room as for a new scale). */
    void withdrawHostScale();

    /** On the host's thread: asks the host for the room a new scale or the
        editor's own size needs, when one waits. */
    void deliver();

    /** The host's timer: JUCE's handlers when the host's loop runs the
        editor, deliver, and the door's onHostTimer. */
    void hostTimer();

    /** A descriptor the host watches for the editor is ready. */
    void hostFdReady (int fd);

    /** The editor window's own native handle (its X window id, its HWND); 0 when closed. */
    uintptr_t nativeWindow() const noexcept { return native.load(); }

    /** Whether the host's event loop runs the editor now. */
    bool inHostLoop() const noexcept { return hostLoop != nullptr; }

    /** The window the editor sits in, null when there is none (message thread). */
    ScaledEditorWindow* getWindow() const noexcept;

    /** The host's timer period: quicker while it runs JUCE's handlers too. */
    static constexpr int hostLoopTimerMs = 20;
    static constexpr int hostTimerMs = 50;

private:
    friend class HostedEditorWindow;

    /** What the window asks of the host (message thread). */
    void wantScaleResize (int step, int width, int height);
    void wantResize (int width, int height);
    void rememberShownSize();

    AudioFilterBase& processor;
    EditorHostSide& host;
    std::unique_ptr<HostedEditorWindow> window;   // message thread only
    std::unique_ptr<HostedEditorLoop> hostLoop;
    bool opened = false;
    bool timerStarted = false;

    std::atomic<int> hostStep { 0 };          // the host's scale in percent, 0 until it gives one
    std::atomic<int> shownWidth { 0 }, shownHeight { 0 };
    std::atomic<uintptr_t> native { 0 };

    /** A resize waiting for the host's thread; the newest wish of each
        kind replaces an older one not yet delivered. */
    struct Wish
    {
        bool waiting = false;
        int step = 0;
        int width = 0, height = 0;
    };

    std::mutex wishMutex;
    Wish scaleWish, sizeWish;   // under wishMutex
};
