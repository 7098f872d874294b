// The gesture tracker: the editor's nested brackets become per-parameter
// begin, values and end for a front door's sink.
#include <gtest/gtest.h>
#include "core/GestureTracker.h"
#include <string>
#include <vector>

namespace
{
    /** Writes what reaches it as "b3", "v3=0.5", "e3". */
    struct Recorder : GestureTracker::Sink
    {
        std::vector<std::string> heard;

        void begin (int i) override { heard.push_back ("b" + std::to_string (i)); }
        void end (int i) override { heard.push_back ("e" + std::to_string (i)); }
        void value (int i, double v) override
        {
            char text[32];
            std::snprintf (text, sizeof text, "v%d=%g", i, v);
            heard.push_back (text);
        }
    };

    using Heard = std::vector<std::string>;
}

TEST (GestureTracker, EachParameterOfAGestureIsBegunBeforeItsFirstValueAndEndedWhenTheOutermostBracketCloses)
{
    GestureTracker tracker (36);
    Recorder sink;

    tracker.begin();
    tracker.changed (12, 0.25, sink);
    tracker.begin();                    // a switch click inside a drag, nested
    tracker.changed (9, 1.0, sink);
    tracker.changed (12, 0.5, sink);
    tracker.end (sink);
    EXPECT_EQ (sink.heard, (Heard { "b12", "v12=0.25", "b9", "v9=1", "v12=0.5" })) << "the inner end closes nothing";

    tracker.changed (9, 0.0, sink);
    tracker.end (sink);
    EXPECT_EQ (sink.heard, (Heard { "b12", "v12=0.25", "b9", "v9=1", "v12=0.5", "v9=0", "e12", "e9" }))
        << "ended in the order first moved, each once";
    EXPECT_FALSE (tracker.inGesture());

    // The next gesture begins its parameters again.
    sink.heard.clear();
    tracker.begin();
    tracker.changed (12, 0.75, sink);
    tracker.end (sink);
    EXPECT_EQ (sink.heard, (Heard { "b12", "v12=0.75", "e12" }));
}

TEST (GestureTracker, AValueOutsideAGestureIsPassedOnAloneOrAsAnEditOfItsOwn)
{
    struct Case
    {
        GestureTracker::Outside rule;
        Heard expected;
    };

    const Case cases[] = {
        { GestureTracker::Outside::plain,   { "v3=0.5" } },
        { GestureTracker::Outside::ownEdit, { "b3", "v3=0.5", "e3" } },
    };

    for (const auto& c : cases)
    {
        GestureTracker tracker (36, c.rule);
        Recorder sink;
        tracker.changed (3, 0.5, sink);
        EXPECT_EQ (sink.heard, c.expected);
    }
}

TEST (GestureTracker, StrayEndsAndIndexesOutsideTheTableReachTheSinkNotAtAll)
{
    GestureTracker tracker (36, GestureTracker::Outside::ownEdit);
    Recorder sink;

    tracker.end (sink);                  // an end without a begin
    tracker.changed (-1, 0.5, sink);
    tracker.changed (36, 0.5, sink);
    tracker.begin();
    tracker.changed (36, 0.5, sink);
    tracker.end (sink);
    EXPECT_TRUE (sink.heard.empty());

    // The stray end did not make the next begin count for nothing.
    tracker.begin();
    tracker.changed (0, 1.0, sink);
    tracker.end (sink);
    EXPECT_EQ (sink.heard, (Heard { "b0", "v0=1", "e0" }));
}

TEST (GestureTracker, CancelEndsAGestureCutShortHoweverDeepItsBrackets)
{
    GestureTracker tracker (36);
    Recorder sink;

    tracker.begin();
    tracker.begin();
    tracker.changed (14, 0.1, sink);
    tracker.changed (15, 0.2, sink);
    tracker.cancel (sink);               // the editor closes mid-drag
    EXPECT_EQ (sink.heard, (Heard { "b14", "v14=0.1", "b15", "v15=0.2", "e14", "e15" }));
    EXPECT_FALSE (tracker.inGesture());

    // The brackets the closed editor never ended change nothing later.
    sink.heard.clear();
    tracker.end (sink);
    tracker.changed (14, 0.3, sink);
    EXPECT_EQ (sink.heard, (Heard { "v14=0.3" }));
}
