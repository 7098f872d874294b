// Construction of the editor: which children it makes, in which order and
// where, what they show first, the labels' set-up, the size it remembers and
// the look-and-feel it shares.
#include "tests/editor/EditorFixture.h"
#include "editor/EditorResources.h"
#include "controls/qGUIFilmStripControls.h"
#include "controls/qGUIFilterShape.h"
#include "controls/qGUIImageSwitchControls.h"
#include "controls/qGUIPanels.h"
#include <typeindex>

using namespace ParameterTable;

namespace
{
    struct Placement
    {
        ChildId id;
        std::type_index type;
        juce::Rectangle<int> bounds;
        const char* name;  // component name (labels only)
    };

    template <typename T>
    std::type_index is() { return std::type_index (typeid (T)); }

    const Placement layout[numChildren] = {
        { backgroundPanel,    is<qGUIDelayBGTX>(),                { 0, 0, 525, 312 },    "" },
        { linkModePanel,      is<qGUILinkModeBGTX>(),             { 86, 146, 421, 112 }, "" },
        { powerButton,        is<qGUIDelayPower>(),               { 27, 131, 44, 19 },   "" },
        { leftSelButton,      is<qGUIDelayInputSelect>(),         { 20, 164, 22, 19 },   "" },
        { rightSelButton,     is<qGUIDelayInputSelect>(),         { 56, 164, 22, 19 },   "" },
        { stereoSelButton,    is<qGUIDelayInputStereoSelectTX>(), { 44, 167, 10, 10 },   "" },
        { stereoModeButton,   is<qGUIDelayStereoMode>(),          { 21, 207, 56, 11 },   "" },
        { linkModeButton,     is<qGUIDelayLinkMode>(),            { 21, 219, 56, 11 },   "" },
        { pingPongModeButton, is<qGUIDelayPingPongMode>(),        { 21, 231, 56, 11 },   "" },
        { delaySyncButton,    is<qGUIDelaySync>(),                { 93, 147, 20, 11 },   "" },
        { delayTripletButton, is<qGUIDelayTriplet>(),             { 117, 147, 8, 8 },    "" },
        { delayDotButton,     is<qGUIDelayDotted>(),              { 129, 147, 8, 8 },    "" },
        { filterOnButton,     is<qGUIDelayFilterPower>(),         { 273, 147, 14, 11 },  "" },
        { filterLPButton,     is<qGUIDelayFilterLP>(),            { 303, 147, 14, 11 },  "" },
        { filterHPButton,     is<qGUIDelayFilterHP>(),            { 318, 147, 14, 11 },  "" },
        { filterOnButtonB,    is<qGUIDelayFilterPower>(),         { 273, 204, 14, 11 },  "" },
        { filterLPButtonB,    is<qGUIDelayFilterLP>(),            { 303, 204, 14, 11 },  "" },
        { filterHPButtonB,    is<qGUIDelayFilterHP>(),            { 318, 204, 14, 11 },  "" },
        { delaySyncKnob,      is<qGUIDelayKnobTX7TX>(),           { 101, 158, 32, 31 },  "" },
        { delayKnob,          is<qGUIDelayKnobTX2>(),             { 101, 158, 32, 31 },  "" },
        { delayDisplay,       is<juce::Label>(),                  { 98, 188, 37, 13 },   "DelayDisplay" },
        { feedbackKnob,       is<qGUIDelayKnobTX2>(),             { 161, 158, 32, 31 },  "" },
        { feedbackDisplay,    is<juce::Label>(),                  { 158, 188, 37, 13 },  "FeedbackDisplay" },
        { panKnob,            is<qGUIDelayKnobTX2>(),             { 221, 158, 32, 31 },  "" },
        { panDisplay,         is<juce::Label>(),                  { 218, 188, 37, 13 },  "PanDisplay" },
        { frequencyKnob,      is<qGUIDelayKnobTX2>(),             { 281, 158, 32, 31 },  "" },
        { frequencyDisplay,   is<juce::Label>(),                  { 278, 188, 37, 13 },  "FrequencyDisplay" },
        { resonanceKnob,      is<qGUIDelayKnobTX2>(),             { 341, 158, 32, 31 },  "" },
        { resonanceDisplay,   is<juce::Label>(),                  { 338, 188, 37, 13 },  "ResonanceDisplay" },
        { dryWetKnob,         is<qGUIDelayKnobTX2>(),             { 401, 158, 32, 31 },  "" },
        { dryWetDisplay,      is<juce::Label>(),                  { 398, 188, 37, 13 },  "DryWetDisplay" },
        { outputKnob,         is<qGUIDelayKnobTX2>(),             { 461, 158, 32, 31 },  "" },
        { outputDisplay,      is<juce::Label>(),                  { 458, 188, 37, 13 },  "OutputDisplay" },
        { delaySyncKnobB,     is<qGUIDelayKnobTX7TX>(),           { 101, 215, 32, 31 },  "" },
        { delayKnobB,         is<qGUIDelayKnobTX2>(),             { 101, 215, 32, 31 },  "" },
        { delayDisplayB,      is<juce::Label>(),                  { 98, 245, 37, 13 },   "DelayDisplayB" },
        { feedbackKnobB,      is<qGUIDelayKnobTX2>(),             { 161, 215, 32, 31 },  "" },
        { feedbackDisplayB,   is<juce::Label>(),                  { 158, 245, 37, 13 },  "FeedbackDisplayB" },
        { panKnobB,           is<qGUIDelayKnobTX2>(),             { 221, 215, 32, 31 },  "" },
        { panDisplayB,        is<juce::Label>(),                  { 218, 245, 37, 13 },  "PanDisplayB" },
        { frequencyKnobB,     is<qGUIDelayKnobTX2>(),             { 281, 215, 32, 31 },  "" },
        { frequencyDisplayB,  is<juce::Label>(),                  { 278, 245, 37, 13 },  "FrequencyDisplayB" },
        { resonanceKnobB,     is<qGUIDelayKnobTX2>(),             { 341, 215, 32, 31 },  "" },
        { resonanceDisplayB,  is<juce::Label>(),                  { 338, 245, 37, 13 },  "ResonanceDisplayB" },
        { dryWetKnobB,        is<qGUIDelayKnobTX2>(),             { 401, 215, 32, 31 },  "" },
        { dryWetDisplayB,     is<juce::Label>(),                  { 398, 245, 37, 13 },  "DryWetDisplayB" },
        { outputKnobB,        is<qGUIDelayKnobTX2>(),             { 461, 215, 32, 31 },  "" },
        { outputDisplayB,     is<juce::Label>(),                  { 458, 245, 37, 13 },  "OutputDisplayB" },
        { delayArrow,         is<qGUIArrowHorizontalRight>(),     { 93, 45, 48, 20 },    "" },
        { delayArrowB,        is<qGUIArrowHorizontalRight>(),     { 93, 80, 48, 20 },    "" },
        { panNeedle,          is<qGUIbalanceknob2LTX>(),          { 201, 24, 70, 37 },   "" },
        { panNeedleB,         is<qGUIbalanceknob2RTX>(),          { 201, 84, 70, 37 },   "" },
        { lowPassShape,       is<qGUILimiterLPF>(),               { 274, 25, 105, 45 },  "" },
        { lowPassShapeB,      is<qGUILimiterLPF>(),               { 274, 76, 105, 45 },  "" },
        { highPassShape,      is<qGUILimiterHPF>(),               { 274, 25, 105, 45 },  "" },
        { highPassShapeB,     is<qGUILimiterHPF>(),               { 274, 76, 105, 45 },  "" },
        { feedbackIcon,       is<qGUIDelayFeedbackGuiTXL>(),      { 146, 16, 60, 60 },   "" },
        { feedbackIconB,      is<qGUIDelayFeedbackGuiTXR>(),      { 146, 75, 60, 60 },   "" },
        { outputIcon,         is<qGUIDelayOutputTX>(),            { 449, 16, 60, 61 },   "" },
        { outputIconB,        is<qGUIDelayOutputTX>(),            { 449, 68, 60, 61 },   "" },
        { dryWetIcon,         is<qGUIDelayWetDryTXL>(),           { 387, 17, 60, 60 },   "" },
        { dryWetIconB,        is<qGUIDelayWetDryTXR>(),           { 387, 68, 60, 60 },   "" },
        { tempoLabel,         is<juce::Label>(),                  { 24, 30, 56, 12 },    "" },
        { timeSigLabel,       is<juce::Label>(),                  { 24, 50, 56, 12 },    "" },
        { delayModeLabel,     is<juce::Label>(),                  { 24, 72, 56, 12 },    "" },
        { modeIndicator,      is<qGUIDelay3WayModeKnobTX>(),      { 23, 95, 58, 19 },    "" },
        { infoHotSpot,        is<qGUIInfoButton>(),               { 5, 255, 130, 55 },   "" },
        { aboutPanel,         is<qGUIDelayTXVersionInfo>(),       { 11, 11, 502, 249 },  "" },
        { versionLabel,       is<qGUIPluginVersion>(),            { 266, 165, 70, 20 },  "" },
    };

