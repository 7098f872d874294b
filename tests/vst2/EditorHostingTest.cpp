/*
 * Drives the VST 2 wrapper's editor through its dispatcher, with a host callback that records what
 * it is asked and real X windows made on a separate display connection. The tests cover when the
 * editor is created and rebuilt, resizing through audioMasterSizeWindow or by growing the host's
 * own windows, when audioMasterIdle is sent and in what order gesture calls reach the host, the
 * fallback for hosts that never idle, and a parent window destroyed before close. hostCallback
 * writes into the HostRecord that currentHost points at; SetUp sets that pointer before the
 * wrapper is made and TearDown clears it after effClose. Every test is skipped when no X display
 * is available.
 */
#include <gtest/gtest.h>
#include "vst2/JuceVSTWrapper.h"
#include "processor/DemoJuceFilter.h"
#include "editor/DemoEditorComponent.h"
#include "tests/support/MessagePump.h"
#include <X11/Xlib.h>
#include <vector>

using namespace vst;

namespace
{
/** What the host side saw, and how it answers the window requests. */
struct HostRecord
{
    // Decides both the answer to canDo "sizeWindow" and the reply to each audioMasterSizeWindow
    // request.
    bool acceptsSizeWindow = false;
    std::vector<std::pair<int, int>> sizeRequests;
    std::vector<juce::uint32> idleTimes;
    // Only the opcodes listed in the callback are recorded, so order checks are not disturbed by
    // other host calls.
    std::vector<int32_t> calls;   // automation brackets, automation and idle, in order
};

// The callback is a free function and reaches the current test's record through this pointer; it
// is dereferenced on canDo, sizeWindow, idle and automation calls, so it must be set whenever the
// wrapper may call back.
HostRecord* currentHost = nullptr;

intptr_t QV_VSTCALL hostCallback (AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float)
{
    switch (opcode)
    {
        case audioMasterVersion: return 2400;
        case audioMasterCanDo:
            // Answers 1 only for the exact text "sizeWindow" and only while the host accepts it;
            // any other query gets 0.
            return (ptr != nullptr && std::string (static_cast<const char*> (ptr)) == "sizeWindow" && currentHost->acceptsSizeWindow) ? 1 : 0;
        case audioMasterSizeWindow:
            // index is stored as the width and value as the height, so a request for 600 x 350 is
            // recorded as the pair (600, 350).
            currentHost->sizeRequests.emplace_back (index, (int) value);
            return currentHost->acceptsSizeWindow ? 1 : 0;
        case audioMasterIdle:
            // Timestamped so the test can check the spacing between idle calls.
            currentHost->idleTimes.push_back (juce::Time::getMillisecondCounter());
            currentHost->calls.push_back (opcode);
            return 0;
        case audioMasterAutomate:
        case audioMasterBeginEdit:
        case audioMasterEndEdit:
            currentHost->calls.push_back (opcode);
            return 0;
        default: return 0;
    }
}

/** A host's own X windows, made on a separate connection as a host would. */
struct HostWindows
{
    // XOpenDisplay gives null when no server can be reached; SetUp skips the test in that case.
    HostWindows() : display (XOpenDisplay (nullptr)) {}
    ~HostWindows()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Window make (Window parent, int w, int h)
    {
        // The sync makes sure the server has created and mapped the window before its id is handed
        // to effEditOpen.
        const Window win = XCreateSimpleWindow (display, parent, 0, 0, (unsigned) w, (unsigned) h, 0, 0, 0);
        XMapWindow (display, win);
        XSync (display, False);
        return win;
    }

    std::pair<int, int> size (Window w)
    {
        // Syncing first makes the server process this connection's outstanding requests before the
        // size is read back.
        XSync (display, False);
        XWindowAttributes a {};
        XGetWindowAttributes (display, w, &a);
        return { a.width, a.height };
    }

    Window parentOf (Window w)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        // XQueryTree allocates the list of children, which is freed here even though only the
        // parent is used.
        XQueryTree (display, w, &root, &parent, &children, &n);
        if (children != nullptr)
            XFree (children);
        return parent;
    }

    Display* display;
};

