// The refresh that follows the processor: host automation, program changes,
// chunk loads and the host's tempo reach the editor with the next pump of the
// message loop, and the texts it writes.
#include "tests/editor/EditorFixture.h"
#include "controls/qGUIFilmStripControls.h"
#include "controls/qGUIFilterShape.h"
#include "controls/qGUIPanels.h"

using namespace ParameterTable;

namespace
{
    /** Every refresh test also checks that nothing went back to the host:
        a refresh only changes controls. */
    class EditorRefresh : public EditorFixture
    {
    protected:
        void TearDown() override
        {
            // The check runs before the base TearDown, so the recorder still holds everything the
            // test's refreshes could have sent. Host-side calls such as hostSetsParameter are
            // expected to leave it empty.
            EXPECT_TRUE (TestHost::automation().empty()) << "the refresh sent parameters to the host";
            EditorFixture::TearDown();
        }

        // Sets stereo off and link on. Link mode needs both switches, as LinkSwitchedOnByTheHost
        // shows when it goes back to stereo by reversing the two.
        void link()
        {
            hostSetsParameter (fStereoModeButton, 0.0f);
            hostSetsParameter (fLinkModeButton, 1.0f);
        }

        // Returns the length in pixels of a horizontal arrow child. The delay table compares it
        // against a full width of 48.
        int arrowLength (ChildId id) { return child<qGUIArrowHorizontalRight> (id).getArrowLength(); }
    };

    // These are the right line's knobs and switches that linking hides. Going back to stereo shows
    // them all again except delaySyncKnobB, which stays hidden while sync is off.
    const ChildId rightKnobsAndSwitches[] = { delaySyncKnobB, delayKnobB, feedbackKnobB, panKnobB, frequencyKnobB,
                                          resonanceKnobB, dryWetKnobB, outputKnobB,
                                          filterOnButtonB, filterLPButtonB, filterHPButtonB };
}

//==============================================================================
// One left column changed by the host, unlinked and linked.

struct ColumnCase
{
    // This is the left line's parameter index, which the host changes.
    int parameter;
    // This is the right line's matching index, which must keep its default whatever the refresh
    // does.
    int rightParameter;
    float value;
    // label is the text display of the column, for example feedbackDisplay. The display slot holds
    // the icon or needle, which is read as a knob value.
    ChildId knob, label, knobB, labelB;
    ChildId display, displayB; // null: the column has filter shapes instead
    bool complementOnRight;    // the right feedback icon shows 1 - value
    // This is the expected label text for value on either line. For example, feedback 0.25 gives
    // "25.0 %" and output 0.25 gives "-6.0db".
    const char* text;
};

// Google Test prints this instead of the raw bytes of the struct when a case fails.
void PrintTo (const ColumnCase& c, std::ostream* os) { *os << "parameter " << c.parameter; }

// Each ColumnCase runs both unlinked and linked. The six cases times Bool() give twelve runs.
class EditorColumnRefresh : public EditorRefresh,
                            public ::testing::WithParamInterface<std::tuple<ColumnCase, bool>>
{
};