    const ChildId valueLabels[] = { delayDisplay, feedbackDisplay, panDisplay, frequencyDisplay, resonanceDisplay,
                                dryWetDisplay, outputDisplay, delayDisplayB, feedbackDisplayB, panDisplayB,
                                frequencyDisplayB, resonanceDisplayB, dryWetDisplayB, outputDisplayB };
    const ChildId infoLabels[] = { tempoLabel, timeSigLabel, delayModeLabel };

    const ChildId rightKnobs[] = { delaySyncKnobB, delayKnobB, feedbackKnobB, panKnobB, frequencyKnobB,
                               resonanceKnobB, dryWetKnobB, outputKnobB };
    const ChildId rightFilterSwitches[] = { filterOnButtonB, filterLPButtonB, filterHPButtonB };

    /** Children whose visibility the defaults decide; the rest are all visible. */
    bool visibleByDefault (ChildId id)
    {
        for (ChildId hidden : { linkModePanel, delaySyncKnob, delaySyncKnobB, highPassShape, highPassShapeB,
                                aboutPanel, versionLabel })
            if (juce::String (id) == hidden)
                return false;

        return true;
    }
}

using EditorConstruction = EditorFixture;

// Child n is compared with layout[n - 1], so the table's row order is the editor's child order. In
// JUCE a later child is painted in front of an earlier one, so this also fixes the stacking: the
// about panel and version label, near the end, lie over the controls they overlap.
TEST_F (EditorConstruction, CreatesTheChildrenInLayoutOrderWithTheirIdsClassesAndFinalBounds)
{
    auto& e = openEditor();
    // ASSERT rather than EXPECT, so a wrong child count stops the test before the loop asks for
    // indices the editor does not have.
    ASSERT_EQ (e.getNumChildComponents(), (int) numChildren);

    // Counting from 1 keeps the trace message 1-based, while the index into the editor and into
    // layout stays 0-based.
    for (int n = 1; n <= numChildren; ++n)
    {
        SCOPED_TRACE ("child #" + std::to_string (n));
        auto* c = e.getChildComponent (n - 1);
        const auto& expected = layout[n - 1];

        EXPECT_EQ (c->getComponentID(), juce::String (expected.id));
        // typeid on the dereferenced pointer yields the dynamic class, and type_index equality is
        // exact. A subclass of the expected class therefore fails just as a wrong class does.
        EXPECT_EQ (std::type_index (typeid (*c)), expected.type);
        // getBounds is relative to the editor, and it is read after construction, so these are the
        // final positions and not any intermediate ones.
        EXPECT_EQ (c->getBounds(), expected.bounds);
        // Only children that are, or derive from, juce::Label have their names compared. For every
        // other row the empty name in the table is never checked.
        if (dynamic_cast<juce::Label*> (c) != nullptr)
        {
            EXPECT_EQ (c->getName(), juce::String (expected.name));
        }
    }
}

