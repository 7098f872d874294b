// Film-strip knobs and displays without a mouse: value clamping, frame
// choice, drawing, and how listeners are told.

#include <gtest/gtest.h>

#include "controls/qGUIFilmStripControls.h"
#include "tests/controls/ControlsTestSupport.h"

#include <limits>

namespace
{
    /** One of the ten classes, made and set through its own interface. */
    struct Kind
    {
        // Matches the kind named in each FrameCase; kind() looks entries up by it.
        const char* name;
        std::function<std::unique_ptr<qGUIFilmStrip>()> make;
        // Knobs are set with notification off, displays through their one-argument setKnobValue.
        std::function<void (qGUIFilmStrip&, double)> set;
        // The size and frame count a new control is expected to have before anything else is done
        // to it.
        int width, height, frames;
        const EmbeddedImage* strip;
        // Frames are expected drawn over white instead of transparent black.
        bool whiteBackground;
    };

    template <typename T>
    Kind knob (const char* name, int w, int h, int frames, const EmbeddedImage& strip)
    {
        return { name, [] { return std::make_unique<T>(); },
                 [] (qGUIFilmStrip& c, double v) { static_cast<T&> (c).setKnobValue (v, false); },
                 w, h, frames, &strip, false };
    }

    template <typename T>
    Kind display (const char* name, int w, int h, int frames, const EmbeddedImage& strip, bool white = false)
    {
        return { name, [] { return std::make_unique<T>(); },
                 [] (qGUIFilmStrip& c, double v) { static_cast<T&> (c).setKnobValue (v); },
                 w, h, frames, &strip, white };
    }

    using namespace EmbeddedImages;
    // PanR has 65 frames, so its middle value 0.5 lands exactly on frame 32, while the 64-frame
    // strips truncate 0.5 to frame 31.
    const Kind kinds[] = {
        knob<qGUIDelayKnobTX2> ("DelayKnobTX2", 32, 31, 64, imgKnobStrip),
        knob<qGUIDelayKnobTX7TX> ("DelayKnobTX7TX", 32, 31, 7, imgKnob7Strip),
        display<qGUIbalanceknob2LTX> ("PanL", 70, 37, 64, imgPanStripL),
        display<qGUIbalanceknob2RTX> ("PanR", 70, 37, 65, imgPanStripR),
        display<qGUIDelay3WayModeKnobTX> ("Mode", 58, 19, 3, imgModeStrip, true),
        display<qGUIDelayFeedbackGuiTXL> ("FeedbackL", 60, 60, 64, imgFeedbackStripL),
        display<qGUIDelayFeedbackGuiTXR> ("FeedbackR", 60, 60, 64, imgFeedbackStripR),
        display<qGUIDelayWetDryTXL> ("WetDryL", 60, 60, 64, imgWetDryStripL),
        display<qGUIDelayWetDryTXR> ("WetDryR", 60, 60, 64, imgWetDryStripR),
        display<qGUIDelayOutputTX> ("Output", 60, 61, 52, imgOutputStrip),
    };

    // A name not in kinds throws, so a misspelt FrameCase fails its test.
    const Kind& kind (const char* name)
    {
        for (const auto& k : kinds)
            if (std::string (k.name) == name)
                return k;
        throw std::logic_error (name);
    }

    // stored is the value the control keeps after clamping, e.g. DelayKnobTX2 given 0.99 stores
    // 0.99 and shows frame 62, since 0.99 * 63 = 62.37 truncates; Output given 0.5 shows 25 from
    // 25.5.
    struct FrameCase
    {
        const char* kind;
        double value;
        int frame;
        double stored;
    };