TEST_P (EditorColumnRefresh, LeftColumnFollowsTheHostAndTheRightOneOnlyWhileLinked)
{
    const auto [c, linked] = GetParam();

    // Linking before openEditor lets the editor open already linked, so the first pump needs no
    // mode switch.
    if (linked)
        link();

    openEditor();
    // This first pump settles the freshly opened editor, so the snapshot below shows the state
    // before the host's change.
    pump();

    // The right label and knob are captured here, so the unlinked branch can prove they stayed
    // exactly as they were.
    const juce::String rightTextBefore = text (c.labelB);
    const double rightKnobBefore = knob (c.knobB);

    hostSetsParameter (c.parameter, c.value);
    pump();

    // The float widens to double exactly, so exact equality with the knob's double value holds.
    const double w = (double) c.value;
    EXPECT_EQ (knob (c.knob), w);
    EXPECT_EQ (text (c.label), c.text);

    if (c.display != nullptr)
    {
        EXPECT_EQ (knob (c.display), w);
    }
    else
    {
        // Both shapes of a line share its knobs; the right ones follow only while linked.
        const auto sameShape = [this] (ChildId left, ChildId right)
        {
            // A shape is compared by both its filled path and its line. A change to either one
            // counts as a different shape.
            auto& a = child<qGUIFilterShape> (left);
            auto& b = child<qGUIFilterShape> (right);
            return a.getShapePath() == b.getShapePath() && a.getLinePath() == b.getLinePath();
        };
        // Unlinked, the left shape moves with the new value while the right one keeps the default,
        // so the paths differ. Linked, both move and match.
        EXPECT_EQ (sameShape (lowPassShape, lowPassShapeB), linked);
        EXPECT_EQ (sameShape (highPassShape, highPassShapeB), linked);
    }

    if (linked)
    {
        EXPECT_EQ (knob (c.knobB), w);
        EXPECT_EQ (text (c.labelB), c.text);
        if (c.displayB != nullptr)
        {
            // Only feedback mirrors as a complement. Linked feedback at 0.25 puts the right icon
            // at 1 - 0.25 = 0.75, while pan, mix and output copy the value.
            EXPECT_EQ (knob (c.displayB), c.complementOnRight ? 1.0 - w : w);
        }
    }
    else
    {
        // Unlinked, the right knob and label must still show exactly what they showed before the
        // host changed the left line.
        EXPECT_EQ (knob (c.knobB), rightKnobBefore);
        EXPECT_EQ (text (c.labelB), rightTextBefore);
    }

    // The right line's parameter is the host's business, not the refresh's.
    EXPECT_EQ (parameter (c.rightParameter), ParameterTable::defaults[c.rightParameter]);
}

// Output 0.25 expects "-6.0db". That fits the decibel table below, where 0.0 gives -12, 0.5 gives
// 0 and 1.0 gives +12.
INSTANTIATE_TEST_SUITE_P (
    Columns, EditorColumnRefresh,
    ::testing::Combine (
        ::testing::Values (
            ColumnCase { fFeedbackLeft, fFeedbackRight, 0.25f, feedbackKnob, feedbackDisplay, feedbackKnobB, feedbackDisplayB,
                         feedbackIcon, feedbackIconB, true, "25.0 %" },
            ColumnCase { fPanLeft, fPanRight, 0.3f, panKnob, panDisplay, panKnobB, panDisplayB,
                         panNeedle, panNeedleB, false, "30.0 %" },
            ColumnCase { fFilterFreqLeft, fFilterFreqRight, 0.6f, frequencyKnob, frequencyDisplay, frequencyKnobB, frequencyDisplayB,
                         nullptr, nullptr, false, "60.0 %" },
            ColumnCase { fFilterResLeft, fFilterResRight, 0.7f, resonanceKnob, resonanceDisplay, resonanceKnobB, resonanceDisplayB,
                         nullptr, nullptr, false, "70.0 %" },
            ColumnCase { fMixLeft, fMixRight, 0.8f, dryWetKnob, dryWetDisplay, dryWetKnobB, dryWetDisplayB,
                         dryWetIcon, dryWetIconB, false, "80.0 %" },
            ColumnCase { fOutputLeft, fOutputRight, 0.25f, outputKnob, outputDisplay, outputKnobB, outputDisplayB,
                         outputIcon, outputIconB, false, "-6.0db" }),
        ::testing::Bool()));

//==============================================================================
TEST_F (EditorRefresh, FeedbackAutomatedTo25PercentShowsOnTheKnobLabelAndIcon)
{
    openEditor();
    hostSetsParameter (fFeedbackLeft, 0.25f);
    pump();

    EXPECT_EQ (knob (feedbackKnob), 0.25);
    EXPECT_EQ (text (feedbackDisplay), "25.0 %");
    EXPECT_EQ (knob (feedbackIcon), 0.25);
    // The right line was never touched by this refresh, so its icon and text are still the ones
    // from opening.
    EXPECT_EQ (knob (feedbackIconB), 1.0);
    // An untouched display keeps its opening text, which is written without the space before the
    // percent sign. A refreshed text has the space, as in "25.0 %".
    EXPECT_EQ (text (feedbackDisplayB), "0.0%");

    // Linked, the right line shows the same text and the complement.
    link();
    // This pump applies the link switch on its own, so the feedback changes below are judged in
    // link mode.
    pump();
    hostSetsParameter (fFeedbackLeft, 0.5f);
    hostSetsParameter (fFeedbackLeft, 0.25f);
    // Only the value left standing at pump time counts. 0.5 was overwritten by 0.25 before any
    // pump, so the intermediate value is never shown.
    pump();  // 0.25 is still the value shown: nothing to apply
    hostSetsParameter (fFeedbackLeft, 0.75f);
    pump();
    EXPECT_EQ (text (feedbackDisplayB), "75.0 %");
    // The complement of 0.75 is 0.25.
    EXPECT_EQ (knob (feedbackIconB), 0.25);
    EXPECT_EQ (knob (feedbackKnobB), 0.75);
}