// The default size equals the background panel's bounds in the layout table, 525 by 312.
TEST_F (EditorConstruction, ANewProcessorOpensAt525By312WithTheDefaultsShown)
{
    auto& e = openEditor();
    EXPECT_EQ (e.getWidth(), 525);
    EXPECT_EQ (e.getHeight(), 312);

    // Every row of the table is checked. A child is visible unless visibleByDefault lists it, so a
    // newly hidden child has to be added to that list.
    for (const auto& placement : layout)
    {
        SCOPED_TRACE (placement.id);
        EXPECT_EQ (visible (placement.id), visibleByDefault (placement.id));
    }

    // Switches on: power, stereo input, stereo mode, both filter-on and both low-pass.
    const std::pair<ChildId, double> switches[] = {
        { powerButton, 1.0 }, { leftSelButton, 0.0 }, { rightSelButton, 0.0 }, { stereoSelButton, 1.0 },
        { stereoModeButton, 1.0 }, { linkModeButton, 0.0 }, { pingPongModeButton, 0.0 },
        { delaySyncButton, 0.0 }, { delayTripletButton, 0.0 }, { delayDotButton, 0.0 },
        { filterOnButton, 1.0 }, { filterLPButton, 1.0 }, { filterHPButton, 0.0 },
        { filterOnButtonB, 1.0 }, { filterLPButtonB, 1.0 }, { filterHPButtonB, 0.0 },
    };
    // Value 1.0 stands for "on" both in the button's numeric value and in its JUCE toggle state.
    // Comparing the two catches a control whose numeric value and toggle state have drifted apart.
    for (auto [id, value] : switches)
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (button (id), value);
        EXPECT_EQ (child<juce::Button> (id).getToggleState(), value == 1.0);
    }

    // The mode indicator reads 0.0 with stereo mode on. The later tests show 0.5 for link and 1.0
    // for link with ping-pong.
    EXPECT_EQ (knob (modeIndicator), 0.0);
    EXPECT_EQ (knob (dryWetKnob), 0.5);
    EXPECT_EQ (knob (outputKnobB), 0.5);
    EXPECT_EQ (knob (dryWetIcon), 0.5);
    EXPECT_EQ (knob (feedbackIconB), 1.0);  // the complement of the right feedback
    // The version text is set at construction, although versionLabel stays hidden until the about
    // panel is opened.
    EXPECT_EQ (child<qGUIPluginVersion> (versionLabel).getVersionText(), "R1.1.1");
}

