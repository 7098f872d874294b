// The hosted editor every front door shows its editor with, in real X windows
// of the test's own, with a host side that records what the editor asks of
// it: opening and closing, the host's scale and the room it needs, the
// user's choice waiting for the host's thread, a modal state ended on close,
// and JUCE's descriptors in the host's event loop. Needs a display.
#include <gtest/gtest.h>
#include "core/MessageThread.h"
#include "editor/DemoEditorComponent.h"
#include "editor/EditorScale.h"
#include "editor/HostedEditor.h"
#include "editor/ScaledEditorWindow.h"
#include "processor/DemoJuceFilter.h"
#include <X11/Xlib.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

namespace
{
    using Size = std::pair<int, int>;

    // A host that records everything the editor asks of it: every resize request together with the
    // thread it came on, the descriptors currently watched, and what was done to its timer. Its
    // answers are set per test through makesRoom and loop.
    struct RecordingHost : EditorHostSide
    {
        // The answer given to every resize request. False makes the host refuse, and the scale
        // test then checks that the editor keeps its old size.
        bool makesRoom = true;
        // Returned by offersEventLoop. The event-loop test sets it before opening, so the editor
        // serves JUCE's descriptors through this host.
        bool loop = false;
        std::vector<Size> resizes;
        // One entry per request, kept parallel to resizes, so a test can check that the request
        // was made on the test's own thread.
        std::vector<std::thread::id> resizeThreads;
        // A set, so a descriptor watched twice is held once and one unwatchFd removes it. Empty
        // after close means that every watched descriptor was unwatched.
        std::set<int> watched;
        // The period of the last timer started. stopTimer puts it back to 0.
        int timerPeriod = 0;
        // Counts stopTimer calls: the open-and-close test expects exactly one per close, and none
        // for a close on a closed editor.
        int timerStops = 0;
        // Counts onHostTimer calls, which the editor makes after its own work in hostTimer.
        int timerTurns = 0;

        bool requestResize (int w, int h) override
        {
            resizes.emplace_back (w, h);
            resizeThreads.push_back (std::this_thread::get_id());
            return makesRoom;
        }

        bool offersEventLoop() override { return loop; }
        bool watchFd (int fd) override { watched.insert (fd); return true; }
        void unwatchFd (int fd) override { watched.erase (fd); }
        bool startTimer (int periodMs) override { timerPeriod = periodMs; return true; }
        void stopTimer() override { ++timerStops; timerPeriod = 0; }
        void onHostTimer() override { ++timerTurns; }
    };

    class HostedEditorTest : public ::testing::Test
    {
    protected:
        // display is opened by its member initialiser before SetUp runs, so a failed XOpenDisplay
        // shows up here as null and the test is skipped.
        void SetUp() override
        {
            if (std::getenv ("DISPLAY") == nullptr || display == nullptr)
                GTEST_SKIP() << "needs an X display (run under xvfb-run)";

            // A settings folder of the test's own, empty: no remembered scale.
            config = juce::File::createTempFile ("qv-hosted-config");
            // createTempFile only names a path; createDirectory makes it an empty folder.
            // XDG_CONFIG_HOME then points there, so no scale remembered from an earlier run can
            // change the sizes the tests expect.
            config.createDirectory();
            ::setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);

            MessageThread::acquire();
            processor = std::make_unique<DemoJuceFilter> (&DemoEditorComponent::create);
            // At 1100 by 700, the parent can hold the editor at a host scale of 2, which is 1050
            // by 624.
            parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 40, 40, 1100, 700, 0, 0, 0);
            XMapWindow (display, parent);
            // XSync makes the server create and map the parent before any editor is opened into
            // it.
            XSync (display, False);
        }

        void TearDown() override
        {
            // When SetUp was skipped the processor was never made, so there is nothing to undo.
            if (display == nullptr || processor == nullptr)
                return;

            // The editor refers to the processor and to host, so it goes first. The processor is
            // then destroyed on the message thread, before that thread is released.
            editor.reset();
            MessageThread::callSync ([this] { processor.reset(); });
            MessageThread::release();
            XDestroyWindow (display, parent);
            XCloseDisplay (display);
            config.deleteRecursively();
            ::unsetenv ("XDG_CONFIG_HOME");
        }

        // X window ids are integers, while the editor's open takes a void pointer, so the id is
        // cast through uintptr_t.
        void* parentHandle() const { return (void*) (uintptr_t) parent; }

        // The size the editor reports to the host, as opposed to xSize, which is the size the X
        // server actually has.
        Size reportedSize() const
        {
            int w = 0, h = 0;
            editor->getSize (w, h);
            return { w, h };
        }

        /** The editor's X window as the server has it: its size and its parent. */
        Size xSize()
        {
            // Flushes pending requests so that the attributes read reflect every resize made so
            // far.
            XSync (display, False);
            XWindowAttributes a {};
            XGetWindowAttributes (display, (Window) editor->nativeWindow(), &a);
            return { a.width, a.height };
        }

        // The direct children of the parent, as the server lists them. The result is empty if the
        // query fails.
        std::vector<Window> childrenOfParent()
        {
            XSync (display, False);
            Window root = 0, up = 0, *children = nullptr;
            unsigned count = 0;
            std::vector<Window> found;
            if (XQueryTree (display, parent, &root, &up, &children, &count) != 0)
            {
                found.assign (children, children + count);
                // XQueryTree may hand back null when there are no children, and XFree is only
                // called on a real list.
                if (children != nullptr)
                    XFree (children);
            }
            return found;
        }

        // Opened once per fixture object, at construction. It may be null when no server is
        // reachable.
        Display* display = XOpenDisplay (nullptr);
        Window parent = 0;
        juce::File config;
        RecordingHost host;
        std::unique_ptr<DemoJuceFilter> processor;
        std::unique_ptr<HostedEditor> editor = nullptr;

        // Builds the editor on the processor made in SetUp and on this fixture's host, so host
        // records whatever this editor asks.
        void makeEditor() { editor = std::make_unique<HostedEditor> (*processor, host); }
    };
}

