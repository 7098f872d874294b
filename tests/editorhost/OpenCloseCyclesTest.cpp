// Opening and closing the editor many times in one host process leaves memory and the
// X server's resources where they were. A benchmark-style check: the figures are printed
// and checked against generous bounds, never against a time.
#include "tests/editorhost/EditorHostFixture.h"

#include <cstdio>
#include <cstdlib>

namespace edhost
{
namespace
{

using EditorInHostWindow = EditorHostFixture;

TEST_F (EditorInHostWindow, OpenCloseCyclesKeepMemoryAndXResources)
{
    // 1000 by default (about a minute); QV_EDITOR_CYCLES sets another count.
    const int cycles = cycleCount ("QV_EDITOR_CYCLES", 1000);
    QvhostEditor host (*server, { "--open-close", std::to_string (cycles) });
    ASSERT_TRUE (host.finish (600.0)) << "qvhost did not finish";
    ASSERT_EQ (host.child().exitCode(), 0) << host.outcome();

    const auto events = host.events();
    const auto done = named (events, "cycles");
    ASSERT_EQ (done.size(), 1u);
    EXPECT_EQ (done[0].whole ("count"), cycles);
    EXPECT_EQ (named (events, "painted").size(), (size_t) cycles + 1) << "every editor opened has painted";

    const CycleResources figures = cycleResources (events);
    ASSERT_TRUE (figures.complete());
    figures.report ("open/close", cycles, done[0].number ("seconds"));
    const HostEvent& before = figures.before;
    const HostEvent& after = figures.after;

    // An editor that stayed behind would leave its windows, and its X resources
    // (a window, a colormap, ...) would grow with every cycle.
    EXPECT_EQ (after.whole ("windows"), before.whole ("windows"));
    if (before.whole ("x-resources") >= 0)
    {
        EXPECT_EQ (after.whole ("x-connections"), before.whole ("x-connections"));
        EXPECT_LE (after.whole ("x-resources") - before.whole ("x-resources"), 8);
    }

    // The whole editor (69 components, their images) lost on every opening would be well
    // over this; caches filling up once stay far below.
    EXPECT_LE (after.whole ("rss-kb") - before.whole ("rss-kb"), 16 * 1024);
}

} // namespace
} // namespace edhost