// Every value is set on the processor before the editor exists, so what the controls show must
// come from reading the processor in the constructor, not from later change messages.
TEST_F (EditorConstruction, ControlsStartFromTheProcessorsValues)
{
    const std::pair<int, float> values[] = {
        { fDelayLeft, 0.25f }, { fDelayRight, 0.75f }, { fFeedbackLeft, 0.3f }, { fFeedbackRight, 0.2f },
        { fPanLeft, 0.1f }, { fPanRight, 0.9f }, { fFilterFreqLeft, 0.6f }, { fFilterResLeft, 0.7f },
        { fFilterFreqRight, 0.4f }, { fFilterResRight, 0.35f }, { fMixLeft, 0.8f }, { fMixRight, 0.15f },
        { fOutputLeft, 1.0f }, { fOutputRight, 0.0f }, { fFilterHPButton, 1.0f }, { fFilterLPButton, 0.0f },
    };
    // The pairs are applied in array order. No index repeats, so the order does not affect the
    // outcome.
    for (auto [index, value] : values)
        hostSetsParameter (index, value);

    openEditor();

    // Each tuple holds a knob, its value label, the value the knob should hold and the label text.
    // Delay is shown as the value times 1000 in ms (0.25 gives 250.0ms). Feedback, pan, frequency,
    // resonance and mix are shown as the value times 100 with one decimal and no space before %.
    // Output maps 0 to 1 onto -12 to +12 db, as 24 × v − 12, so 1.0 gives 12.0db and 0.0 gives
    // -12.0db.
    const std::tuple<ChildId, ChildId, float, const char*> knobs[] = {
        { delayKnob, delayDisplay, 0.25f, "250.0ms" }, { delayKnobB, delayDisplayB, 0.75f, "750.0ms" },
        { feedbackKnob, feedbackDisplay, 0.3f, "30.0%" }, { feedbackKnobB, feedbackDisplayB, 0.2f, "20.0%" },
        { panKnob, panDisplay, 0.1f, "10.0%" }, { panKnobB, panDisplayB, 0.9f, "90.0%" },
        { frequencyKnob, frequencyDisplay, 0.6f, "60.0%" }, { resonanceKnob, resonanceDisplay, 0.7f, "70.0%" },
        { frequencyKnobB, frequencyDisplayB, 0.4f, "40.0%" }, { resonanceKnobB, resonanceDisplayB, 0.35f, "35.0%" },
        { dryWetKnob, dryWetDisplay, 0.8f, "80.0%" }, { dryWetKnobB, dryWetDisplayB, 0.15f, "15.0%" },
        { outputKnob, outputDisplay, 1.0f, "12.0db" }, { outputKnobB, outputDisplayB, 0.0f, "-12.0db" },
    };
    for (auto [id, label, value, labelText] : knobs)
    {
        SCOPED_TRACE (id);
        // The float is widened to double, so the knob must hold exactly the widened float, not the
        // decimal 0.25 read as a double.
        EXPECT_EQ (knob (id), (double) value);
        EXPECT_EQ (text (label), labelText);  // each knob's value label
    }

    // The seven-step sync knobs are hidden in this state, yet they still take the same delay
    // parameters as the free knobs.
    EXPECT_EQ (knob (delaySyncKnob), (double) 0.25f);
    EXPECT_EQ (knob (delaySyncKnobB), (double) 0.75f);
    EXPECT_EQ (knob (feedbackIcon), (double) 0.3f);
    // The right feedback icon is inverted: with the right feedback at 0.2 it holds 1 − 0.2 = 0.8.
    // The left icon, as the line above shows, holds the plain value.
    EXPECT_EQ (knob (feedbackIconB), 1.0 - (double) 0.2f);
    EXPECT_EQ (knob (panNeedle), (double) 0.1f);
    EXPECT_EQ (knob (panNeedleB), (double) 0.9f);
    EXPECT_EQ (knob (dryWetIcon), (double) 0.8f);
    EXPECT_EQ (knob (dryWetIconB), (double) 0.15f);
    // The output icons hold the raw parameter (1.0 and 0.0), not the db value the labels print.
    EXPECT_EQ (knob (outputIcon), 1.0);
    EXPECT_EQ (knob (outputIconB), 0.0);

    // Arrows: trunc (48 x the free delay) pixels.
    EXPECT_EQ (child<qGUIArrowHorizontalRight> (delayArrow).getArrowLength(), 12);
    // For the right line: 48 × 0.75 = 36 pixels. The left line above gives 48 × 0.25 = 12.
    EXPECT_EQ (child<qGUIArrowHorizontalRight> (delayArrowB).getArrowLength(), 36);

    // The high-pass shape replaces the low-pass shape of the left line only.
    EXPECT_FALSE (visible (lowPassShape));
    // Only the left line's filter buttons were changed (high-pass 1, low-pass 0). The right line
    // keeps the default low-pass shape.
    EXPECT_TRUE (visible (highPassShape));
    EXPECT_TRUE (visible (lowPassShapeB));
    EXPECT_FALSE (visible (highPassShapeB));

    // The shape is reached through its qGUIFilterShape interface. Even while hidden it stays
    // enabled and keeps the 105 by 45 size from the layout table.
    auto& lp = child<qGUIFilterShape> (lowPassShape);
    EXPECT_TRUE (lp.isShapeEnabled());
    EXPECT_EQ (lp.getWidth(), 105);
    EXPECT_EQ (lp.getHeight(), 45);
}

