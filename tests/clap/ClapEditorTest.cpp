// The CLAP editor inside a host window of the test's own, on an X server of
// its own, turned with real pointer events: the drag reaches the host as one
// bracketed gesture, delivered by params.flush on the host's main thread; the
// editor's events are handled only while the host's main loop runs.
#include "tests/clap/ClapTestSupport.h"
#include "tests/editorhost/PointerDriver.h"
#include "tests/editorhost/XvfbServer.h"
#include "tests/support/RunProcess.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>
#include <limits>
#include <X11/Xlib.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>
#include <thread>

using namespace claptest;

namespace
{
    constexpr int feedbackLeft = ParameterTable::fFeedbackLeft;
    // The left feedback knob, in the editor's (and so the host window's) coordinates.
    constexpr int knobX = 161, knobY = 158;

    /** Runs the host's main loop for a while, or until done() holds. */
    template <typename Done>
    bool pumpUntil (qvhost::ClapHostInstance& clap, double seconds, Done&& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            clap.runMainThread();
            if (done())
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return false;
    }

    int childCount (Display* display, ::Window window)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree (children);
        return (int) count;
    }
}

/** Each test: an X server of its own as the display, and a connection to it for the
    host's window. */
class ClapEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! edhost::XvfbServer::isInstalled() || ! edhost::PointerDriver::isInstalled())
            GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps.sh gui)";

        ASSERT_TRUE (server.isRunning()) << server.problem();
        setenv ("DISPLAY", server.name().c_str(), 1);
        display = XOpenDisplay (server.name().c_str());
        ASSERT_NE (display, nullptr);
    }

    void TearDown() override
    {
        if (display == nullptr)
            return;
        if (hostWindow != 0)
            XDestroyWindow (display, hostWindow);
        XCloseDisplay (display);
    }

    /** The host's window, shown, that the editor goes into. */
    ::Window makeHostWindow (unsigned width, unsigned height)
    {
        hostWindow = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, width, height, 0, 0, 0);
        XMapWindow (display, hostWindow);
        XSync (display, False);
        return hostWindow;
    }

    edhost::XvfbServer server;
    Display* display = nullptr;
    ::Window hostWindow = 0;
};

TEST_F (ClapEditor, ADragIsOneGestureDeliveredOnTheMainThread)
{
    makeHostWindow (525, 312);

    {
        auto clap = makeClap();
        ASSERT_TRUE (clap->guiCreate());
        ASSERT_TRUE (clap->guiSetParent (hostWindow));
        ASSERT_TRUE (clap->guiShow());
        EXPECT_EQ (clap->guiSize(), std::make_optional (std::make_pair (525u, 312u)));

        // A content scale asks this host, which refuses, to resize: the editor stays at
        // its size.
        EXPECT_FALSE (clap->guiSetScale (2.0));
        EXPECT_EQ (clap->guiSize(), std::make_optional (std::make_pair (525u, 312u)));
        EXPECT_EQ (clap->guiResizeRequests(), (std::vector<std::pair<uint32_t, uint32_t>> { { 1050u, 624u } }));

        // The editor's window is in the host's.
        ASSERT_TRUE (pumpUntil (*clap, 10.0, [&] { return childCount (display, hostWindow) == 1; }));
        pumpUntil (*clap, 1.0, [] { return false; });   // let it paint

        // The left feedback knob, pressed on its left side and turned over the top to the
        // lower right, while the host's main loop goes on.
        qvtest::TempFolder scratch;
        edhost::PointerDriver pointer (server, scratch.path());
        std::atomic<bool> dragged { false };
        std::thread user ([&]
        {
            pointer.drag (hostWindow, { { knobX + 2, knobY + 15 }, { knobX + 16, knobY }, { knobX + 31, knobY + 30 } }, 0.25);
            dragged = true;
        });

        const auto gestureEnded = [&]
        {
            for (const auto& e : clap->outputEvents())
                if (e.type == clap::eventParamGestureEnd)
                    return true;
            return false;
        };

        const bool ended = pumpUntil (*clap, 20.0, [&] { return dragged.load() && gestureEnded(); });
        user.join();
        ASSERT_TRUE (ended) << "no gesture end arrived";
        pumpUntil (*clap, 0.3, [] { return false; });

        const auto events = clap->outputEvents();
        ASSERT_GE (events.size(), 3u);
        EXPECT_EQ (events.front().type, clap::eventParamGestureBegin);
        EXPECT_EQ (events.back().type, clap::eventParamGestureEnd);

        int begins = 0, ends = 0, values = 0;
        for (const auto& e : events)
        {
            EXPECT_EQ (e.param, (uint32_t) feedbackLeft) << "only the dragged knob reports";
            EXPECT_TRUE (e.onMainThread && e.fromFlush) << "through params.flush on the main thread";
            begins += e.type == clap::eventParamGestureBegin;
            ends += e.type == clap::eventParamGestureEnd;
            values += e.type == clap::eventParamValue;
        }
        EXPECT_EQ (begins, 1);
        EXPECT_EQ (ends, 1);
        EXPECT_GE (values, 1);

        // The values lead to the knob's end, which is where the plug-in now is.
        EXPECT_EQ (events[events.size() - 2].type, clap::eventParamValue);
        EXPECT_EQ (events[events.size() - 2].value, 1.0);
        EXPECT_EQ (clap->parameterValue (feedbackLeft), std::optional<double> (1.0));

        EXPECT_GE (clap->requestFlushCount(), 1);
        EXPECT_GE (clap->markDirtyCount(), 1) << "the host hears the session changed";
        EXPECT_TRUE (clap->threadViolations().empty());

        clap->guiDestroy();
        EXPECT_EQ (childCount (display, hostWindow), 0) << "the editor's window is gone with it";
    }

}

