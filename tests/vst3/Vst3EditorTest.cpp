// The editor in JUCE's VST3 host window on an X server of the test's own: a real pointer
// drag (xdotool) on the left feedback knob reaches the host as beginEdit, performEdit and
// endEdit, in that order, on the host's message thread (where the host calls the view and
// the controller), and the processor takes the value. With a run loop of the test's own
// in the frame, the editor's events are handled only while that loop runs, until the loop
// calls from a thread that is not the view's.
#include "tests/vst3/Vst3TestSupport.h"
#include "tests/editorhost/EditorHostFixture.h"
#include "tests/editorhost/PointerDriver.h"
#include "tests/editorhost/XvfbServer.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RunProcess.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdlib>
#include <vector>
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include <mutex>
#include <poll.h>
#include <thread>

using namespace v3test;

namespace
{
/** What the host heard from the plug-in, in order. */
struct HostHeard : juce::AudioProcessorListener
{
    struct Event
    {
        char kind;   // 'b' begin, 'p' perform, 'e' end
        int index;
        float value;
        bool onMessageThread;
    };

    void add (char kind, int index, float value)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        events.push_back ({ kind, index, value, juce::MessageManager::existsAndIsCurrentThread() });
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { add ('p', index, value); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ('b', index, 0.0f); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ('e', index, 0.0f); }

    std::vector<Event> all()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return events;
    }

    std::mutex mutex;
    std::vector<Event> events;
};

/** The bare X server has no window manager: the atoms one would make (and that JUCE asks
    for without making them) are made here, on a connection kept open for the test. JUCE
    in this host process installs no X error handler; Xlib's default one would end the
    test at the first error, so this one counts and continues. */
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_STATE", "WM_TAKE_FOCUS", "UTF8_STRING",
                                  "_NET_WM_NAME", "_NET_WM_PID", "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_ICON",
                                  "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_USER_TIME",
                                  "_NET_ACTIVE_WINDOW", "_NET_FRAME_EXTENTS", "_NET_SUPPORTED", "_MOTIF_WM_HINTS",
                                  "_XEMBED", "_XEMBED_INFO", "XdndAware" })
            XInternAtom (display, name, False);
        XSync (display, False);
        previous = XSetErrorHandler ([] (Display*, XErrorEvent*) { ++errors; return 0; });
    }
    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    Display* display = nullptr;
    XErrorHandler previous = nullptr;
    static inline std::atomic<int> errors { 0 };
};

/** One X server for the program: the server outlives JUCE's connections to it, which
    close when JUCE shuts down at the end of the program, and the module's JUCE keeps the
    display it opened first. */
edhost::XvfbServer& testServer()
{
    static edhost::XvfbServer server;
    return server;
}

/** The window-manager atoms, made once for the program on its X server. */
const WindowManagerAtoms& windowManagerAtoms()
{
    static const WindowManagerAtoms atoms;
    return atoms;
}

/** Each test: the program's X server as the display (both JUCE copies, the host's here
    and the plug-in's in its module, open their display from it when the first window is
    made), JUCE up, and the VST3 plug-in loaded through JUCE's hosting. */
class Vst3Editor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! edhost::XvfbServer::isInstalled() || ! edhost::PointerDriver::isInstalled())
            GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/install-deps.sh gui)";

        ASSERT_TRUE (server.isRunning()) << server.problem();
        ::setenv ("DISPLAY", server.name().c_str(), 1);
        atoms = &windowManagerAtoms();   // on that display
        ASSERT_NE (atoms->display, nullptr);
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        vst3 = loadVst3();
        ASSERT_NE (vst3->instance, nullptr) << vst3->error;
    }

    /** A window of the host's, shown, for a view to be attached to. */
    ::Window makeParent (unsigned width, unsigned height) const
    {
        const ::Window parent = XCreateSimpleWindow (atoms->display, DefaultRootWindow (atoms->display), 0, 0, width, height, 0, 0, 0);
        XMapWindow (atoms->display, parent);
        XSync (atoms->display, False);
        return parent;
    }

    edhost::XvfbServer& server = testServer();
    const WindowManagerAtoms* atoms = nullptr;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<LoadedVst3> vst3;   // goes before JUCE does
};