// Output 0.499 gives 24 × 0.499 − 12 = −0.024. Printed with one decimal, it keeps its sign as
// "-0.0db". The untouched right output prints "0.0db".
TEST_F (EditorConstruction, StartTextsUseThePercentSignWithoutSpaceAndTheHostPosition)
{
    hostSetsParameter (fOutputLeft, 0.499f);
    hostSetsParameter (fFeedbackLeft, 0.5f);
    openEditor();

    // Feedback 0.5 and the default mix both print as "50.0%", with no space before the sign. After
    // a change has been refreshed the text has a space (see the mouse tests), so construction
    // formats these texts by its own path.
    EXPECT_EQ (text (feedbackDisplay), "50.0%");
    EXPECT_EQ (text (dryWetDisplay), "50.0%");
    EXPECT_EQ (text (outputDisplay), "-0.0db");
    EXPECT_EQ (text (outputDisplayB), "0.0db");
    // With sync off, both delay labels use the millisecond form. The default delay gives "0.0ms",
    // and the mode label reads "Free" for each line.
    EXPECT_EQ (text (delayDisplay), "0.0ms");
    EXPECT_EQ (text (delayDisplayB), "0.0ms");
    // No block has been processed, so these texts come from the position the processor starts
    // with: tempo with two decimals, and the time signature written as numerator/denominator.
    EXPECT_EQ (text (tempoLabel), "120.00 BPM");
    EXPECT_EQ (text (timeSigLabel), "Sig: 4/4");
    EXPECT_EQ (text (delayModeLabel), "D:Free - Free");
}

