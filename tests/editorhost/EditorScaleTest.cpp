// The editor at its scale steps inside qvhost's window, told the scale the way VST hosts
// tell it, with real pointer input: the window is the scaled size, the same gestures in
// the editor's own units land on the same controls and give the same values, and the 200 %
// picture, reduced, is the 100 % one.
#include "tests/editorhost/EditorHostFixture.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <X11/Xatom.h>
#include <thread>

namespace edhost
{
namespace
{

class EditorScaleInHost : public EditorHostFixture,
                          public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        EditorHostFixture::SetUp();

        // qvhost inherits an empty settings folder: no remembered choice of the user's.
        if (scratch != nullptr)
            ::setenv ("XDG_CONFIG_HOME", scratch->path().c_str(), 1);
    }

    void TearDown() override
    {
        ::unsetenv ("XDG_CONFIG_HOME");
        EditorHostFixture::TearDown();
    }

    double scale() const { return GetParam() / 100.0; }

    /** Where the centre of the editor's unit pixel (x, y) is on the screen. */
    PointerDriver::Point at (int x, int y) const
    {
        return { (int) std::floor ((x + 0.5) * scale()), (int) std::floor ((y + 0.5) * scale()) };
    }
};

using EditorScaleSources = EditorScaleInHost;

std::vector<double> automationOf (const std::vector<HostEvent>& events, int index)
{
    std::vector<double> values;
    for (const auto& e : events)
        if (e.name == "automate" && e.whole ("index") == index)
            values.push_back (e.number ("value"));
    return values;
}

TEST_P (EditorScaleInHost, TheSameGesturesGiveTheSameValuesAtEveryScale)
{
    const std::string shot = scratch->file ("editor.png");
    QvhostEditor host (*server, { "--scale", std::to_string (GetParam()) + "%", "--hold", "300", "--screenshot", shot });

    const auto open = host.waitFor ("open");
    ASSERT_TRUE (open) << host.outcome();
    EXPECT_EQ (open->whole ("width"), std::lround (525 * scale()));
    EXPECT_EQ (open->whole ("height"), std::lround (312 * scale()));
    ASSERT_TRUE (host.waitFor ("screenshot")) << host.outcome();

    const unsigned long window = pointer->findWindow (host.child().pid(), "^qvhost: QV-Delay TX$");
    ASSERT_NE (window, 0ul);
    const qvhost::WindowPicture shown = capture (window);
    ASSERT_EQ (shown.width(), std::lround (525 * scale()));
    EXPECT_FALSE (shown.isBlank());

    // The left feedback knob, as at 100 %: pressed on its left side, turned over the top,
    // then into the dead zone at the lower right; the same points in the editor's units.
    const auto& knob = Layout::feedbackKnob;
    pointer->drag (window, { at (knob.x + 2, knob.y + 15), at (knob.x + 16, knob.y), at (knob.x + 31, knob.y + 30) }, 0.25);
    ASSERT_TRUE (host.waitFor ("automate", 10.0, [] (const HostEvent& e)
                               { return e.whole ("index") == Layout::fFeedbackLeft && e.number ("value") == 1.0; }))
        << host.outcome();

    const auto feedback = automationOf (host.events(), Layout::fFeedbackLeft);
    ASSERT_FALSE (feedback.empty());
    EXPECT_NEAR (feedback.front(), 0.157, 0.02) << "pressed on the left side";
    EXPECT_TRUE (std::any_of (feedback.begin(), feedback.end(), [] (double v) { return std::abs (v - 0.5) < 0.02; }))
        << "the top of the turn is half way";
    EXPECT_EQ (feedback.back(), 1.0);

    // The power switch's centre switches it off, and nothing else reports.
    pointer->click (window, at (Layout::powerSwitch.centre().x, Layout::powerSwitch.centre().y));
    ASSERT_TRUE (host.waitFor ("automate", 10.0, [] (const HostEvent& e)
                               { return e.whole ("index") == Layout::fOnButton && e.number ("value") == 0.0; }))
        << host.outcome();
    const auto events = host.events();
    EXPECT_EQ (named (events, "automate").size(), feedback.size() + 1);

    // Drawn from the sharp artwork at the target resolution, yet the same face: reduced
    // to 100 % (each unit the mean of its pixels), the 200 % picture is the 100 % one but
    // for the soft edges of text and artwork.
    if (GetParam() == 200)
    {
        const auto reference = qvhost::WindowPicture::loadPng (std::string (QV_TEST_SOURCE_DIR) + "/docs/editor-default.png");
        ASSERT_EQ (reference.width(), 525);
        size_t far = 0;
        double total = 0.0;
        int worst = 0;
        for (int y = 0; y < 312; ++y)
            for (int x = 0; x < 525; ++x)
                for (int shift : { 16, 8, 0 })
                {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            sum += (int) ((shown.pixel (2 * x + dx, 2 * y + dy) >> shift) & 0xff);
                    const int d = std::abs ((sum + 2) / 4 - (int) ((reference.pixel (x, y) >> shift) & 0xff));
                    total += d;
                    worst = std::max (worst, d);
                    far += d > 48 ? 1 : 0;
                }
        const double mean = total / (525.0 * 312.0 * 3.0);
        EXPECT_LT (mean, 3.0) << "worst " << worst;
        EXPECT_LT (far, (size_t) (525 * 312 * 3 / 100)) << "channels more than 48 apart; mean " << mean;
    }
}