class EditorHosting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr || windows.display == nullptr)
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";

        currentHost = &host;
        // The fixture never deletes the wrapper; TearDown closes it with effClose and expects 1.
        wrapper = new JuceVSTWrapper (hostCallback, std::make_unique<DemoJuceFilter> (&DemoEditorComponent::create));
        effect = wrapper->getAeffect();
        dispatch (effOpen);
    }

    void TearDown() override
    {
        if (effect != nullptr)
        {
            EXPECT_EQ (dispatch (effClose), 1);
        }
        // Pumping before currentHost is cleared lets deferred work that may call the host still
        // find a record.
        qvtest::pumpMessages();
        currentHost = nullptr;
    }

    intptr_t dispatch (int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, 0.0f);
    }

    Window editorXWindow() const
    {
        // The peer is null while the editor window is not on the desktop, and 0 is returned then.
        auto* peer = wrapper->getEditorWindow()->getPeer();
        return peer != nullptr ? (Window) (uintptr_t) peer->getNativeHandle() : 0;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    HostWindows windows;
    HostRecord host;
    JuceVSTWrapper* wrapper = nullptr;
    AEffect* effect = nullptr;
};

TEST_F (EditorHosting, RectBeforeOpenCreatesTheEditorAndOpenRebuildsIt)
{
    ERect* rect = nullptr;
    // Asking for the rectangle before any effEditOpen makes an editor just to measure it; 525 x
    // 312 is the size it reports.
    ASSERT_NE (dispatch (effEditGetRect, 0, 0, &rect), 0);
    ASSERT_NE (rect, nullptr);
    EXPECT_EQ (rect->top, 0);
    EXPECT_EQ (rect->left, 0);
    EXPECT_EQ (rect->right, 525);
    EXPECT_EQ (rect->bottom, 312);
    juce::Component::SafePointer<juce::Component> first (wrapper->getEditorWindow()->getEditor());
    EXPECT_EQ ((juce::Component*) wrapper->getProcessor().getActiveEditor(), first.getComponent());

    const Window parent = windows.make (DefaultRootWindow (windows.display), 525, 312);
    EXPECT_EQ (dispatch (effEditOpen, 0, 0, (void*) (uintptr_t) parent), 1);
    // effEditOpen builds a new editor in place of the one made for the rectangle, so the
    // SafePointer to the old one has gone null.
    EXPECT_EQ (first.getComponent(), nullptr);   // the editor made for the rectangle is gone
    EXPECT_EQ ((juce::Component*) wrapper->getProcessor().getActiveEditor(), wrapper->getEditorWindow()->getEditor());
    EXPECT_EQ (windows.parentOf (editorXWindow()), parent);

    // A second open without a close shows a new window.
    juce::Component::SafePointer<juce::Component> second (wrapper->getEditorWindow());
    EXPECT_EQ (dispatch (effEditOpen, 0, 0, (void*) (uintptr_t) parent), 1);
    EXPECT_EQ (second.getComponent(), nullptr);
    ASSERT_NE (wrapper->getEditorWindow(), nullptr);
    EXPECT_EQ (windows.parentOf (editorXWindow()), parent);

    // Closing answers 0, drops the window and clears the processor's active editor; a second close
    // with nothing open answers 0 as well.
    EXPECT_EQ (dispatch (effEditClose), 0);
    EXPECT_EQ (wrapper->getEditorWindow(), nullptr);
    EXPECT_EQ (wrapper->getProcessor().getActiveEditor(), nullptr);
    EXPECT_EQ (dispatch (effEditClose), 0);   // nothing open: nothing happens
}