// hostProcessesBlock has the processor take in the host's time info before any editor exists. The
// new editor must then show that stored position instead of the start values.
TEST_F (EditorConstruction, StartTextsFollowAHostPositionReceivedBeforeOpening)
{
    TestHost::timeInfo().tempo = 97.5;
    TestHost::timeInfo().timeSigNumerator = 3;
    hostProcessesBlock();
    openEditor();

    // 97.5 is printed with two decimals. Only the numerator was changed, so the denominator stays
    // 4.
    EXPECT_EQ (text (tempoLabel), "97.50 BPM");
    EXPECT_EQ (text (timeSigLabel), "Sig: 3/4");
}

// ARGB values are compared whole, alpha included. The background alpha of 0 makes the background
// transparent, and the outline is black at alpha 0x1a.
TEST_F (EditorConstruction, ValueLabelsAreSetUpAsGreyBoldArialThatCannotBeEdited)
{
    auto& e = openEditor();
    // openEditor is called only so the labels exist. The editor reference itself is not needed.
    juce::ignoreUnused (e);

    // Value labels are also checked for their text-editor and caret colours, and they are
    // left-aligned (centredLeft).
    for (ChildId id : valueLabels)
    {
        SCOPED_TRACE (id);
        auto& label = child<juce::Label> (id);
        EXPECT_EQ (label.findColour (juce::Label::backgroundColourId).getARGB(), 0x00000000u);
        EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), 0xff777777u);
        EXPECT_EQ (label.findColour (juce::Label::outlineColourId).getARGB(), 0x1a000000u);
        EXPECT_EQ (label.findColour (juce::TextEditor::highlightedTextColourId).getARGB(), 0xffffffffu);
        EXPECT_EQ (label.findColour (juce::TextEditor::textColourId).getARGB(), 0xff777777u);
        EXPECT_EQ (label.findColour (juce::CaretComponent::caretColourId).getARGB(), 0x00ffff00u);
        EXPECT_FALSE (label.isEditableOnSingleClick());
        EXPECT_FALSE (label.isEditableOnDoubleClick());
        EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centredLeft));
        EXPECT_EQ (label.getFont().getHeight(), 10.0f);
        EXPECT_TRUE (label.getFont().isBold());
    }

    // The info labels get the same colours, font and read-only setting, but their text is centred
    // rather than left-aligned.
    for (ChildId id : infoLabels)
    {
        SCOPED_TRACE (id);
        auto& label = child<juce::Label> (id);
        EXPECT_EQ (label.findColour (juce::Label::backgroundColourId).getARGB(), 0x00000000u);
        EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), 0xff777777u);
        EXPECT_EQ (label.findColour (juce::Label::outlineColourId).getARGB(), 0x1a000000u);
        EXPECT_FALSE (label.isEditableOnSingleClick());
        EXPECT_FALSE (label.isEditableOnDoubleClick());
        EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred));
        EXPECT_EQ (label.getFont().getHeight(), 10.0f);
        EXPECT_TRUE (label.getFont().isBold());
    }
}

TEST_F (EditorConstruction, LabelTypefaceIsTheMetricArialStandInLoadedFromItsFile)
{
    // The test depends on the Liberation Sans Bold file at this path. Without it the test is
    // skipped, not failed.
    if (! juce::File ("/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf").existsAsFile())
        GTEST_SKIP() << "fonts-liberation is not installed";

    openEditor();
    // If the typeface failed to load, the name checks below would be testing JUCE's fallback font
    // instead.
    ASSERT_TRUE (EditorResources::getInstance().hasLoadedTypeface());

    // One value label and one info label are enough to show that both groups share the loaded
    // typeface.
    for (ChildId id : { feedbackDisplay, tempoLabel })
    {
        const auto font = child<juce::Label> (id).getFont();
        EXPECT_EQ (font.getTypefaceName(), "Liberation Sans");
        EXPECT_EQ (font.getTypefaceStyle(), "Bold");
        // The name is checked on the typeface object itself as well as on the Font, so a font that
        // only carries the name without the loaded face would fail.
        EXPECT_EQ (font.getTypefacePtr()->getName(), "Liberation Sans");
    }
}