TEST_F (HostedEditorTest, OpensInTheHostsWindowAndClosesLeavingNothingBehind)
{
    makeEditor();
    // 525 by 312 is the editor's size at 100 %, and every scaled size below is derived from it.
    EXPECT_EQ (reportedSize(), Size (525, 312)) << "no host scale, no choice, no desktop hint";
    EXPECT_FALSE (editor->isOpen());

    // Two rounds show that an editor can be opened again after a close.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (editor->open (parentHandle()));
        EXPECT_TRUE (editor->isOpen());
        ASSERT_NE (editor->nativeWindow(), 0u);
        // Exactly one child means the editor reparented its own window into the parent and left
        // nothing else there.
        EXPECT_EQ (childrenOfParent(), std::vector<Window> { (Window) editor->nativeWindow() });
        EXPECT_EQ (xSize(), Size (525, 312));
        EXPECT_EQ (host.timerPeriod, HostedEditor::hostTimerMs) << "the host's timer brings the editor's wishes";
        bool known = false;
        // getActiveEditor is read on the message thread, through callSync.
        MessageThread::callSync ([&] { known = processor->getActiveEditor() != nullptr; });
        EXPECT_TRUE (known);

        editor->close();
        EXPECT_FALSE (editor->isOpen());
        EXPECT_EQ (editor->nativeWindow(), 0u);
        EXPECT_TRUE (childrenOfParent().empty()) << "the window left the host's";
        MessageThread::callSync ([&] { known = processor->getActiveEditor() != nullptr; });
        EXPECT_FALSE (known) << "the processor forgot the editor";
        EXPECT_EQ (host.timerStops, round + 1);
    }

    // At this point timerStops stays at 2, so a second close does not stop the timer again.
    editor->close();   // once more: nothing
    EXPECT_EQ (host.timerStops, 2);
    EXPECT_FALSE (editor->open (nullptr)) << "no window to open in";
    EXPECT_FALSE (editor->isOpen());
}

TEST_F (HostedEditorTest, TheHostsScaleSizesTheOpeningAndWaitsForRoomWhileOpen)
{
    struct Case
    {
        bool makesRoom;
        bool shown;
        Size after;
    };

    // One case where the host makes room, one where it refuses. The value in after is the size the
    // editor must show in each case.
    const Case cases[] = {
        { true,  true,  Size (788, 468) },
        { false, false, Size (1050, 624) },   // a refusal keeps a working editor at the old size
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.makesRoom);
        // Clears everything recorded in the previous case. That case's editor was already reset at
        // the end of the loop.
        host = {};
        host.makesRoom = c.makesRoom;
        makeEditor();

        // Before any window exists, a scale of 2 gives 525 by 312 doubled, which is 1050 by 624.
        EXPECT_TRUE (editor->setHostScale (2.0));
        EXPECT_EQ (reportedSize(), Size (1050, 624));

        // Made but not yet in the host's window (as a CLAP host does it): the
        // scale is taken at once and the size follows.
        ASSERT_TRUE (editor->create());
        EXPECT_TRUE (editor->setHostScale (1.0));
        EXPECT_EQ (reportedSize(), Size (525, 312));
        EXPECT_TRUE (editor->setHostScale (2.0));
        EXPECT_EQ (reportedSize(), Size (1050, 624));
        EXPECT_TRUE (host.resizes.empty()) << "nothing to resize before the window is the host's";
        editor->close();

        // Opening at the size already set asks the host for nothing.
        ASSERT_TRUE (editor->open (parentHandle()));
        EXPECT_EQ (xSize(), Size (1050, 624));
        EXPECT_TRUE (host.resizes.empty()) << "opened at the size asked for: nothing to resize";

        // 525 × 1.5 = 787.5, rounded to 788, and 312 × 1.5 = 468. The return value tells whether
        // the new size is shown, which follows the host's answer.
        EXPECT_EQ (editor->setHostScale (1.5), c.shown);
        ASSERT_EQ (host.resizes, std::vector<Size> { Size (788, 468) });
        EXPECT_EQ (host.resizeThreads.back(), std::this_thread::get_id()) << "asked on the host's thread";
        EXPECT_EQ (reportedSize(), c.after);
        EXPECT_EQ (xSize(), c.after);

        // A scale of zero and a NaN scale are both refused.
        EXPECT_FALSE (editor->setHostScale (0.0));
        EXPECT_FALSE (editor->setHostScale (std::nan ("")));

        // The host takes its scale back: the editor goes to 100 % (no choice,
        // no desktop hint), room asked for as for any new scale.
        editor->withdrawHostScale();
        // Only the case where the host makes room checks the size after withdrawing.
        if (c.makesRoom)
        {
            EXPECT_EQ (host.resizes.back(), Size (525, 312));
            EXPECT_EQ (reportedSize(), Size (525, 312));
        }
        // Destroys this case's editor before the next case builds a new one.
        editor.reset();
    }
}