TEST_F (Vst3Editor, AKnobDragReachesTheHostAsOneEditOnItsThread)
{
    HostHeard heard;
    vst3->instance->addListener (&heard);

    std::unique_ptr<juce::AudioProcessorEditor> editor (vst3->instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), edhost::Layout::editor.width);
    EXPECT_EQ (editor->getHeight(), edhost::Layout::editor.height);
    editor->setTopLeftPosition (0, 0);
    editor->setVisible (true);
    editor->addToDesktop (0);
    qvtest::pumpMessagesFor (1500);
    ASSERT_NE (editor->getPeer(), nullptr);
    const auto window = (unsigned long) reinterpret_cast<uintptr_t> (editor->getPeer()->getNativeHandle());

    // The knob turned all the way up, the pointer moving while the host runs its loop.
    qvtest::TempFolder scratch;
    const edhost::PointerDriver pointer (server, scratch.path());
    const auto& knob = edhost::Layout::feedbackKnob;
    std::atomic<bool> dragged { false };
    std::thread user ([&] {
        pointer.drag (window, { { knob.x + 2, knob.y + 15 }, { knob.x + 16, knob.y }, { knob.x + 31, knob.y + 30 } }, 0.25);
        dragged = true;
    });
    while (! dragged)
        qvtest::pumpMessagesFor (20);
    user.join();
    qvtest::pumpMessagesFor (1000);

    const auto events = heard.all();
    ASSERT_FALSE (events.empty()) << "the host heard nothing of the drag";
    EXPECT_EQ (events.front().kind, 'b');
    EXPECT_EQ (events.back().kind, 'e');
    int performs = 0;
    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto& e = events[i];
        SCOPED_TRACE (i);
        EXPECT_EQ (e.index, edhost::Layout::fFeedbackLeft) << "only the dragged knob's parameter";
        EXPECT_TRUE (e.onMessageThread) << "on the host's thread";
        if (e.kind == 'p')
        {
            ++performs;
            EXPECT_GT (i, 0u);
            EXPECT_LT (i + 1, events.size()) << "every perform lies between begin and end";
        }
    }
    EXPECT_GT (performs, 1);
    EXPECT_EQ (std::count_if (events.begin(), events.end(), [] (const auto& e) { return e.kind == 'b'; }), 1);
    EXPECT_EQ (std::count_if (events.begin(), events.end(), [] (const auto& e) { return e.kind == 'e'; }), 1);

    // The last value is the top of the turn, in the host's parameter and in the plug-in.
    const auto& lastPerform = *std::find_if (events.rbegin(), events.rend(), [] (const auto& e) { return e.kind == 'p'; });
    EXPECT_EQ (lastPerform.value, 1.0f);
    EXPECT_EQ (vst3->controller->getParamNormalized (edhost::Layout::fFeedbackLeft), 1.0);
    EXPECT_EQ (vst3->instance->getParameters()[edhost::Layout::fFeedbackLeft]->getValue(), 1.0f);

    vst3->instance->removeListener (&heard);
    editor.reset();
    qvtest::pumpMessagesFor (200);
}

/** The host's frame: records the sizes asked for and answers as told. */
struct RecordingFrame final : Unowned<IPlugFrame>
{
    const int8* ownIid() const override { return IPlugFrame_iid; }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* rect) override
    {
        requests.emplace_back (rect->getWidth(), rect->getHeight());
        if (! accepts)
            return kResultFalse;
        view->onSize (rect);
        return kResultTrue;
    }

    bool accepts = true;
    std::vector<std::pair<int, int>> requests;
};

