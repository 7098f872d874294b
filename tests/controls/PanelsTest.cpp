// The controls that take no input: background panels, delay arrow,
// filter-shape displays, version label.

#include <gtest/gtest.h>

#include "controls/qGUIFilterShape.h"
#include "controls/qGUIPanels.h"
#include "tests/controls/ControlsTestSupport.h"

using ControlsTest::snapshot;

TEST (BackgroundPanels, DrawTheirOpaquePictureUnscaled)
{
    qGUIDelayBGTX face;
    EXPECT_EQ (face.getBounds(), juce::Rectangle<int> (0, 0, 525, 312));
    // A difference of 0 means every pixel equals the embedded image, so the panel draws it at its
    // own size with no scaling or blending.
    EXPECT_EQ (ControlsTest::maxDifference (snapshot (face), EmbeddedImages::imgBackground.getImage()), 0);

    qGUILinkModeBGTX linked;
    EXPECT_EQ (linked.getBounds(), juce::Rectangle<int> (0, 0, 421, 112));
    EXPECT_EQ (ControlsTest::maxDifference (snapshot (linked), EmbeddedImages::imgLinkModePanel.getImage()), 0);
}

//==============================================================================
TEST (DelayArrow, TipIsTheTruncatedFractionOfTheLaidOutWidth)
{
    qGUIArrowHorizontalRight arrow;
    EXPECT_EQ (arrow.getBounds(), juce::Rectangle<int> (0, 0, 135, 20));
    // Before setArrowStyle the arrow carries this translucent default colour.
    EXPECT_EQ (arrow.getArrowColour(), juce::Colour (0x99394A4Fu));

    arrow.setBounds (93, 45, 48, 20);
    arrow.setArrowStyle();
    EXPECT_EQ (arrow.getArrowColour(), juce::Colour (0xFF96999Cu));
    EXPECT_EQ (arrow.getArrowThickness(), 4.0f);

    // The length is the given fraction of the width at the time of the call, truncated: 0.5 * 48 =
    // 24, 0.999 * 48 = 47.95 gives 47, and 0 gives 0.
    arrow.setArrowLength (0.5f);
    EXPECT_EQ (arrow.getArrowLength(), 24);
    arrow.setArrowLength (0.999f);
    EXPECT_EQ (arrow.getArrowLength(), 47);
    arrow.setArrowLength (0.0f);
    EXPECT_EQ (arrow.getArrowLength(), 0);

    // A new width only counts from the next length.
    arrow.setArrowLength (0.5f);
    // The length stays 24 after resizing to 100 wide; only the next setArrowLength works out 0.5 *
    // 100 = 50.
    arrow.setSize (100, 30);
    EXPECT_EQ (arrow.getArrowLength(), 24);
    arrow.setArrowLength (0.5f);
    EXPECT_EQ (arrow.getArrowLength(), 50);

    // Nonsense input stays harmless.
    arrow.setArrowLength (std::numeric_limits<float>::quiet_NaN());
    // A NaN fraction yields length 0.
    EXPECT_EQ (arrow.getArrowLength(), 0);
    arrow.setArrowLength (1.0e30f);
    EXPECT_GT (arrow.getArrowLength(), 100);
}

TEST (DelayArrow, DrawsAGreyBarAlongTheMiddleEndingAtTheTip)
{
    qGUIArrowHorizontalRight arrow;
    arrow.setSize (48, 20);
    arrow.setArrowStyle();
    arrow.setArrowLength (0.5f);
    const auto image = snapshot (arrow);

    // The 4-pixel bar is centred on row 10 of the 20-high arrow, so (10, 10) lies on it and (10,
    // 3) lies clear of it. (17, 7) lies above the bar but inside the wider head before the tip at
    // x = 24, and every column from 25 on is empty.
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0xFF96999Cu));
    EXPECT_EQ (image.getPixelAt (10, 3).getAlpha(), 0);     // above the 4-pixel bar
    EXPECT_GT (image.getPixelAt (17, 7).getAlpha(), 0);     // the 8-pixel head, wider than the bar
    for (int x = 25; x < 48; ++x)
        for (int y = 0; y < 20; ++y)
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

//==============================================================================
namespace
{
    // One table row holds the filter kind, the frequency passed to setShapeFrequency, the expected
    // curve end height and flank shift, and the expected bounds of the closed path.
    struct ShapeCase
    {
        bool highPass;
        double frequency;
        // The table fits curveEndY = 45 * p / 0.25 below a quarter, for example 45 * 0.2499 / 0.25
        // = 44.982. At 1.0 the shift is -(105 - 45) * 0.75 = -45, so the high-pass shape starts at
        // x = 45 and the low-pass shape ends at x = 105 - 45 = 60.
        float curveEndY, curveShift;
        juce::Rectangle<float> bounds;   // of the closed shape on a 105 x 45 display
    };