TEST_F (HostedEditorTest, TheUsersChoiceWaitsForTheHostsThread)
{
    makeEditor();
    ASSERT_TRUE (editor->open (parentHandle()));

    // A choice of 200 % made on the message thread is only recorded: the host is asked nothing
    // until hostTimer runs on the test's thread.
    MessageThread::callSync ([&] { editor->getWindow()->chooseScale (200); });
    EXPECT_TRUE (host.resizes.empty()) << "nothing asked of the host from the editor's thread";
    EXPECT_EQ (xSize(), Size (525, 312));

    // This turn takes the pending choice, 525 by 312 doubled to 1050 by 624, asks the host for
    // room, and then calls the host's onHostTimer.
    editor->hostTimer();
    ASSERT_EQ (host.resizes, std::vector<Size> { Size (1050, 624) });
    EXPECT_EQ (host.resizeThreads.back(), std::this_thread::get_id());
    EXPECT_EQ (xSize(), Size (1050, 624));
    EXPECT_EQ (reportedSize(), Size (1050, 624));
    EXPECT_EQ (host.timerTurns, 1) << "then the door's own work";

    editor->hostTimer();
    EXPECT_EQ (host.resizes.size(), 1u) << "each wish once";
}

TEST_F (HostedEditorTest, ClosingEndsAModalStateTheEditorLeftOpen)
{
    makeEditor();
    ASSERT_TRUE (editor->open (parentHandle()));

    juce::Component* dialog = nullptr;
    // A plain component, put on the desktop and made modal on the message thread. It is not
    // deleted when dismissed, so the test deletes it itself.
    MessageThread::callSync ([&]
    {
        dialog = new juce::Component();
        dialog->setSize (100, 50);
        dialog->addToDesktop (0);
        dialog->enterModalState (false, nullptr, false);
    });

    bool modal = false;
    MessageThread::callSync ([&] { modal = dialog->isCurrentlyModal (false); });
    ASSERT_TRUE (modal);

    // Called from the test's thread. The component's state is checked afterwards on the message
    // thread.
    editor->close();
    MessageThread::callSync ([&]
    {
        modal = dialog->isCurrentlyModal (false);
        delete dialog;
    });
    EXPECT_FALSE (modal);
}

TEST_F (HostedEditorTest, AHostsEventLoopWatchesJucesDescriptorsWhileTheEditorIsOpen)
{
    // Set before the editor is made and opened, so the host's event loop is offered from the first
    // open.
    host.loop = true;
    makeEditor();
    ASSERT_TRUE (editor->open (parentHandle()));
    ASSERT_TRUE (editor->inHostLoop());
    EXPECT_FALSE (host.watched.empty()) << "the message queue's and the X connection's descriptors";
    // In the host's loop the timer runs at hostLoopTimerMs, not at hostTimerMs.
    EXPECT_EQ (host.timerPeriod, HostedEditor::hostLoopTimerMs);

    // The host's turns run the editor: a new scale is shown through them.
    for (const int fd : std::set<int> (host.watched))
        editor->hostFdReady (fd);
    // The descriptors above were served from a copy of the set, so the loop stays valid even if
    // hostFdReady watches or unwatches one. A choice of 150 % then reaches the window on the next
    // host timer: 525 × 1.5 rounds to 788, and 312 × 1.5 = 468.
    MessageThread::callSync ([&] { editor->getWindow()->chooseScale (150); });
    editor->hostTimer();
    EXPECT_EQ (xSize(), Size (788, 468));

    editor->close();
    EXPECT_FALSE (editor->inHostLoop());
    EXPECT_TRUE (host.watched.empty()) << "every descriptor unwatched";

    // The module's own thread runs the editor again.
    host.loop = false;
    // With the loop no longer offered, reopening watches no descriptors.
    ASSERT_TRUE (editor->open (parentHandle()));
    EXPECT_FALSE (editor->inHostLoop());
    EXPECT_TRUE (host.watched.empty());
}