    // NaN is expected to clamp to the minimum: frame 0 and stored 0.0.
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // The frame is (value - min) / (max - min) * lastFrame truncated, so the
    // last frame shows only at the maximum; out-of-range values are clamped.
    const FrameCase frameCases[] = {
        { "DelayKnobTX2", 0.0, 0, 0.0 },        { "DelayKnobTX2", 0.5, 31, 0.5 },
        { "DelayKnobTX2", 0.99, 62, 0.99 },     { "DelayKnobTX2", 1.0, 63, 1.0 },
        { "DelayKnobTX2", 1.7, 63, 1.0 },       { "DelayKnobTX2", -0.2, 0, 0.0 },
        { "DelayKnobTX2", nan, 0, 0.0 },
        { "DelayKnobTX7TX", 0.5, 3, 0.5 },      { "DelayKnobTX7TX", 0.99, 5, 0.99 },
        { "DelayKnobTX7TX", 1.0, 6, 1.0 },
        { "PanL", 0.5, 31, 0.5 },               { "PanL", 1.0, 63, 1.0 },
        { "PanR", 0.5, 32, 0.5 },               { "PanR", 0.25, 16, 0.25 },
        { "PanR", 1.0, 64, 1.0 },               { "PanR", 2.0, 64, 1.0 },
        { "Mode", 0.0, 0, 0.0 },                { "Mode", 0.5, 1, 0.5 },
        { "Mode", 0.99, 1, 0.99 },              { "Mode", 1.0, 2, 1.0 },
        { "Mode", -1.0, 0, 0.0 },
        { "FeedbackR", 0.5, 31, 0.5 },          { "WetDryL", 1.0, 63, 1.0 },
        { "Output", 0.5, 25, 0.5 },             { "Output", 0.99, 50, 0.99 },
        { "Output", 1.0, 51, 1.0 },
    };

    // Google Test finds these by argument lookup and uses them to name parameter values in its
    // messages.
    void PrintTo (const Kind& k, std::ostream* os)      { *os << k.name; }
    void PrintTo (const FrameCase& c, std::ostream* os) { *os << c.kind << " at " << c.value; }

    class FilmStripFrames : public ::testing::TestWithParam<FrameCase> {};
    class EveryFilmStrip : public ::testing::TestWithParam<Kind> {};

    // Records how often it is called and the control's own value at the moment of the call; the
    // cast assumes every slider it listens to is a film strip.
    struct Spy : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider* s) override
        {
            ++calls;
            seen = static_cast<qGUIFilmStrip*> (s)->getKnobValue();
        }
        int calls = 0;
        // Stays -1 until the first call.
        double seen = -1.0;
    };
}

TEST_P (FilmStripFrames, ClampsTheValueAndTruncatesToAFrame)
{
    const auto& c = GetParam();
    const auto& k = kind (c.kind);
    auto control = k.make();
    control->setSize (k.width, k.height);

    k.set (*control, 0.3);   // start elsewhere, so a stale frame would show
    k.set (*control, c.value);
    EXPECT_EQ (control->getFrameIndex(), c.frame);
    EXPECT_EQ (control->getKnobValue(), c.stored);
}

INSTANTIATE_TEST_SUITE_P (Table, FilmStripFrames, ::testing::ValuesIn (frameCases));

TEST_P (EveryFilmStrip, StartsAtFrameZeroWithItsSizeAndDrawsTheChosenFrameTwice)
{
    const auto& k = GetParam();
    auto control = k.make();
    EXPECT_EQ (control->getWidth(), k.width);
    EXPECT_EQ (control->getHeight(), k.height);
    EXPECT_EQ (control->getFrameCount(), k.frames);
    EXPECT_EQ (control->getKnobValue(), 0.0);
    EXPECT_EQ (control->getFrameIndex(), 0);

    const auto strip = k.strip->getImage();
    ASSERT_TRUE (strip.isValid());
    // The colour under the frame: white for the Mode display, transparent black for the rest.
    const auto under = k.whiteBackground ? juce::Colours::white : juce::Colours::transparentBlack;

    for (double v : { 0.0, 0.5, 1.0 })
    {
        SCOPED_TRACE (v);
        k.set (*control, v);
        // Each expected picture is the chosen frame blended twice over that colour, and the
        // snapshot may differ from it by at most 8 as maxDifference measures it.
        const auto expected = ControlsTest::blendedTwice (
            ControlsTest::frameOf (strip, control->getFrameIndex(), k.height), under);
        EXPECT_LE (ControlsTest::maxDifference (ControlsTest::snapshot (*control), expected), 8);
    }
}

// Each instance is named after its kind, so a failure names the control.
INSTANTIATE_TEST_SUITE_P (AllTen, EveryFilmStrip, ::testing::ValuesIn (kinds),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (FilmStrip, SoftEdgesComeOutDenserThanInThePicture)
{
    // The double blit is visible: a half-transparent pixel of the strip is
    // drawn more opaque than stored.
    qGUIDelayKnobTX2 knob;
    // Frame 0 of the strip, 31 rows high, the one a new knob shows.
    const auto frame = ControlsTest::frameOf (knob.getStripImage(), 0, 31);
    const auto drawn = ControlsTest::snapshot (knob);
    int checked = 0;
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const int a = frame.getPixelAt (x, y).getAlpha();
            // Only part-transparent pixels show the doubling: with ordinary over-blending, alpha
            // about 128 drawn twice gives about 191, while fully transparent or opaque pixels stay
            // as they are.
            if (a > 60 && a < 180)
            {
                EXPECT_GT ((int) drawn.getPixelAt (x, y).getAlpha(), a + 20);
                ++checked;
            }
        }
    // More than ten such pixels must exist, so the check cannot pass on an empty set.
    EXPECT_GT (checked, 10);
}

