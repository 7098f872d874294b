// The CLAP module with its editor open while the host's audio thread
// processes without pause and its main thread saves state and reads values:
// a knob drag (real pointer events) reaches the host as one bracketed
// gesture through the output events of process, and the state and values the
// main thread reads meanwhile are whole. Needs an X display and xdotool.
#include "tests/clap/ClapTestSupport.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
TEST (ClapThreads, ADragArrivesThroughProcessWhileTheMainThreadSavesState)
{
    if (std::getenv ("DISPLAY") == nullptr || std::system ("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "no X display or no xdotool";

    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    // Away from the top left corner, where other tests on the same display put their
    // windows: the pointer's events go to whichever window is on top where it is.
    const Window window = XCreateSimpleWindow (display, DefaultRootWindow (display), 700, 680, 525, 312, 0, 0, 0);
    XMapRaised (display, window);
    XSync (display, False);

    {
        auto clap = claptest::makeClap();
        ASSERT_TRUE (clap->guiCreate());
        ASSERT_TRUE (clap->guiSetParent (window));
        ASSERT_TRUE (clap->guiShow());
        ASSERT_TRUE (clap->activate (48000.0, 256));

        std::atomic<bool> stop { false };
        std::thread audio ([&]
        {
            std::vector<float> l (256), r (256);
            float* io[2] = { l.data(), r.data() };
            qvhost::ClapTransportState transport;
            transport.sampleRate = 48000.0;
            transport.playing = true;
            while (! stop.load())
            {
                clap->process (io, io, 256, {}, transport);
                transport.samplePosition += 256;
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        });

        std::atomic<bool> dragged { false };
        std::thread user ([&]
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (800));   // the editor paints first
            const std::string w = std::to_string (window);
            const std::string drag = "xdotool mousemove --window " + w + " 163 173 sleep 0.2 mousedown 1 sleep 0.2"
                                   + " mousemove --window " + w + " 177 158 sleep 0.2"
                                   + " mousemove --window " + w + " 192 188 sleep 0.2 mouseup 1";
            EXPECT_EQ (std::system (drag.c_str()), 0);
            dragged = true;
        });

        // The main thread: its loop, state saved and values read all the while.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        size_t saves = 0;
        const auto gestureEnded = [&]
        {
            for (const auto& e : clap->outputEvents())
                if (e.type == clap::eventParamGestureEnd)
                    return true;
            return false;
        };

        while (std::chrono::steady_clock::now() < end && ! (dragged.load() && gestureEnded()))
        {
            clap->runMainThread();
            const auto saved = clap->saveState();
            ASSERT_TRUE (saved);
            ASSERT_EQ (std::string (saved->end() - 2, saved->end()), "/>") << "a whole document";
            ++saves;
            const auto value = clap->parameterValue (ParameterTable::fFeedbackLeft);
            ASSERT_TRUE (value && clap->valueToText (ParameterTable::fFeedbackLeft, *value));
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        user.join();
        stop = true;
        audio.join();

        const auto events = clap->outputEvents();
        ASSERT_GE (events.size(), 3u);
        EXPECT_EQ (events.front().type, clap::eventParamGestureBegin);
        EXPECT_EQ (events.back().type, clap::eventParamGestureEnd);
        for (const auto& e : events)
        {
            EXPECT_EQ (e.param, (uint32_t) ParameterTable::fFeedbackLeft);
            EXPECT_FALSE (e.fromFlush) << "a processing host takes them with the next process";
        }
        EXPECT_EQ (clap->parameterValue (ParameterTable::fFeedbackLeft), std::optional<double> (1.0));
        EXPECT_GT (saves, 10u);
        EXPECT_TRUE (clap->threadViolations().empty());

        clap->deactivate();
        clap->guiDestroy();
    }

    XDestroyWindow (display, window);
    XCloseDisplay (display);
}
}