TEST_F (Vst3Editor, TheHostsContentScaleAndTheUsersChoiceSizeTheView)
{
    qvtest::TempFolder config;
    ::setenv ("XDG_CONFIG_HOME", config.path().c_str(), 1);
    using Size = std::pair<int, int>;

    const auto sizeOf = [] (IPlugView* view)
    {
        ViewRect r;
        return view->getSize (&r) == kResultOk ? Size (r.getWidth(), r.getHeight()) : Size (0, 0);
    };

    {
        IPlugView* view = vst3->controller->createView ("editor");
        ASSERT_NE (view, nullptr);
        IPlugViewContentScaleSupport* scaling = nullptr;
        ASSERT_EQ (view->queryInterface (IPlugViewContentScaleSupport_iid, (void**) &scaling), kResultOk);
        EXPECT_EQ (sizeOf (view), Size (525, 312));

        // Before the view is in the host's window: the size to open at.
        EXPECT_EQ (scaling->setContentScaleFactor (2.0f), kResultOk);
        EXPECT_EQ (sizeOf (view), Size (1050, 624));

        RecordingFrame frame;
        view->setFrame (&frame);
        const ::Window parent = makeParent (1050, 624);
        ASSERT_EQ (view->attached ((void*) (uintptr_t) parent, kPlatformTypeX11EmbedWindowID), kResultOk);
        qvtest::pumpMessagesFor (300);
        EXPECT_TRUE (frame.requests.empty()) << "opened at the size the host made room for";

        // While open, through the frame: a host that resizes, then one that refuses.
        EXPECT_EQ (scaling->setContentScaleFactor (1.5f), kResultOk);
        EXPECT_EQ (frame.requests, (std::vector<Size> { { 788, 468 } }));
        EXPECT_EQ (sizeOf (view), Size (788, 468));
        frame.accepts = false;
        EXPECT_EQ (scaling->setContentScaleFactor (1.0f), kResultFalse);
        EXPECT_EQ (frame.requests.size(), 2u);
        EXPECT_EQ (sizeOf (view), Size (788, 468)) << "kept at the old size";
        EXPECT_EQ (scaling->setContentScaleFactor (0.0f), kResultFalse);

        view->removed();
        view->setFrame (nullptr);
        scaling->release();
        view->release();
        XDestroyWindow (atoms->display, parent);
        XSync (atoms->display, False);
    }

    {
        // Without a host's scale, the size the user chose in an earlier session.
        juce::File (config.path()).getChildFile ("Quarvel/QV-DelayTX.settings").create();
        juce::File (config.path()).getChildFile ("Quarvel/QV-DelayTX.settings").replaceWithText ("editor-scale=125\n");
        IPlugView* view = vst3->controller->createView ("editor");
        ASSERT_NE (view, nullptr);
        EXPECT_EQ (sizeOf (view), Size (656, 390));
        view->release();
    }

    ::unsetenv ("XDG_CONFIG_HOME");
    qvtest::pumpMessagesFor (200);
}

/** A frame with a run loop, as Linux hosts offer: it watches the descriptors the view
    registers and calls their handlers and the timers only while the test runs it, on the
    test's thread. */
struct RunLoopFrame final : IPlugFrame, Linux::IRunLoop
{
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (std::memcmp (iid, FUnknown_iid, sizeof (TUID)) == 0 || std::memcmp (iid, IPlugFrame_iid, sizeof (TUID)) == 0)
            *obj = static_cast<IPlugFrame*> (this);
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

    tresult PLUGIN_API resizeView (IPlugView*, ViewRect*) override { return kResultFalse; }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handler->addRef();
        handlers.emplace_back (handler, fd);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        const auto before = handlers.size();
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [&] (const auto& h) { return h.first == handler; }),
                        handlers.end());
        if (handlers.size() == before)
            return kInvalidArgument;
        handler->release();
        return kResultOk;
    }
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        timers.emplace_back (handler, ms);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers.erase (std::remove_if (timers.begin(), timers.end(), [&] (const auto& t) { return t.first == handler; }),
                      timers.end());
        return kResultOk;
    }

    /** The host's loop for a while: ready descriptors and the timers (and this process's own
        JUCE messages, as the host's loop would). */
    void runFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        auto nextTimer = juce::Time::getMillisecondCounter();
        while (juce::Time::getMillisecondCounter() < end)
        {
            std::vector<pollfd> fds;
            for (const auto& h : handlers)
                fds.push_back ({ h.second, POLLIN, 0 });
            ::poll (fds.data(), fds.size(), 5);
            for (size_t i = 0; i < fds.size() && i < handlers.size(); ++i)
                if (fds[i].revents != 0)
                    handlers[i].first->onFDIsSet (fds[i].fd);
            if (juce::Time::getMillisecondCounter() >= nextTimer)
            {
                for (auto timer : std::vector<std::pair<Linux::ITimerHandler*, Linux::TimerInterval>> (timers))
                    timer.first->onTimer();
                nextTimer += 20;
            }
            qvtest::pumpMessages();
        }
    }

    std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> handlers;
    std::vector<std::pair<Linux::ITimerHandler*, Linux::TimerInterval>> timers;
};

