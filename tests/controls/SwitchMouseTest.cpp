// Image switches, the information panel and the logo hot spot under real
// pointer events.

#include <gtest/gtest.h>

#include "controls/qGUIImageSwitchControls.h"
#include "controls/qGUIPanels.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/controls/RealMouse.h"

using ControlsTest::maxDifference;
using ControlsTest::snapshot;

namespace
{
    /** Records each click and the switch's value at that moment. */
    struct ClickSpy : juce::Button::Listener
    {
        // Stores the switch value at the moment of each click, so tests can check that listeners
        // see the value after the flip and not before it.
        void buttonClicked (juce::Button* b) override
        {
            ++clicks;
            if (auto* s = dynamic_cast<qGUIImageSwitch*> (b))
                seen.push_back (s->getButtonValue());
        }
        int clicks = 0;
        std::vector<double> seen;
    };

    template <typename Switch>
    class SwitchUnderMouse : public ::testing::Test
    {
    protected:
        // A fatal failure skips the test body when the window never gets pointer events; the strip
        // is read once here for all frame comparisons.
        void SetUp() override
        {
            ASSERT_TRUE (mouse.show (button)) << mouse.problem();
            button.addListener (&spy);
            strip = button.getStripImageForTest();
        }
        void TearDown() override { button.removeListener (&spy); }

        // Cuts frame index out of the off-state strip at the switch's frame height; the tests
        // compare frame 0 with the off picture and frame 1 with the on picture.
        juce::Image frame (int index) const
        {
            return ControlsTest::frameOf (strip, index, button.getFrameHeight());
        }
        int centreX() const { return button.getWidth() / 2; }
        int centreY() const { return button.getHeight() / 2; }

        // Subclasses the switch only to read its imageOff strip; this-> is needed because the base
        // class is a template parameter.
        struct Testable : Switch
        {
            juce::Image getStripImageForTest() const { return this->imageOff; }
        };

        Testable button;
        ClickSpy spy;
        RealMouse mouse;
        juce::Image strip;
    };

    using Switches = ::testing::Types<qGUIDelayPower, qGUIDelaySync, qGUIDelayDotted, qGUIDelayTriplet,
                                      qGUIDelayFilterPower, qGUIDelayFilterLP, qGUIDelayFilterHP,
                                      qGUIDelayStereoMode, qGUIDelayLinkMode, qGUIDelayPingPongMode,
                                      qGUIDelayInputSelect, qGUIDelayInputStereoSelectTX>;
    TYPED_TEST_SUITE (SwitchUnderMouse, Switches);
}

TYPED_TEST (SwitchUnderMouse, ACompletedClickFlipsItAndTheListenerSeesTheNewValue)
{
    ASSERT_TRUE (this->strip.isValid());
    EXPECT_EQ (this->button.getButtonValue(), 0.0);
    // A tolerance of 1 per channel lets the snapshot differ slightly from the frame cut out of the
    // strip.
    EXPECT_LE (maxDifference (snapshot (this->button), this->frame (0)), 1);

    this->mouse.clickAt (this->centreX(), this->centreY());
    EXPECT_EQ (this->button.getButtonValue(), 1.0);
    EXPECT_TRUE (this->button.getToggleState());
    EXPECT_EQ (this->spy.seen, std::vector<double> { 1.0 });
    EXPECT_LE (maxDifference (snapshot (this->button), this->frame (1)), 1);

    // (1, 1) still lies inside the switch, so a click anywhere on it counts, not just one at the
    // centre.
    this->mouse.clickAt (1, 1);
    EXPECT_EQ (this->button.getButtonValue(), 0.0);
    EXPECT_FALSE (this->button.getToggleState());
    EXPECT_EQ (this->spy.seen, (std::vector<double> { 1.0, 0.0 }));
    EXPECT_LE (maxDifference (snapshot (this->button), this->frame (0)), 1);
}

TYPED_TEST (SwitchUnderMouse, HoverAndPressChangeNothingUntilTheRelease)
{
    this->mouse.moveTo (this->centreX(), this->centreY());
    this->mouse.press();
    EXPECT_EQ (this->button.getButtonValue(), 0.0);
    EXPECT_LE (maxDifference (snapshot (this->button), this->frame (0)), 1);
    EXPECT_EQ (this->spy.clicks, 0);

    this->mouse.release();
    EXPECT_EQ (this->button.getButtonValue(), 1.0);

    // Hovering over the switch that is now on keeps the on picture.
    this->mouse.moveTo (0, 0);
    EXPECT_LE (maxDifference (snapshot (this->button), this->frame (1)), 1);
}