TEST_F (EditorRefresh, TheRightLinesOwnRowsComeAfterTheLeftRowsThatMirrorOntoIt)
{
    link();
    openEditor();
    pump();

    hostSetsParameter (fFeedbackLeft, 0.25f);
    hostSetsParameter (fFeedbackRight, 0.6f);
    hostSetsParameter (fFilterFreqLeft, 0.2f);
    hostSetsParameter (fFilterFreqRight, 0.9f);
    pump();

    // The right line's own value 0.6 wins over the mirrored left value 0.25, because the right
    // rows are applied after the left rows.
    EXPECT_EQ (knob (feedbackKnobB), (double) 0.6f);
    EXPECT_EQ (text (feedbackDisplayB), "60.0 %");
    EXPECT_EQ (knob (feedbackIconB), 1.0 - (double) 0.6f);
    EXPECT_EQ (knob (frequencyKnobB), (double) 0.9f);
    EXPECT_EQ (text (frequencyDisplayB), "90.0 %");
    // The left frequency still shows its own 0.2. The right line's value does not flow back to the
    // left.
    EXPECT_EQ (text (frequencyDisplay), "20.0 %");
}

TEST_F (EditorRefresh, OutputTextsInDecibels)
{
    // At 0.499 the text expects "-0.0db": a value just below 0 dB keeps its minus sign once
    // rounded to one decimal.
    const std::pair<float, const char*> cases[] = {
        { 0.5f, "0.0db" }, { 0.0f, "-12.0db" }, { 1.0f, "12.0db" }, { 0.499f, "-0.0db" }, { 0.75f, "6.0db" },
    };

    openEditor();

    for (auto [value, expected] : cases)
    {
        SCOPED_TRACE (value);
        // Both lines get the same value, so each case checks that the left and right displays
        // format identically.
        hostSetsParameter (fOutputRight, value);
        hostSetsParameter (fOutputLeft, value);
        pump();
        EXPECT_EQ (text (outputDisplay), expected);
        EXPECT_EQ (text (outputDisplayB), expected);
    }
}

TEST_F (EditorRefresh, FreeAndSyncedDelayTextsAndArrows)
{
    struct Case
    {
        float sync, triplet, dotted, delay;
        const char* text;
        // This is the expected arrow length, where 48 pixels is the full width.
        int arrowPixels;  // of 48
    };

    // Free mode expects milliseconds and a proportional arrow, so 0.25 gives 250.0ms and 12 of 48
    // pixels. Sync mode expects a note name instead.
    const Case cases[] = {
        { 0, 0, 0, 0.25f, "250.0ms", 12 },
        { 0, 0, 0, 1.0f, "1000.0ms", 48 },
        { 1, 1, 0, 0.6f, "1/8T", 27 },     // 4/7 of the width
        { 1, 1, 0, 1.0f, "1/1T", 48 },
        { 1, 0, 0, 1.0f, "1/1", 48 },
        { 1, 0, 0, 0.0f, "1/64", 0 },
        { 1, 0, 0, 0.99f, "1/2", 41 },      // the arrow moves in sevenths, the note in sixths
        { 1, 0, 1, 0.4f, "1/16.", 13 },
        { 1, 1, 1, 0.55f, "1/8T.", 20 },    // both flags from the host: "T" then "."
    };

    openEditor();

    for (const auto& c : cases)
    {
        // The expected text names the failing case in the trace.
        SCOPED_TRACE (c.text);
        hostSetsParameter (fDelaySyncButton, c.sync);
        hostSetsParameter (fDelayTripletButton, c.triplet);
        hostSetsParameter (fDelayDotButton, c.dotted);
        hostSetsParameter (fDelayLeft, c.delay);
        hostSetsParameter (fDelayRight, c.delay);
        pump();

        EXPECT_EQ (text (delayDisplay), c.text);
        EXPECT_EQ (text (delayDisplayB), c.text);
        EXPECT_EQ (arrowLength (delayArrow), c.arrowPixels);
        EXPECT_EQ (arrowLength (delayArrowB), c.arrowPixels);
        // Only an exact 1.0 on the sync switch shows the synced knob. Both knobs still receive the
        // value, whichever one is visible.
        EXPECT_EQ (visible (delaySyncKnob), c.sync == 1.0f);
        EXPECT_EQ (visible (delayKnob), c.sync != 1.0f);
        EXPECT_EQ (knob (delaySyncKnob), (double) c.delay);
        EXPECT_EQ (knob (delayKnob), (double) c.delay);
    }
}