TEST (FilmStrip, TheSlidersOwnValueNeverMovesTheControl)
{
    qGUIDelayKnobTX2 knob;
    knob.setKnobValue (0.25, false);
    // Setting the value on the Slider base bypasses the control; it keeps 0.25 and frame 15, from
    // 0.25 * 63 = 15.75.
    knob.juce::Slider::setValue (0.9, juce::dontSendNotification);
    EXPECT_EQ (knob.getKnobValue(), 0.25);
    EXPECT_EQ (knob.getFrameIndex(), 15);
}

TEST (FilmStrip, ANewRangeKeepsValueAndFrameUntilTheNextValue)
{
    qGUIDelayKnobTX2 knob;
    knob.setKnobValue (0.5, false);
    // The frame is not recomputed when the range changes.
    knob.setKnobRange (0.0, 2.0, 0.01);
    EXPECT_EQ (knob.getKnobValue(), 0.5);
    EXPECT_EQ (knob.getFrameIndex(), 31);
    EXPECT_EQ (knob.getMaximum(), 2.0);
    EXPECT_EQ (knob.getInterval(), 0.01);

    knob.setKnobValue (1.0, false);
    // Over 0 to 2, 1.0 is halfway: 0.5 * 63 = 31.5 truncates to 31; 1.5 gives 0.75 * 63 = 47.25,
    // frame 47.
    EXPECT_EQ (knob.getFrameIndex(), 31);
    knob.setKnobValue (1.5, false);
    EXPECT_EQ (knob.getFrameIndex(), 47);
}

TEST (FilmStripNotification, WithoutNotifyNobodyIsEverTold)
{
    qGUIDelayKnobTX2 knob;
    Spy spy;
    knob.addListener (&spy);
    knob.setKnobValue (0.3, false);
    knob.setKnobValue (0.8, false);
    // Queued messages are run, so a notification posted for later would be counted too.
    ControlsTest::pumpPending();
    EXPECT_EQ (spy.calls, 0);
    knob.removeListener (&spy);
}

TEST (FilmStripNotification, WithNotifyTheListenerHearsOnceLaterAndReadsTheNewValue)
{
    qGUIDelayKnobTX2 knob;
    Spy spy;
    knob.addListener (&spy);

    knob.setKnobValue (0.3, true);
    // Two notifying calls in a row reach the listener as one call that reads the later value.
    knob.setKnobValue (0.6, true);
    EXPECT_EQ (spy.calls, 0);   // never from inside the call
    // Asserted so a notification that never arrives stops the test before the counts are read.
    ASSERT_TRUE (ControlsTest::pumpUntil ([&] { return spy.calls > 0; }));
    ControlsTest::pumpPending();
    EXPECT_EQ (spy.calls, 1);
    EXPECT_EQ (spy.seen, 0.6);

    // The Slider's copy did not change, so there is nothing to tell.
    knob.setKnobValue (0.6, true);
    ControlsTest::pumpPending();
    EXPECT_EQ (spy.calls, 1);

    // Out of range: the control clamps, the Slider clamps its own copy.
    knob.setKnobValue (5.0, true);
    ASSERT_TRUE (ControlsTest::pumpUntil ([&] { return spy.calls > 1; }));
    EXPECT_EQ (spy.seen, 1.0);
    knob.removeListener (&spy);
}

TEST (FilmStripImages, ControlsShareOneDecodedStripThatOutlivesEachOfThem)
{
    auto first = std::make_unique<qGUIDelayKnobTX2>();
    qGUIDelayKnobTX2 second;
    // Equal pixel-data pointers mean both controls draw from one decoded image rather than two
    // copies.
    EXPECT_EQ (first->getStripImage().getPixelData(), second.getStripImage().getPixelData());

    first.reset();
    // The strip must still draw after the first control is gone; frame 63 is the maximum of a
    // 64-frame strip.
    second.setKnobValue (1.0, false);
    const auto expected = ControlsTest::blendedTwice (
        ControlsTest::frameOf (EmbeddedImages::imgKnobStrip.getImage(), 63, 31));
    EXPECT_LE (ControlsTest::maxDifference (ControlsTest::snapshot (second), expected), 8);
}