TEST_F (Vst3Editor, TheHostsRunLoopRunsTheEditorWhileItCallsOnTheViewsThread)
{
    HostHeard heard;
    vst3->instance->addListener (&heard);
    const int knobIndex = edhost::Layout::fFeedbackLeft;
    const double before = vst3->controller->getParamNormalized (knobIndex);
    ASSERT_NE (before, 1.0);

    IPlugView* view = vst3->controller->createView ("editor");
    ASSERT_NE (view, nullptr);
    RunLoopFrame frame;
    view->setFrame (&frame);
    const ::Window parent = makeParent (525, 312);
    ASSERT_EQ (view->attached ((void*) (uintptr_t) parent, kPlatformTypeX11EmbedWindowID), kResultOk);

    // The loop watches the plug-in's message queue and its X connection, and has a timer.
    EXPECT_GE (frame.handlers.size(), 2u);
    EXPECT_EQ (frame.timers.size(), 1u);
    frame.runFor (1000);

    // A drag while the host's loop stands still: no thread of the plug-in's takes it.
    qvtest::TempFolder scratch;
    const edhost::PointerDriver pointer (server, scratch.path());
    const auto& knob = edhost::Layout::feedbackKnob;
    pointer.drag (parent, { { knob.x + 2, knob.y + 15 }, { knob.x + 16, knob.y }, { knob.x + 31, knob.y + 30 } }, 0.1);
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    EXPECT_EQ (vst3->controller->getParamNormalized (knobIndex), before) << "handled outside the host's loop";
    EXPECT_TRUE (heard.all().empty());

    // The host's loop runs: the drag arrives, and the host hears it on this thread.
    frame.runFor (1500);
    EXPECT_EQ (vst3->controller->getParamNormalized (knobIndex), 1.0);
    const auto events = heard.all();
    ASSERT_FALSE (events.empty());
    EXPECT_EQ (events.front().kind, 'b');
    EXPECT_EQ (events.back().kind, 'e');
    for (const auto& e : events)
        EXPECT_TRUE (e.onMessageThread);

    // A handler called on another thread than the view's (as Carla does): the module's own
    // thread takes the messages back, and a click needs no loop of the host's any more.
    const int power = edhost::Layout::fOnButton;
    const double powerBefore = vst3->controller->getParamNormalized (power);
    std::thread elsewhere ([&] { frame.handlers.front().first->onFDIsSet (frame.handlers.front().second); });
    elsewhere.join();
    pointer.click (parent, edhost::Layout::powerSwitch.centre());
    for (int i = 0; i < 300 && vst3->controller->getParamNormalized (power) == powerBefore; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_NE (vst3->controller->getParamNormalized (power), powerBefore) << "the click waited for the host's loop";

    // Closed: nothing is left in the host's loop, and the plug-in works without it again.
    view->removed();
    EXPECT_TRUE (frame.handlers.empty());
    EXPECT_TRUE (frame.timers.empty());
    view->setFrame (nullptr);
    view->release();
    XDestroyWindow (atoms->display, parent);
    XSync (atoms->display, False);

    std::unique_ptr<juce::AudioProcessorEditor> editor (vst3->instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor.reset();
    vst3->instance->removeListener (&heard);
    qvtest::pumpMessagesFor (200);
}
}