// Stereo mode is switched off before link is switched on, so only link is on when the editor
// opens.
TEST_F (EditorConstruction, WithLinkOnTheRightLineIsHiddenUnderTheLinkPanelButItsLabelsStay)
{
    hostSetsParameter (fStereoModeButton, 0.0f);
    hostSetsParameter (fLinkModeButton, 1.0f);
    hostSetsParameter (fFeedbackLeft, 0.25f);
    hostSetsParameter (fFeedbackRight, 0.75f);
    hostSetsParameter (fOutputLeft, 1.0f);
    hostSetsParameter (fDelayLeft, 0.5f);
    openEditor();

    EXPECT_TRUE (visible (linkModePanel));
    // In link mode every right-line knob is hidden, delaySyncKnobB included, while the link panel
    // covers that area.
    for (ChildId id : rightKnobs)
        EXPECT_FALSE (visible (id)) << "knob " << id;
    for (ChildId id : rightFilterSwitches)
        EXPECT_FALSE (visible (id)) << "switch " << id;
    for (ChildId id : valueLabels)
        EXPECT_TRUE (visible (id)) << "label " << id;
    // A mode indicator of 0.5 stands for link mode without ping-pong.
    EXPECT_EQ (knob (modeIndicator), 0.5);

    // The right line's controls mirror the left line (texts without the space).
    EXPECT_EQ (text (feedbackDisplayB), "25.0%");
    // The right knob shows the left feedback (0.25), and the right icon its complement, 1 − 0.25 =
    // 0.75.
    EXPECT_EQ (knob (feedbackKnobB), (double) 0.25f);
    EXPECT_EQ (knob (feedbackIconB), 1.0 - (double) 0.25f);
    // Left output 1.0 gives 24 × 1 − 12 = 12.0db. Left delay 0.5 gives 500.0ms, and the right
    // arrow is 48 × 0.5 = 24 pixels long.
    EXPECT_EQ (text (outputDisplayB), "12.0db");
    EXPECT_EQ (text (delayDisplayB), "500.0ms");
    EXPECT_EQ (knob (delayKnobB), 0.5);
    EXPECT_EQ (child<qGUIArrowHorizontalRight> (delayArrowB).getArrowLength(), 24);
    // ... while the right line's parameters keep their own values.
    EXPECT_EQ (parameter (fFeedbackRight), 0.75f);
}

// Both link and ping-pong are on here, which moves the indicator to 1.0. The link panel stays, as
// in plain link mode.
TEST_F (EditorConstruction, WithLinkAndPingPongTheModeIndicatorShowsPingPong)
{
    hostSetsParameter (fStereoModeButton, 0.0f);
    hostSetsParameter (fLinkModeButton, 1.0f);
    hostSetsParameter (fPingPongModeButton, 1.0f);
    openEditor();

    EXPECT_EQ (knob (modeIndicator), 1.0);
    EXPECT_TRUE (visible (linkModePanel));
}

// Dotted is on and triplet is off, so the "." suffix shows on both delay texts.
TEST_F (EditorConstruction, WithSyncTheSevenStepKnobsReplaceTheFreeDelayKnobs)
{
    hostSetsParameter (fDelaySyncButton, 1.0f);
    hostSetsParameter (fDelayLeft, 0.4f);
    hostSetsParameter (fDelayRight, 0.7f);
    hostSetsParameter (fDelayDotButton, 1.0f);
    openEditor();

    // The sync and free knobs share one position, so exactly one of each pair is visible on each
    // line.
    EXPECT_TRUE (visible (delaySyncKnob));
    EXPECT_FALSE (visible (delayKnob));
    EXPECT_TRUE (visible (delaySyncKnobB));
    EXPECT_FALSE (visible (delayKnobB));
    EXPECT_EQ (text (delayDisplay), "1/16.");
    EXPECT_EQ (text (delayDisplayB), "1/4.");
    // The mode label is "D:" followed by the left text, " - " and the right text. When unsynced,
    // each side reads "Free" instead.
    EXPECT_EQ (text (delayModeLabel), "D:1/16. - 1/4.");
}