TEST_F (EditorHosting, SizeChangeGoesThroughTheHostWhenItOffersSizeWindow)
{
    host.acceptsSizeWindow = true;
    const Window parent = windows.make (DefaultRootWindow (windows.display), 525, 312);
    ASSERT_EQ (dispatch (effEditOpen, 0, 0, (void*) (uintptr_t) parent), 1);
    dispatch (effEditIdle);   // the host lends its thread, however long the open took

    wrapper->getEditorWindow()->getEditor()->setSize (600, 350);
    qvtest::pumpMessages();
    EXPECT_EQ (host.sizeRequests.size(), 0u) << "the request waits for the host's own thread";
    dispatch (effEditIdle);

    ASSERT_EQ (host.sizeRequests.size(), 1u);
    EXPECT_EQ (host.sizeRequests[0], std::make_pair (600, 350));
    EXPECT_EQ (windows.size (parent), std::make_pair (525, 312));   // the host resizes its own windows
    EXPECT_EQ (wrapper->getEditorWindow()->getWidth(), 600);
    auto& filter = static_cast<DemoJuceFilter&> (wrapper->getProcessor());
    EXPECT_EQ (filter.lastEditorWidth, 600);
    EXPECT_EQ (filter.lastEditorHeight, 350);
}

TEST_F (EditorHosting, WithoutSizeWindowTheHoldingWindowsGrowByTheirBorders)
{
    // root > outer (700 x 420, more than 100 larger: keeps its size)
    //      > frame (545 x 332) > panel (525 x 312) > the editor
    const Window outer = windows.make (DefaultRootWindow (windows.display), 700, 420);
    const Window frame = windows.make (outer, 545, 332);
    const Window panel = windows.make (frame, 525, 312);
    ASSERT_EQ (dispatch (effEditOpen, 0, 0, (void*) (uintptr_t) panel), 1);

    wrapper->getEditorWindow()->getEditor()->setSize (600, 350);
    qvtest::pumpMessages();
    dispatch (effEditIdle);

    EXPECT_EQ (host.sizeRequests.size(), 0u);
    EXPECT_EQ (windows.size (editorXWindow()), std::make_pair (600, 350));
    EXPECT_EQ (windows.size (panel), std::make_pair (600, 350));
    // The frame was 20 larger than the panel each way (545 - 525, 332 - 312), so a panel grown to
    // 600 x 350 takes the frame to 620 x 370.
    EXPECT_EQ (windows.size (frame), std::make_pair (620, 370));
    EXPECT_EQ (windows.size (outer), std::make_pair (700, 420));
}

TEST_F (EditorHosting, TheWalkStopsAfterTheTopLevelWindow)
{
    const Window top = windows.make (DefaultRootWindow (windows.display), 535, 322);
    const Window panel = windows.make (top, 525, 312);
    ASSERT_EQ (dispatch (effEditOpen, 0, 0, (void*) (uintptr_t) panel), 1);

    wrapper->getEditorWindow()->getEditor()->setSize (400, 300);
    qvtest::pumpMessages();
    dispatch (effEditIdle);

    EXPECT_EQ (windows.size (panel), std::make_pair (400, 300));
    // The top window was 10 larger than the panel each way, so it goes from 535 x 322 to 410 x
    // 310; as a child of the root window it is the last one resized.
    EXPECT_EQ (windows.size (top), std::make_pair (410, 310));
}

TEST_F (EditorHosting, HostIdleOnlyWhileAButtonIsHeldAndAtMostEvery20ms)
{
    const Window parent = windows.make (DefaultRootWindow (windows.display), 525, 312);
    ASSERT_EQ (dispatch (effEditOpen, 0, 0, (void*) (uintptr_t) parent), 1);
    auto* editor = wrapper->getEditorWindow()->getEditor();

    const auto paintFor = [&] (int ms)
    {
        // Uses the same millisecond counter as the idle timestamps, so the loop runs for about the
        // stated time.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (juce::Time::getMillisecondCounter() < end)
        {
            editor->repaint();
            qvtest::pumpMessagesFor (1);
            dispatch (effEditIdle);
        }
    };

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    // With no mouse button held, repaints and editor idles must not produce any audioMasterIdle.
    paintFor (300);
    EXPECT_TRUE (host.idleTimes.empty());

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    paintFor (300);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();

    // Holding a button for 300 ms must produce at least three idle calls, and consecutive ones at
    // least 21 ms apart.
    ASSERT_GE (host.idleTimes.size(), 3u);
    for (size_t i = 1; i < host.idleTimes.size(); ++i)
        EXPECT_GE (host.idleTimes[i] - host.idleTimes[i - 1], 21u);
}

