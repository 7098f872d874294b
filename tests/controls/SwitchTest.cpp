// The image switches without a mouse: which picture each one draws, the size
// of its frame, and which frame each state shows. The tests under the mouse
// compare a switch with its own picture, so only here would two switches
// that swapped pictures show up.

#include <gtest/gtest.h>

#include "controls/qGUIImageSwitchControls.h"
#include "tests/controls/ControlsTestSupport.h"

namespace
{
    // One row of the table: the name a test instance shows, a factory for the control type, the
    // picture that type must draw, and the size of one frame in pixels.
    struct SwitchKind
    {
        const char* name;
        // A factory rather than a built control, so each test instance starts from a freshly
        // constructed switch with no value left by an earlier one.
        std::function<std::unique_ptr<qGUIImageSwitch>()> make;
        const EmbeddedImage* picture;
        int width, height;
    };

    // Builds a row whose factory default-constructs T, so each switch type is named once in the
    // table below.
    template <typename T>
    SwitchKind kind (const char* name, const EmbeddedImage& picture, int w, int h)
    {
        return { name, [] { return std::make_unique<T>(); }, &picture, w, h };
    }

    using namespace EmbeddedImages;
    // Each row pairs a switch type with the picture it must draw. Because the frames are compared
    // against this table's picture rather than the control's own, two switches with swapped
    // pictures fail here.
    const SwitchKind switches[] = {
        kind<qGUIDelayPower> ("Power", imgPowerButton, 44, 19),
        kind<qGUIDelayStereoMode> ("StereoMode", imgStereoButton, 56, 11),
        kind<qGUIDelayLinkMode> ("LinkMode", imgLinkButton, 56, 11),
        kind<qGUIDelayPingPongMode> ("PingPongMode", imgPingPongButton, 56, 11),
        kind<qGUIDelayInputSelect> ("InputSelect", imgInputButton, 22, 19),
        kind<qGUIDelayInputStereoSelectTX> ("InputStereoSelect", imgStereoInputButton, 10, 10),
        kind<qGUIDelaySync> ("Sync", imgSyncButton, 20, 11),
        kind<qGUIDelayDotted> ("Dotted", imgDottedButton, 8, 8),
        kind<qGUIDelayTriplet> ("Triplet", imgTripletButton, 8, 8),
        kind<qGUIDelayFilterPower> ("FilterPower", imgFilterOnButton, 14, 11),
        kind<qGUIDelayFilterLP> ("FilterLP", imgFilterLPButton, 14, 11),
        kind<qGUIDelayFilterHP> ("FilterHP", imgFilterHPButton, 14, 11),
    };

    // Lets gtest print a parameter by its name instead of dumping the struct's bytes.
    void PrintTo (const SwitchKind& k, std::ostream* os) { *os << k.name; }

    class EverySwitch : public ::testing::TestWithParam<SwitchKind> {};
}

TEST_P (EverySwitch, HasTheSizeOfOneFrameAndDrawsOffFromTheTopAndOnFromTheBottom)
{
    const auto& k = GetParam();
    auto control = k.make();
    EXPECT_EQ (control->getBounds(), juce::Rectangle<int> (0, 0, k.width, k.height));
    EXPECT_EQ (control->getFrameWidth(), k.width);
    EXPECT_EQ (control->getFrameHeight(), k.height);
    EXPECT_EQ (control->getButtonValue(), 0.0);

    // The picture stacks two frames: off above, on below. For example, Power's frames are 19 high,
    // so its picture must be 38 high.
    const auto picture = k.picture->getImage();
    ASSERT_TRUE (picture.isValid());
    ASSERT_EQ (picture.getHeight(), 2 * k.height);

    // Going back to 0 after 1 checks that the switch redraws the top frame again rather than
    // keeping the on frame.
    for (const int state : { 0, 1, 0 })
    {
        SCOPED_TRACE (state);
        control->setButtonValue ((double) state);
        EXPECT_LE (ControlsTest::maxDifference (ControlsTest::snapshot (*control),
                                                ControlsTest::frameOf (picture, state, k.height)), 1);
    }
}

// Each instance takes the row's name, so a failure reports, say, Power or FilterLP instead of an
// index.
INSTANTIATE_TEST_SUITE_P (AllTwelve, EverySwitch, ::testing::ValuesIn (switches),
                          [] (const auto& info) { return std::string (info.param.name); });