TEST_F (EditorRefresh, DelayModeLabelTexts)
{
    openEditor();
    hostSetsParameter (fDelayLeft, 0.25f);
    pump();
    // With sync off, the label shows the mode of each line rather than a time.
    EXPECT_EQ (text (delayModeLabel), "D:Free - Free");

    hostSetsParameter (fDelaySyncButton, 1.0f);
    hostSetsParameter (fDelayLeft, 0.6f);
    link();
    // Link is switched on in the same pump as sync and the left delay. The right half still
    // mirrors the left "1/8" even though fDelayRight was never set.
    pump();
    EXPECT_EQ (text (delayModeLabel), "D:1/8 - 1/8");

    hostSetsParameter (fStereoModeButton, 1.0f);
    hostSetsParameter (fLinkModeButton, 0.0f);
    hostSetsParameter (fDelayDotButton, 1.0f);
    hostSetsParameter (fDelayLeft, 0.4f);
    hostSetsParameter (fDelayRight, 0.7f);
    pump();
    // Back in stereo, each half shows its own line: left 0.4 dotted is "1/16." and right 0.7
    // dotted is "1/4.".
    EXPECT_EQ (text (delayModeLabel), "D:1/16. - 1/4.");
}

TEST_F (EditorRefresh, HostTempoAndTimeSignatureAfterABlock)
{
    openEditor();

    TestHost::timeInfo().tempo = 97.5;
    TestHost::timeInfo().timeSigNumerator = 3;
    TestHost::timeInfo().timeSigDenominator = 4;
    hostProcessesBlock();
    pump();
    // The tempo is written with two decimals and the time signature as numerator/denominator.
    EXPECT_EQ (text (tempoLabel), "97.50 BPM");
    EXPECT_EQ (text (timeSigLabel), "Sig: 3/4");

    // A host that gives time information without a tempo.
    TestHost::timeInfo().flags &= ~vst::kVstTempoValid;
    // With kVstTempoValid cleared, the label shows 0.00 rather than the last tempo it had.
    hostProcessesBlock();
    pump();
    EXPECT_EQ (text (tempoLabel), "0.00 BPM");
}

TEST_F (EditorRefresh, ANewTempoFromTheAudioThreadArrivesThroughTheMessageLoop)
{
    openEditor();

    TestHost::timeInfo().tempo = 133.333;
    TestHost::timeInfo().timeSigNumerator = 7;
    TestHost::timeInfo().timeSigDenominator = 8;
    hostProcessesBlock (true);

    // The audio thread only flags the change; the processor forwards it from
    // the message thread a moment later.
    pumpFor (100);
    // 133.333 is written as 133.33, again with two decimals.
    EXPECT_EQ (text (tempoLabel), "133.33 BPM");
    EXPECT_EQ (text (timeSigLabel), "Sig: 7/8");
}