    // Below a quarter the far end of the curve drops down the edge; from a
    // quarter on the flank slides by (W - H) * (p - 0.25).
    const ShapeCase shapeCases[] = {
        { true,  0.0,    0.0f,    0.0f,   { 0.0f, 0.0f, 105.0f, 45.0f } },
        { false, 0.0,    0.0f,    0.0f,   { 0.0f, 0.0f, 105.0f, 45.0f } },
        { true,  0.2499, 44.982f, 0.0f,   { 0.0f, 0.0f, 105.0f, 45.0f } },
        { false, 0.2499, 44.982f, 0.0f,   { 0.0f, 0.0f, 105.0f, 45.0f } },
        { true,  0.25,   45.0f,   0.0f,   { 0.0f, 0.0f, 105.0f, 45.0f } },
        { false, 0.25,   45.0f,   0.0f,   { 0.0f, 0.0f, 105.0f, 45.0f } },
        { true,  1.0,    45.0f,  -45.0f,  { 45.0f, 0.0f, 60.0f, 45.0f } },
        { false, 1.0,    45.0f,  -45.0f,  { 0.0f, 0.0f, 60.0f, 45.0f } },
    };

    // Builds a filter shape set up as the editor does: placed and sized to the 105 x 45 display,
    // given its colours and line thickness, and enabled so that it draws.
    std::unique_ptr<qGUIFilterShape> makeShape (bool highPass)
    {
        std::unique_ptr<qGUIFilterShape> shape;
        if (highPass)
            shape = std::make_unique<qGUILimiterHPF>();
        else
            shape = std::make_unique<qGUILimiterLPF>();

        // As the editor prepares them.
        shape->setBounds (274, 25, 107, 47);
        // setSize after setBounds keeps the position (274, 25) and shrinks the size to 105 x 45,
        // which every expected value in this file assumes.
        shape->setSize (105, 45);
        shape->setShapeColours();
        shape->setShapeLineThickness();
        shape->enableShape();
        return shape;
    }

    // Lets gtest name each table row in failure output by its kind and frequency instead of by raw
    // bytes.
    void PrintTo (const ShapeCase& c, std::ostream* os) { *os << (c.highPass ? "high-pass at " : "low-pass at ") << c.frequency; }

    class FilterShape : public ::testing::TestWithParam<ShapeCase> {};
}

TEST_P (FilterShape, CurveFollowsTheFrequency)
{
    const auto& c = GetParam();
    auto shape = makeShape (c.highPass);
    shape->setShapeFrequency (c.frequency);
    shape->setShapeResonance (0.0);

    EXPECT_NEAR (shape->getCurveEndY(), c.curveEndY, 1e-3);
    // The shift is compared exactly, so it must come out as exactly 0 or -45.
    EXPECT_EQ (shape->getCurveShift(), c.curveShift);

    const auto b = shape->getShapePath().getBounds();
    EXPECT_NEAR (b.getX(), c.bounds.getX(), 1e-3);
    EXPECT_NEAR (b.getY(), c.bounds.getY(), 1e-3);
    EXPECT_NEAR (b.getWidth(), c.bounds.getWidth(), 1e-3);
    EXPECT_NEAR (b.getHeight(), c.bounds.getHeight(), 1e-3);
}

INSTANTIATE_TEST_SUITE_P (Table, FilterShape, ::testing::ValuesIn (shapeCases));

TEST (FilterShapeEdges, TheFlankStartsWhereTheShiftSays)
{
    // At full frequency the high-pass flank rises at x = 45 and the low-pass
    // flank falls at x = 60: points just either side are outside / inside.
    auto hp = makeShape (true);
    hp->setShapeFrequency (1.0);
    // Points on row 40, near the bottom, one pixel either side of x = 45 for the high-pass shape
    // and of x = 60 for the low-pass shape.
    EXPECT_FALSE (hp->getShapePath().contains (44.0f, 40.0f));
    EXPECT_TRUE (hp->getShapePath().contains (46.0f, 40.0f));

    auto lp = makeShape (false);
    lp->setShapeFrequency (1.0);
    EXPECT_TRUE (lp->getShapePath().contains (59.0f, 40.0f));
    EXPECT_FALSE (lp->getShapePath().contains (61.0f, 40.0f));
}

TEST (FilterShapeEdges, ResonanceLineRunsFromBottomToTop)
{
    auto shape = makeShape (false);
    shape->setShapeResonance (0.0);
    // The line sits at height * (1 - resonance): 45 at 0, where it is a zero-height segment along
    // the bottom edge; 0 at 1; and 45 * 0.75 = 33.75 at 0.25.
    EXPECT_EQ (shape->getLineY(), 45.0f);
    EXPECT_EQ (shape->getLinePath().getBounds(), juce::Rectangle<float> (0.0f, 45.0f, 105.0f, 0.0f));
    shape->setShapeResonance (1.0);
    EXPECT_EQ (shape->getLineY(), 0.0f);
    shape->setShapeResonance (0.25);
    EXPECT_EQ (shape->getLineY(), 33.75f);
}