TEST_F (ClapEditor, TheHostsScaleAndTheUsersRememberedChoiceSizeTheEditor)
{
    qvtest::TempFolder config;
    setenv ("XDG_CONFIG_HOME", config.path().c_str(), 1);
    makeHostWindow (1050, 624);
    using Size = std::optional<std::pair<uint32_t, uint32_t>>;

    {
        // The host's scale before the editor is in its window: nothing to resize.
        auto clap = makeClap();
        ASSERT_TRUE (clap->guiCreate());
        EXPECT_TRUE (clap->guiSetScale (2.0));
        EXPECT_EQ (clap->guiSize(), Size ({ 1050u, 624u }));
        ASSERT_TRUE (clap->guiSetParent (hostWindow));
        ASSERT_TRUE (clap->guiShow());
        EXPECT_TRUE (clap->guiResizeRequests().empty());

        // A new one while shown, through a host that resizes.
        clap->setGuiResizeAnswer (true);
        EXPECT_TRUE (clap->guiSetScale (1.5));
        EXPECT_EQ (clap->guiResizeRequests(), (std::vector<std::pair<uint32_t, uint32_t>> { { 788u, 468u } }));
        EXPECT_EQ (clap->guiSize(), Size ({ 788u, 468u }));
        EXPECT_FALSE (clap->guiSetScale (0.0));

        // Factors no display has are refused, not taken as the nearest end step.
        for (const double absurd : { 100.0, 7.0, 4.5, 0.1, -2.0, std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN() })
            EXPECT_FALSE (clap->guiSetScale (absurd)) << absurd;

        EXPECT_EQ (clap->guiSize(), Size ({ 788u, 468u }));
        EXPECT_EQ (clap->guiResizeRequests().size(), 1u);
        EXPECT_TRUE (clap->threadViolations().empty());
        clap->guiDestroy();
    }

    {
        // Without a host's scale, the size the user chose in an earlier session.
        std::filesystem::create_directories (config.path() + "/Quarvel");
        std::ofstream (config.path() + "/Quarvel/QV-DelayTX.settings") << "editor-scale=175\n";
        auto clap = makeClap();
        ASSERT_TRUE (clap->guiCreate());
        EXPECT_EQ (clap->guiSize(), Size ({ 919u, 546u }));
        clap->guiDestroy();
    }

    unsetenv ("XDG_CONFIG_HOME");
}

TEST_F (ClapEditor, TheHostsMainLoopRunsTheEditor)
{
    makeHostWindow (525, 312);

    {
        auto clap = makeClap();
        const auto before = clap->parameterValue (feedbackLeft);
        ASSERT_TRUE (before.has_value());
        ASSERT_NE (*before, 1.0);
        ASSERT_TRUE (clap->guiCreate());
        ASSERT_TRUE (clap->guiSetParent (hostWindow));
        ASSERT_TRUE (clap->guiShow());

        // The host watches the editor's descriptors (message queue, X connection) and runs
        // a timer for it.
        EXPECT_GE (clap->watchedFds().size(), 2u);
        EXPECT_EQ (clap->timerCount(), 1u);
        ASSERT_TRUE (pumpUntil (*clap, 10.0, [&] { return childCount (display, hostWindow) == 1; }));
        pumpUntil (*clap, 1.0, [] { return false; });

        // A drag while the main loop stands still is not taken by any thread of the plug-in's.
        qvtest::TempFolder scratch;
        edhost::PointerDriver pointer (server, scratch.path());
        pointer.drag (hostWindow, { { knobX + 2, knobY + 15 }, { knobX + 16, knobY }, { knobX + 31, knobY + 30 } }, 0.1);
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        EXPECT_EQ (clap->parameterValue (feedbackLeft), before) << "handled outside the host's main loop";

        // The main loop runs: the drag arrives, as one gesture.
        const bool ended = pumpUntil (*clap, 10.0, [&]
        {
            for (const auto& e : clap->outputEvents())
                if (e.type == clap::eventParamGestureEnd)
                    return true;
            return false;
        });
        EXPECT_TRUE (ended);
        EXPECT_EQ (clap->parameterValue (feedbackLeft), std::optional<double> (1.0));

        // Closed: the host watches nothing more for it.
        clap->guiDestroy();
        EXPECT_TRUE (clap->watchedFds().empty());
        EXPECT_EQ (clap->timerCount(), 0u);
        EXPECT_TRUE (clap->threadViolations().empty());
    }

}