TEST_F (EditorRefresh, LinkSwitchedOnByTheHost)
{
    openEditor();
    hostSetsParameter (fFeedbackLeft, 0.25f);
    hostSetsParameter (fPanLeft, 0.5f);
    pump();
    ASSERT_EQ (text (feedbackDisplay), "25.0 %");

    link();
    pump();

    EXPECT_TRUE (visible (linkModePanel));
    for (ChildId id : rightKnobsAndSwitches)
        EXPECT_FALSE (visible (id)) << id;
    EXPECT_TRUE (visible (feedbackDisplayB));
    // Right-line displays written by the switch to link come out in the opening format, without
    // the space.
    EXPECT_EQ (text (feedbackDisplayB), "25.0%");
    EXPECT_EQ (text (panDisplayB), "50.0%");
    EXPECT_EQ (text (dryWetDisplayB), "50.0%");
    // The mode indicator reads 0.0 for stereo, 0.5 for link and 1.0 for ping-pong in this test.
    EXPECT_EQ (knob (modeIndicator), 0.5);

    // Ping-pong on and off again: the indicator goes back to link.
    hostSetsParameter (fPingPongModeButton, 1.0f);
    pump();
    EXPECT_EQ (knob (modeIndicator), 1.0);
    hostSetsParameter (fPingPongModeButton, 0.0f);
    pump();
    EXPECT_EQ (knob (modeIndicator), 0.5);

    // And back to stereo.
    hostSetsParameter (fStereoModeButton, 1.0f);
    hostSetsParameter (fLinkModeButton, 0.0f);
    pump();
    EXPECT_FALSE (visible (linkModePanel));
    EXPECT_EQ (knob (modeIndicator), 0.0);
    for (ChildId id : rightKnobsAndSwitches)
        EXPECT_EQ (visible (id), juce::String (id) != delaySyncKnobB) << id;
}

TEST_F (EditorRefresh, FilterTypeAndPowerFromTheHost)
{
    openEditor();

    hostSetsParameter (fFilterLPButton, 0.0f);
    hostSetsParameter (fFilterHPButton, 1.0f);
    pump();
    EXPECT_FALSE (visible (lowPassShape));
    EXPECT_TRUE (visible (highPassShape));
    // The left filter switched to high-pass, but unlinked the right line keeps its low-pass shape
    // and its HP button stays at 0.
    EXPECT_TRUE (visible (lowPassShapeB));    // unlinked: the right line keeps its own
    EXPECT_EQ (button (filterHPButtonB), 0.0);

    // A switch value other than exactly 1.0 shows "off" and leaves the shapes alone.
    hostSetsParameter (fFilterLPButton, 0.5f);
    // The button holds the raw 0.5 as its value but is not toggled on.
    pump();
    EXPECT_EQ (button (filterLPButton), 0.5);
    EXPECT_FALSE (child<juce::Button> (filterLPButton).getToggleState());
    EXPECT_FALSE (visible (lowPassShape));
    EXPECT_TRUE (visible (highPassShape));

    link();
    pump();
    hostSetsParameter (fFilterHPButton, 0.0f);
    hostSetsParameter (fFilterLPButton, 1.0f);
    hostSetsParameter (fFilterOnButton, 0.0f);
    pump();
    EXPECT_TRUE (visible (lowPassShape));
    EXPECT_TRUE (visible (lowPassShapeB));
    EXPECT_FALSE (visible (highPassShapeB));
    EXPECT_EQ (button (filterLPButtonB), 1.0);
    EXPECT_EQ (button (filterOnButtonB), 0.0);
    // The right filter button shows off, yet the processor's parameter for it stays 1.0. The
    // refresh changes controls only.
    EXPECT_EQ (parameter (fFilterOnButtonB), 1.0f);
}