TYPED_TEST (SwitchUnderMouse, ReleasingOutsideCancelsTheClick)
{
    this->mouse.moveTo (this->centreX(), this->centreY());
    this->mouse.press();
    // The release lands 25 pixels to the right of the switch, outside it, which cancels the
    // pressed click.
    this->mouse.moveTo (this->button.getWidth() + 25, this->centreY());
    this->mouse.release();
    EXPECT_EQ (this->button.getButtonValue(), 0.0);
    EXPECT_EQ (this->spy.clicks, 0);
}

TYPED_TEST (SwitchUnderMouse, SettingTheValueNotifiesNobodyAndOnlyExactlyOneIsOn)
{
    this->button.setButtonValue (1.0);
    EXPECT_TRUE (this->button.getToggleState());
    EXPECT_LE (maxDifference (snapshot (this->button), this->frame (1)), 1);

    // 0.5 is stored as given, but it is not the toggle state and it shows the off frame. The value
    // setter notifies no listener, even after pumping.
    this->button.setButtonValue (0.5);
    EXPECT_EQ (this->button.getButtonValue(), 0.5);
    EXPECT_FALSE (this->button.getToggleState());
    EXPECT_LE (maxDifference (snapshot (this->button), this->frame (0)), 1);
    ControlsTest::pumpPending();
    EXPECT_EQ (this->spy.clicks, 0);

    // Any value but 0.0 counts as on for the flip: 0.5 goes to 0.0 first.
    this->mouse.clickAt (this->centreX(), this->centreY());
    EXPECT_EQ (this->button.getButtonValue(), 0.0);
    this->mouse.clickAt (this->centreX(), this->centreY());
    EXPECT_EQ (this->button.getButtonValue(), 1.0);
    EXPECT_EQ (this->spy.seen, (std::vector<double> { 0.0, 1.0 }));
}

TEST (InputSelectUnderMouse, IsInvisibleWhileOffButStillClickable)
{
    qGUIDelayInputSelect input;
    RealMouse mouse;
    ASSERT_TRUE (mouse.show (input)) << mouse.problem();

    EXPECT_TRUE (ControlsTest::fullyTransparent (snapshot (input)));
    // (2, 17) is near the left edge; the invisible off state still takes the click, and the on
    // state then draws visible pixels.
    mouse.clickAt (2, 17);
    EXPECT_EQ (input.getButtonValue(), 1.0);
    EXPECT_FALSE (ControlsTest::fullyTransparent (snapshot (input)));
}

//==============================================================================
namespace
{
    struct PlainSpy : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        int clicks = 0;
    };

    // Checks a plain clickable control: two clicks at different places each reach the listener
    // once, the toggle state stays off and every pixel stays the same.
    template <typename Plain>
    void expectClicksReportedAndNothingElse (Plain& button)
    {
        PlainSpy spy;
        button.addListener (&spy);
        RealMouse mouse;
        ASSERT_TRUE (mouse.show (button)) << mouse.problem();
        const auto before = snapshot (button);

        mouse.clickAt (button.getWidth() / 2, button.getHeight() / 2);
        mouse.clickAt (3, 3);
        EXPECT_EQ (spy.clicks, 2);
        EXPECT_FALSE (button.getToggleState());
        EXPECT_EQ (maxDifference (before, snapshot (button)), 0);
        button.removeListener (&spy);
    }
}

TEST (InfoButtonUnderMouse, ReportsClicksAndDrawsNothing)
{
    qGUIInfoButton hotSpot;
    // The hot spot is a 130 x 55 area that draws no pixels at all.
    EXPECT_EQ (hotSpot.getBounds(), juce::Rectangle<int> (0, 0, 130, 55));
    EXPECT_TRUE (ControlsTest::fullyTransparent (snapshot (hotSpot)));
    expectClicksReportedAndNothingElse (hotSpot);
}

TEST (InformationPanelUnderMouse, ReportsClicksAndAlwaysShowsThePanel)
{
    qGUIDelayTXVersionInfo panel;
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 502, 249));
    // The panel draws its embedded picture pixel for pixel before the clicks, and the helper
    // confirms that it still does afterwards.
    EXPECT_EQ (maxDifference (snapshot (panel), EmbeddedImages::imgAboutPanel.getImage()), 0);
    expectClicksReportedAndNothingElse (panel);
}