// Link hides the right line, and with it both of its delay knobs, even though sync would otherwise
// show the seven-step knob.
TEST_F (EditorConstruction, WithSyncAndLinkTheRightDelayKnobsAreBothHidden)
{
    hostSetsParameter (fDelaySyncButton, 1.0f);
    hostSetsParameter (fStereoModeButton, 0.0f);
    hostSetsParameter (fLinkModeButton, 1.0f);
    hostSetsParameter (fDelayLeft, 0.6f);
    openEditor();

    EXPECT_TRUE (visible (delaySyncKnob));
    EXPECT_FALSE (visible (delaySyncKnobB));
    EXPECT_FALSE (visible (delayKnobB));
    // The hidden right sync knob still mirrors the left delay (0.6). The mode label then repeats
    // the left step on both sides.
    EXPECT_EQ (knob (delaySyncKnobB), (double) 0.6f);
    EXPECT_EQ (text (delayModeLabel), "D:1/8 - 1/8");
}

// The new size is written to the processor as soon as it changes. The children are not rescaled,
// so the background keeps its 525 by 312 bounds.
TEST_F (EditorConstruction, ResizingRemembersTheSizeForTheNextEditor)
{
    auto& e = openEditor();
    e.setSize (600, 400);
    EXPECT_EQ (filter().lastEditorWidth, 600);
    EXPECT_EQ (filter().lastEditorHeight, 400);
    EXPECT_EQ (child<juce::Component> (backgroundPanel).getBounds(), juce::Rectangle<int> (0, 0, 525, 312));

    // The editor is closed and a new one created, which must open at the stored size rather than
    // the 525 by 312 default.
    closeEditor();
    auto& next = openEditor();
    EXPECT_EQ (next.getWidth(), 600);
    EXPECT_EQ (next.getHeight(), 400);
}

// The default look-and-feel is a LookAndFeel_V1, and the same object serves every editor in the
// process and is the one EditorResources holds.
TEST_F (EditorConstruction, EveryEditorOfTheProcessUsesTheOneOldSchoolLookAndFeel)
{
    openEditor();
    auto* first = &juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V1*> (first), nullptr);

    // A second plug-in instance with its own editor.
    JuceVSTWrapper other (&TestHost::callback, std::make_unique<DemoJuceFilter> (&DemoEditorComponent::create));
    // otherEditor is declared after other, so C++ destroys it first, before the wrapper and its
    // processor.
    std::unique_ptr<AudioFilterEditor> otherEditor (other.getProcessor().getOrCreateEditor());
    ASSERT_NE (otherEditor, nullptr);

    // Opening a second editor must not install a new default look-and-feel. The address stays the
    // one taken after the first editor.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), first);
    EXPECT_EQ (&otherEditor->getLookAndFeel(), first);
    EXPECT_EQ (&EditorResources::getInstance().getLookAndFeel(), first);

    // forgetEditor is called while the editor still exists. The unique_ptr then deletes it at the
    // end of the scope.
    other.getProcessor().forgetEditor (otherEditor.get());
}

// The editor is closed while a change message from the processor is still queued, and pump then
// delivers the queued messages.
TEST_F (EditorConstruction, AClosedEditorNoLongerHearsTheProcessor)
{
    openEditor();
    hostSetsParameter (fFeedbackLeft, 0.25f);  // a change message is now pending
    closeEditor();
    pump();                                     // and must not reach the deleted editor

    hostSetsParameter (fFeedbackLeft, 0.5f);
    pump();
    // After the pump and a further change, the processor has no active editor, so nothing refers
    // to the deleted one.
    EXPECT_EQ (filter().getActiveEditor(), nullptr);

    openEditor();
    // The new editor shows 0.5, set while no editor was open. This is read at construction, not
    // from a message.
    EXPECT_EQ (text (feedbackDisplay), "50.0%");
}