TEST_F (EditorRefresh, ValuesOutsideTheRangeShowClampedWhileTheProcessorKeepsThem)
{
    openEditor();
    hostSetsParameter (fFeedbackLeft, 1.7f);
    hostSetsParameter (fPanLeft, -0.2f);
    hostSetsParameter (fOnButton, 0.5f);
    hostSetsParameter (fDelaySyncButton, 1.0f);
    pump();

    EXPECT_EQ (knob (feedbackKnob), 1.0);
    // Values outside the range are shown clamped: 1.7 appears as 100.0 % and -0.2 as 0.0 %.
    EXPECT_EQ (text (feedbackDisplay), "100.0 %");
    EXPECT_EQ (knob (feedbackIcon), 1.0);
    EXPECT_EQ (text (panDisplay), "0.0 %");
    // The processor keeps the unclamped value.
    EXPECT_EQ (parameter (fFeedbackLeft), 1.7f);
    EXPECT_EQ (button (powerButton), 0.5);
    EXPECT_FALSE (child<juce::Button> (powerButton).getToggleState());
    EXPECT_TRUE (visible (delaySyncKnob));

    // 1.0 differs from the 1.7 last applied, so it is applied again.
    hostSetsParameter (fFeedbackLeft, 1.0f);
    // The knob is disturbed after the host set 1.0. The pump still restores 1.0, because the
    // comparison is with the last applied 1.7 and not with what the knob shows.
    child<qGUIDelayKnobTX2> (feedbackKnob).setKnobValue (0.3, false);
    pump();
    EXPECT_EQ (knob (feedbackKnob), 1.0);

    // A sync value that is not exactly 1.0 counts as off.
    hostSetsParameter (fDelaySyncButton, 0.5f);
    // Sync at 0.5 is treated as off, exactly as a switch value other than 1.0 is for the filter.
    pump();
    EXPECT_FALSE (visible (delaySyncKnob));
    EXPECT_TRUE (visible (delayKnob));
}

TEST_F (EditorRefresh, TheFirstRefreshAppliesWhatChangedSinceOpeningAndOnlyThat)
{
    openEditor();
    EXPECT_EQ (text (outputDisplay), "0.0db");
    EXPECT_EQ (text (dryWetDisplayB), "50.0%");

    // Output goes to 0.0 right after opening; the mix is written again unchanged.
    hostSetsParameter (fOutputLeft, 0.0f);
    // The mix value equals what the editor opened with, so this write is not a change.
    hostSetsParameter (fMixRight, 0.5f);
    pump();

    EXPECT_EQ (knob (outputKnob), 0.0);
    EXPECT_EQ (knob (outputIcon), 0.0);
    EXPECT_EQ (text (outputDisplay), "-12.0db");
    // Because the mix was not applied again, its display keeps the opening format without the
    // space. Only the output row was refreshed.
    EXPECT_EQ (text (dryWetDisplayB), "50.0%");   // unchanged: still the opening text
    EXPECT_EQ (text (feedbackDisplay), "0.0%");
}

TEST_F (EditorRefresh, UnchangedParametersLeaveTheControlsAloneButHostTextsAreRewritten)
{
    openEditor();
    hostSetsParameter (fFeedbackLeft, 0.25f);
    pump();

    // Disturb what the controls show; a refresh with nothing changed must not repair it.
    child<qGUIDelayKnobTX2> (feedbackKnob).setKnobValue (0.9, false);
    // Labels and knob are overwritten without notification, so no change is reported back. Only a
    // refresh could restore them.
    child<juce::Label> (feedbackDisplay).setText ("x", juce::dontSendNotification);
    child<juce::Label> (dryWetDisplay).setText ("y", juce::dontSendNotification);
    child<juce::Label> (delayModeLabel).setText ("z", juce::dontSendNotification);

    TestHost::timeInfo().tempo = 140.0;
    hostProcessesBlock();
    pump();
    // Processing at an unchanged position sends no message, so the second pump has nothing new to
    // apply.
    hostProcessesBlock();  // same position again: no further message
    pump();

    EXPECT_EQ (knob (feedbackKnob), 0.9);
    EXPECT_EQ (text (feedbackDisplay), "x");
    EXPECT_EQ (text (dryWetDisplay), "y");
    EXPECT_EQ (text (tempoLabel), "140.00 BPM");
    // The host texts, tempo and delay mode, are rewritten over "z" even though no parameter
    // changed. The parameter-driven "x", "y" and 0.9 stay as they were.
    EXPECT_EQ (text (delayModeLabel), "D:Free - Free");
}