TEST (FilterShapeEdges, ANewSizeWaitsForTheNextSetter)
{
    auto shape = makeShape (true);
    shape->setShapeFrequency (1.0);
    // Resizing alone leaves the path as it was built for a width of 105. The next setter, even one
    // for resonance, rebuilds it for the new width of 150.
    shape->setSize (150, 61);
    EXPECT_EQ (shape->getShapePath().getBounds().getRight(), 105.0f);
    shape->setShapeResonance (0.0);
    EXPECT_EQ (shape->getShapePath().getBounds().getRight(), 150.0f);
}

TEST (FilterShapeDrawing, NothingUntilEnabledThenTheGreyShapeAndLine)
{
    qGUILimiterLPF shape;
    // A fresh shape is 150 x 61 with these default colours, and its line sits on the bottom edge
    // at y = 61.
    EXPECT_EQ (shape.getBounds(), juce::Rectangle<int> (0, 0, 150, 61));
    EXPECT_FALSE (shape.isShapeEnabled());
    EXPECT_EQ (shape.getLineY(), 61.0f);   // constructed with resonance 0
    EXPECT_EQ (shape.getFillColour(), juce::Colour (0xFFFFFF00u));
    EXPECT_EQ (shape.getLineColour(), juce::Colour (0xFF00FFFFu));

    shape.setSize (105, 45);
    shape.setShapeColours();
    shape.setShapeLineThickness();
    shape.setShapeFrequency (0.6);
    shape.setShapeResonance (0.5);
    // Colours, thickness and values are all set, yet nothing is drawn until enableShape is called.
    EXPECT_TRUE (ControlsTest::fullyTransparent (snapshot (shape)));

    shape.enableShape();
    const auto image = snapshot (shape);
    EXPECT_EQ (image.getPixelAt (5, 40), juce::Colour (0xFF96999Cu));     // inside the fill
    // At 0.6 the shift is (105 - 45) * (0.6 - 0.25) = 21, which puts the low-pass flank around x =
    // 84, so x = 100 near the bottom lies outside the fill.
    EXPECT_EQ (image.getPixelAt (100, 40).getAlpha(), 0);               // right of the flank
    EXPECT_GT (image.getPixelAt (100, 22).getAlpha(), 0);               // the resonance line at y = 22.5
    EXPECT_EQ (shape.getOutlineColour().getAlpha(), 0);                 // the outline is invisible
}

//==============================================================================
TEST (VersionLabel, IsASmallFixedNonEditableLabel)
{
    qGUIPluginVersion version;
    EXPECT_EQ (version.getBounds(), juce::Rectangle<int> (0, 0, 70, 20));
    ASSERT_EQ (version.getNumChildComponents(), 1);
    // The version display holds the label as its only child; the assertion stops the test if that
    // child is not a juce::Label.
    auto* label = dynamic_cast<juce::Label*> (version.getChildComponent (0));
    ASSERT_NE (label, nullptr);

    EXPECT_EQ (label->getName(), "new label");
    EXPECT_EQ (version.getVersionText(), "R1.0.0");
    EXPECT_TRUE (label->isVisible());
    EXPECT_EQ (label->getFont().getTypefaceName(), "Verdana");
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 16.6f);
    EXPECT_FALSE (label->getFont().isBold());
    EXPECT_EQ (label->getJustificationType().getFlags(), 33);
    EXPECT_FALSE (label->isEditableOnSingleClick());
    EXPECT_FALSE (label->isEditableOnDoubleClick());
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xFFFBFBFBu));
    EXPECT_EQ (label->findColour (juce::TextEditor::textColourId), juce::Colours::black);
    EXPECT_EQ (label->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000u));

    struct TextSpy : juce::Label::Listener
    {
        void labelTextChanged (juce::Label*) override { ++changes; }
        int changes = 0;
    } spy;
    label->addListener (&spy);
    // Setting the text through the wrapper sends no label-change notification, not even after
    // pending messages are pumped.
    version.setVersionText ("R1.1.1");
    ControlsTest::pumpPending();
    EXPECT_EQ (version.getVersionText(), "R1.1.1");
    EXPECT_EQ (spy.changes, 0);
    label->removeListener (&spy);

    // The label keeps its 70 x 20 bounds at the origin when the wrapper is resized, so it does not
    // follow the wrapper's size.
    version.setBounds (266, 165, 200, 50);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, 0, 70, 20));
}