TEST_F (EditorScaleSources, ARightClickOnTheLogoOffersTheSizesAndTheChoiceOpensTheNextEditors)
{
    const std::string shot = scratch->file ("editor.png");
    const PointerDriver::Point logo { 60, 280 };
    {
        QvhostEditor host (*server, { "--hold", "300", "--screenshot", shot });
        const auto open = host.waitFor ("open");
        ASSERT_TRUE (open) << host.outcome();
        EXPECT_EQ (open->whole ("width"), 525);
        ASSERT_TRUE (host.waitFor ("screenshot")) << host.outcome();
        const unsigned long window = pointer->findWindow (host.child().pid(), "^qvhost: QV-Delay TX$");
        ASSERT_NE (window, 0ul);
        const qvhost::WindowPicture shown = capture (window);

        // A left click on the logo still opens the information panel, and a click on the
        // panel closes it.
        pointer->click (window, logo);
        const auto panel = settledPictureAfter (window, shown);
        EXPECT_GT (countInside (changedPixels (shown, panel), { 11, 11, 502, 249 }), 10000u);
        pointer->click (window, { 260, 130 });
        EXPECT_TRUE (settledPictureAfter (window, panel) == shown);

        // A right click opens the menu of sizes at the pointer instead: the fifth, 200 %.
        pointer->rightClick (window, logo);
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        pointer->keys ({ "Down", "Down", "Down", "Down", "Down", "Return" });
        const auto resized = host.waitFor ("size-window", 10.0);
        ASSERT_TRUE (resized) << host.outcome();
        EXPECT_EQ (resized->whole ("width"), 1050);
        EXPECT_EQ (resized->whole ("height"), 624);
        const auto big = settledPictureAfter (window, shown);
        EXPECT_EQ (big.width(), 1050);
        EXPECT_EQ (big.height(), 624);
    }

    // Another editor, in another process later, opens at the size chosen.
    QvhostEditor next (*server, { "--hold", "300", "--screenshot", scratch->file ("next.png") });
    const auto open = next.waitFor ("open");
    ASSERT_TRUE (open) << next.outcome();
    EXPECT_EQ (open->whole ("width"), 1050);
    EXPECT_EQ (open->whole ("height"), 624);
}

TEST_F (EditorScaleSources, WithoutHostOrChoiceTheDesktopsScaleRoundedToAStep)
{
    struct Case
    {
        const char* resources;   // the X server's resource database, null for none
        const char* gdkScale;    // GDK_SCALE, null for unset
        int width, height;
    };
    const Case cases[] = {
        { "Xft.dpi:\t144\n", nullptr, 788, 468 },
        { "Xft.antialias:\t1\nXft.dpi:\t120\n", nullptr, 656, 390 },
        { nullptr, "2", 1050, 624 },
        { "Xft.dpi:\t96\n", "2", 525, 312 },     // Xft.dpi comes first
        { "Xft.dpi:\t400\n", nullptr, 1050, 624 },   // beyond the steps: the largest
    };

    const Atom resourceManager = XInternAtom (display, "RESOURCE_MANAGER", False);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.resources != nullptr ? c.resources : "no resources") + " GDK_SCALE="
                      + (c.gdkScale != nullptr ? c.gdkScale : "unset"));
        if (c.resources != nullptr)
            XChangeProperty (display, DefaultRootWindow (display), resourceManager, XA_STRING, 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (c.resources), (int) std::strlen (c.resources));
        else
            XDeleteProperty (display, DefaultRootWindow (display), resourceManager);
        XSync (display, False);
        if (c.gdkScale != nullptr)
            ::setenv ("GDK_SCALE", c.gdkScale, 1);
        else
            ::unsetenv ("GDK_SCALE");

        QvhostEditor host (*server, { "--hold", "300" });
        const auto open = host.waitFor ("open");
        ::unsetenv ("GDK_SCALE");
        ASSERT_TRUE (open) << host.outcome();
        EXPECT_EQ (open->whole ("width"), c.width);
        EXPECT_EQ (open->whole ("height"), c.height);
    }
}

INSTANTIATE_TEST_SUITE_P (Steps, EditorScaleInHost, ::testing::Values (100, 150, 200),
                          [] (const ::testing::TestParamInfo<int>& info) { return "Percent" + std::to_string (info.param); });

} // namespace
} // namespace edhost