TEST_F (EditorRefresh, AProgramChangeIsAppliedInOneRefresh)
{
    // Program 3 gets its own values, then the host goes back to program 0.
    hostSelectsProgram (3);
    // These values are set while program 3 is selected, so they belong to program 3. Program 0 is
    // restored before the editor opens.
    const std::pair<int, float> program3[] = {
        { fStereoModeButton, 0.0f }, { fLinkModeButton, 1.0f }, { fPingPongModeButton, 1.0f },
        { fDelaySyncButton, 1.0f }, { fDelayTripletButton, 1.0f }, { fDelayLeft, 0.6f },
        { fFeedbackLeft, 0.4f }, { fFilterLPButton, 0.0f }, { fFilterHPButton, 1.0f },
        { fMixLeft, 0.2f }, { fOutputLeft, 0.0f }, { fOnButton, 0.0f },
    };
    for (auto [index, value] : program3)
        hostSetsParameter (index, value);
    hostSelectsProgram (0);

    openEditor();
    pump();
    // This confirms the editor opened on program 0, with free delay, before the switch.
    ASSERT_EQ (text (delayModeLabel), "D:Free - Free");

    hostSelectsProgram (3);
    pump();

    EXPECT_EQ (button (powerButton), 0.0);
    EXPECT_TRUE (visible (linkModePanel));
    EXPECT_EQ (knob (modeIndicator), 1.0);
    EXPECT_TRUE (visible (delaySyncKnob));
    // In link mode the right synced knob is hidden even though sync is on.
    EXPECT_FALSE (visible (delaySyncKnobB));
    EXPECT_EQ (text (delayModeLabel), "D:1/8T - 1/8T");
    EXPECT_EQ (text (feedbackDisplay), "40.0 %");
    EXPECT_EQ (text (feedbackDisplayB), "40.0 %");
    EXPECT_EQ (text (dryWetDisplayB), "20.0 %");
    // Program 3's output 0.0 mirrors onto the right display as -12.0db.
    EXPECT_EQ (text (outputDisplayB), "-12.0db");
    EXPECT_TRUE (visible (highPassShape));
    EXPECT_TRUE (visible (highPassShapeB));
    EXPECT_FALSE (visible (lowPassShapeB));
}

TEST_F (EditorRefresh, ALoadedPresetChunkShowsAfterOnePump)
{
    // The chunk comes from another instance whose user set some values.
    std::vector<char> chunk;
    {
        // The current instance is torn down first, so the recorder only sees what the other
        // instance does once it is reset.
        EditorFixture::TearDown();  // keep the recorder clean of the other instance
        TestHost::reset();
        wrapper = std::make_unique<JuceVSTWrapper> (&TestHost::callback, std::make_unique<DemoJuceFilter> (&DemoEditorComponent::create));
        hostSetsParameter (fFeedbackRight, 0.35f);
        hostSetsParameter (fDelaySyncButton, 1.0f);
        hostSetsParameter (fDelayDotButton, 1.0f);
        hostSetsParameter (fDelayRight, 0.7f);
        hostSetsParameter (fPanRight, 1.0f);
        // true asks for the program chunk; the bank is requested with false.
        chunk = hostGetsChunk (true);
        ASSERT_FALSE (chunk.empty());
        // A fresh instance replaces the one that produced the chunk, so the editor opens on
        // defaults and only the chunk brings the values.
        wrapper = std::make_unique<JuceVSTWrapper> (&TestHost::callback, std::make_unique<DemoJuceFilter> (&DemoEditorComponent::create));
    }

    openEditor();
    pump();
    hostSetsChunk (chunk, true);
    pump();

    EXPECT_EQ (knob (feedbackKnobB), (double) 0.35f);
    EXPECT_EQ (text (feedbackDisplayB), "35.0 %");
    EXPECT_EQ (text (panDisplayB), "100.0 %");
    EXPECT_EQ (knob (panNeedleB), 1.0);
    // The left half shows "1/64." from the left line's delay with the chunk's dot flag, and the
    // right half shows 0.7 dotted as "1/4.".
    EXPECT_EQ (text (delayModeLabel), "D:1/64. - 1/4.");
    // The chunk brings sync on in stereo mode, so the right synced knob is visible.
    EXPECT_TRUE (visible (delaySyncKnobB));
}