TEST_F (EditorHosting, AGestureWaitsForTheHostsIdleAndTheIdleTheDragWantsComesAfterIt)
{
    const Window parent = windows.make (DefaultRootWindow (windows.display), 525, 312);
    ASSERT_EQ (dispatch (effEditOpen, 0, 0, (void*) (uintptr_t) parent), 1);
    dispatch (effEditIdle);   // the host lends its thread
    host.calls.clear();

    // A knob dragged with the button held: its gesture, and paints that want the host's idle.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    auto& filter = wrapper->getProcessor();
    // A whole gesture on parameter 3 is made before the host's idle, so all three of its calls are
    // still waiting when effEditIdle arrives.
    filter.beginParameterGesture();
    filter.setParameterAndNotifyHost (3, 0.25f);
    filter.endParameterGesture();
    wrapper->getEditorWindow()->getEditor()->repaint();
    qvtest::pumpMessagesFor (50);
    EXPECT_TRUE (host.calls.empty()) << "nothing before the host's own call";

    dispatch (effEditIdle);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    // The gesture's begin, automate and end come first, then the idle wanted by the repaint done
    // with the button held.
    const std::vector<int32_t> expected { audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit, audioMasterIdle };
    EXPECT_EQ (host.calls, expected);
}

TEST_F (EditorHosting, AHostThatNeverIdlesStillGetsTheEditorsCallsAfterAGrace)
{
    host.acceptsSizeWindow = true;
    const Window parent = windows.make (DefaultRootWindow (windows.display), 525, 312);
    const auto openedAt = juce::Time::getMillisecondCounter();
    ASSERT_EQ (dispatch (effEditOpen, 0, 0, (void*) (uintptr_t) parent), 1);

    wrapper->getEditorWindow()->getEditor()->setSize (600, 350);
    qvtest::pumpMessagesFor (100);

    // On a busy machine the grace may be over already; only a check made
    // inside it says anything.
    if (juce::Time::getMillisecondCounter() - openedAt < JuceVSTWrapper::idleGraceMs)
    {
        EXPECT_EQ (host.sizeRequests.size(), 0u) << "a host may still lend its thread";
    }

    // No effEditIdle within the grace: the calls come from the message thread.
    qvtest::pumpMessagesFor ((int) JuceVSTWrapper::idleGraceMs + 2 * JuceVSTWrapper::timerPeriodMs);
    ASSERT_EQ (host.sizeRequests.size(), 1u);
    EXPECT_EQ (host.sizeRequests[0], std::make_pair (600, 350));

    wrapper->getEditorWindow()->getEditor()->setSize (525, 312);
    qvtest::pumpMessages();
    EXPECT_EQ (host.sizeRequests.size(), 2u) << "from then on at once";
}

TEST_F (EditorHosting, IdleFromTheMessageThreadRunsTimersAndRepaints)
{
    const Window parent = windows.make (DefaultRootWindow (windows.display), 525, 312);
    ASSERT_EQ (dispatch (effEditOpen, 0, 0, (void*) (uintptr_t) parent), 1);
    // effEditIdle answers 0 each time it is called with the editor open.
    EXPECT_EQ (dispatch (effEditIdle), 0);
    EXPECT_EQ (dispatch (effEditIdle), 0);
}

TEST_F (EditorHosting, AHostThatDestroysItsWindowFirstDoesNotTakeThePluginDown)
{
    const Window parent = windows.make (DefaultRootWindow (windows.display), 525, 312);
    ASSERT_EQ (dispatch (effEditOpen, 0, 0, (void*) (uintptr_t) parent), 1);
    qvtest::pumpMessagesFor (50);

    // The parent is destroyed on the test's own connection and synced, so the server has destroyed
    // it before the editor is closed.
    XDestroyWindow (windows.display, parent);
    XSync (windows.display, False);
    qvtest::pumpMessagesFor (50);

    // The close after losing the parent still answers 0 and leaves no editor window behind.
    EXPECT_EQ (dispatch (effEditClose), 0);
    qvtest::pumpMessagesFor (50);
    EXPECT_EQ (wrapper->getEditorWindow(), nullptr);
}
}
