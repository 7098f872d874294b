// The user's side: real mouse events on the editor's window (under Xvfb),
// checked against the processor's values and the exact automation calls the
// host receives, in order.
#include "tests/editor/EditorFixture.h"
#include "tests/editor/MouseDriver.h"
#include "controls/qGUIFilmStrip.h"
#include "processor/ValueText.h"
#include <functional>
#include <map>
#include <gmock/gmock.h>

using namespace ParameterTable;
using Sent = TestHost::Automation;

namespace
{
    // Each test calls open() first and then alternates hostState, one gesture and checks. The
    // mouse driver works on the editor that openEditor created.
    class EditorMouse : public EditorFixture
    {
    protected:
        // open pumps both before and after creating the driver, so the editor and its window are
        // settled before real events are sent. It then discards any automation from opening, so
        // later takeAutomation calls see only the gestures.
        void open()
        {
            openEditor();
            pump();
            mouse = std::make_unique<MouseDriver> (*editor);
            pump();
            TestHost::takeAutomation();
        }

        // The driver was created from *editor, so it is released before the fixture's own
        // tear-down runs.
        void TearDown() override
        {
            mouse.reset();
            EditorFixture::TearDown();
        }

        /** All parameters back to their defaults, then the given values, as
            the host would set them; the editor catches up with one refresh. */
        void hostState (const Sent& values)
        {
            // All parameters are first reset to their defaults, so a case inside a loop starts
            // from the same state whatever the earlier cases did.
            for (int i = 0; i < numParameters; ++i)
                hostSetsParameter (i, defaults[i]);
            for (auto [index, value] : values)
                hostSetsParameter (index, value);
            // One pump lets the editor refresh from the new values. The automation record is then
            // cleared, so the gesture's calls are compared on their own.
            pump();
            TestHost::takeAutomation();
        }

        /** Presses a knob at its centre and drags the pointer to `to` (knob coordinates). */
        double turn (ChildId id, juce::Point<int> to)
        {
            // (16, 15) is the centre of the 32 by 31 knob. The drag runs from there to `to`, and
            // the knob's value is read only after the pump has delivered the events.
            auto& k = child<juce::Component> (id);
            mouse->drag (k, { 16, 15 }, { to });
            pump();
            return knob (id);
        }

        // The click lands on the child, and the pump afterwards lets any change messages and
        // refreshes run before the checks.
        void click (ChildId id)
        {
            mouse->click (child<juce::Component> (id));
            pump();
        }

        std::unique_ptr<MouseDriver> mouse;
    };

    // Left-line values that make the copy to the right line visible.
    const Sent leftLine = { { fDelayLeft, 0.25f }, { fFeedbackLeft, 0.3f }, { fPanLeft, 0.4f },
                            { fFilterFreqLeft, 0.6f }, { fFilterResLeft, 0.7f }, { fMixLeft, 0.8f },
                            { fOutputLeft, 0.9f } };

    // a is taken by value, so the result is a new list: a's entries first, then b's. The order
    // matters because automation is compared in sequence.
    Sent operator+ (Sent a, const Sent& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    /** What linking sends after the mode switches: the left line's values to
        the right line's parameters, then both lines' filter types. */
    Sent copyOfLeftLine (bool sync, float lowPass = 1.0f, float highPass = 0.0f)
    {
        // With sync on the right delay is sent twice, so the expected list has it twice, both
        // times 0.25. After the six other copied values come the filter types: left low-pass, left
        // high-pass, then the same for the right line. The default arguments match the default
        // low-pass state.
        Sent s = { { fDelayRight, 0.25f } };
        if (sync)
            s.push_back ({ fDelayRight, 0.25f });
        return s + Sent { { fFeedbackRight, 0.3f }, { fPanRight, 0.4f }, { fFilterFreqRight, 0.6f },
                          { fFilterResRight, 0.7f }, { fMixRight, 0.8f }, { fOutputRight, 0.9f },
                          { fFilterLPButton, lowPass }, { fFilterHPButton, highPass },
                          { fFilterLPButtonB, lowPass }, { fFilterHPButtonB, highPass } };
    }

    // Stereo off, then link on, in this order, as the host would set them.
    const Sent linked = { { fStereoModeButton, 0.0f }, { fLinkModeButton, 1.0f } };
    // delaySyncKnobB is left out, since the seven-step knobs are hidden unless sync is on.
    const ChildId rightKnobs[] = { delayKnobB, feedbackKnobB, panKnobB, frequencyKnobB, resonanceKnobB,
                               dryWetKnobB, outputKnobB };
}

//==============================================================================
TEST_F (EditorMouse, EveryKnobSetsItsParameterAndWhileLinkedTheLeftOnesAlsoTheRightLine)
{
    struct Row
    {
        ChildId knob;
        int index;
        int linkedIndex;  // -1: none
        bool synced;      // the seven-step delay knobs show only with sync on
    };

    // Left-line rows carry the matching right-line parameter, which a linked turn must also send.
    // Right-line rows carry -1.
    const Row rows[] = {
        { delayKnob, fDelayLeft, fDelayRight, false },       { delaySyncKnob, fDelayLeft, fDelayRight, true },
        { feedbackKnob, fFeedbackLeft, fFeedbackRight, false }, { panKnob, fPanLeft, fPanRight, false },
        { frequencyKnob, fFilterFreqLeft, fFilterFreqRight, false },
        { resonanceKnob, fFilterResLeft, fFilterResRight, false },
        { dryWetKnob, fMixLeft, fMixRight, false },          { outputKnob, fOutputLeft, fOutputRight, false },
        { delayKnobB, fDelayRight, -1, false },              { delaySyncKnobB, fDelayRight, -1, true },
        { feedbackKnobB, fFeedbackRight, -1, false },        { panKnobB, fPanRight, -1, false },
        { frequencyKnobB, fFilterFreqRight, -1, false },     { resonanceKnobB, fFilterResRight, -1, false },
        { dryWetKnobB, fMixRight, -1, false },               { outputKnobB, fOutputRight, -1, false },
    };

    // Pointer positions around the 32 x 31 knob and roughly what they give.
    const juce::Point<int> targets[] = { { 3, 5 } /* 0.30 */, { 0, 15 } /* 0.16 */, { 31, 15 } /* 0.84 */,
                                         { 15, 0 } /* 0.49 */ };

    // The editor is opened once. hostState resets the parameters for every row, so the rows do not
    // depend on one another.
    open();

    for (bool isLinked : { false, true })
    {
        // n restarts for each pass, so in both passes the first row goes to (3, 5), the second to
        // (0, 15), and so on, cycling through the four targets.
        int n = 0;

        for (const auto& row : rows)
        {
            // Right-line rows are skipped while linked, which leaves eight of the sixteen rows in
            // the second pass.
            if (isLinked && row.linkedIndex < 0)
                continue;  // hidden under the link panel while linked

            SCOPED_TRACE (std::string (row.knob) + (isLinked ? " linked" : " unlinked"));
            // Synced rows add sync on after any link settings, so the seven-step knob is the
            // visible one of its pair.
            Sent state = isLinked ? linked : Sent {};
            if (row.synced)
                state.push_back ({ fDelaySyncButton, 1.0f });
            hostState (state);
            ASSERT_TRUE (visible (row.knob));

            const double v = turn (row.knob, targets[n++ % 4]);
            // This checks that the drag moved the knob away from the default hostState set, so the
            // expected call records a real change.
            ASSERT_NE ((float) v, defaults[row.index]);

            // The expected calls are the knob's own parameter first and then, when linked, the
            // right-line copy with the same value.
            Sent expected = { { row.index, (float) v } };
            if (isLinked)
                expected.push_back ({ row.linkedIndex, (float) v });

            EXPECT_EQ (TestHost::takeAutomation(), expected);
            EXPECT_EQ (parameter (row.index), (float) v);
        }
    }
}

// Turning to (3, 5) gives about 0.3. While linked, the left and then the right pan are sent with
// the same value.
TEST_F (EditorMouse, PanTurnedToAbout30PercentWhileLinkedAlsoMovesTheRightPan)
{
    open();
    hostState (linked);

    const double v = turn (panKnob, { 3, 5 });
    EXPECT_NEAR (v, 0.3, 0.01);
    EXPECT_EQ (TestHost::takeAutomation(), (Sent { { fPanLeft, (float) v }, { fPanRight, (float) v } }));

    // The refresh then shows it on both lines, with the space before "%".
    EXPECT_EQ (text (panDisplay), ValueText::fixed (v * 100.0, 1) + " %");
    EXPECT_EQ (text (panDisplayB), text (panDisplay));
    EXPECT_EQ (knob (panNeedleB), v);

    // hostState resets link to its default (off), so the second turn sends only the left pan.
    hostState ({});
    const double w = turn (panKnob, { 31, 15 });
    EXPECT_EQ (TestHost::takeAutomation(), (Sent { { fPanLeft, (float) w } }));
}

// Each drag is sent to the editor, starting at the centre of a hidden knob. Since JUCE does not
// hit-test hidden components, the knob cannot receive it, and no automation may follow.
TEST_F (EditorMouse, HiddenRightKnobsCannotBeTurnedWhileLinked)
{
    open();
    hostState (linked);

    for (ChildId id : rightKnobs)
    {
        auto& hidden = child<juce::Component> (id);
        mouse->drag (*editor, hidden.getBounds().getCentre(), { hidden.getBounds().getTopLeft() });
        pump();
    }

    EXPECT_TRUE (TestHost::automation().empty());
}

//==============================================================================
TEST_F (EditorMouse, EverySwitchSendsItsGroupInOrder)
{
    // Each case has a start state, the switch clicked, the exact sequence of automation calls
    // expected, and further checks run after the refresh.
    struct Case
    {
        const char* name;
        Sent state;
        ChildId clicked;
        Sent sent;
        std::function<void()> check;
    };

    // Selector groups send the other members' "off" first and the clicked member's "on" last, even
    // when the clicked one was already on.
    const Case cases[] = {
        { "power off", {}, powerButton, { { fOnButton, 0.0f } },
          [&] { EXPECT_EQ (button (powerButton), 0.0); } },

        { "left input", {}, leftSelButton,
          { { fRightSelButton, 0.0f }, { fStereoSelButton, 0.0f }, { fLeftSelButton, 1.0f } },
          [&] { EXPECT_EQ (button (leftSelButton), 1.0); EXPECT_EQ (button (stereoSelButton), 0.0); } },

        { "left input when already on", { { fLeftSelButton, 1.0f }, { fStereoSelButton, 0.0f } }, leftSelButton,
          { { fRightSelButton, 0.0f }, { fStereoSelButton, 0.0f }, { fLeftSelButton, 1.0f } },
          [&] { EXPECT_EQ (button (leftSelButton), 1.0); } },

        { "right input", {}, rightSelButton,
          { { fLeftSelButton, 0.0f }, { fStereoSelButton, 0.0f }, { fRightSelButton, 1.0f } },
          [&] { EXPECT_EQ (button (rightSelButton), 1.0); EXPECT_EQ (button (leftSelButton), 0.0); } },

        { "stereo input when already on", {}, stereoSelButton,
          { { fLeftSelButton, 0.0f }, { fRightSelButton, 0.0f }, { fStereoSelButton, 1.0f } },
          [&] { EXPECT_EQ (button (stereoSelButton), 1.0); } },

        { "filter power, unlinked", {}, filterOnButton, { { fFilterOnButton, 0.0f } },
          [&] { EXPECT_EQ (button (filterOnButtonB), 1.0); } },

        { "filter power, linked", linked, filterOnButton,
          { { fFilterOnButton, 0.0f }, { fFilterOnButtonB, 0.0f } },
          [&] { EXPECT_EQ (button (filterOnButtonB), 0.0); } },  // set by the refresh

        { "high-pass, unlinked", {}, filterHPButton, { { fFilterLPButton, 0.0f }, { fFilterHPButton, 1.0f } },
          [&] {
              // A left high-pass swaps only the left line's shapes. The right line keeps low-pass,
              // and its high-pass button stays off.
              EXPECT_FALSE (visible (lowPassShape)); EXPECT_TRUE (visible (highPassShape));
              EXPECT_TRUE (visible (lowPassShapeB)); EXPECT_FALSE (visible (highPassShapeB));
              EXPECT_EQ (button (filterHPButtonB), 0.0);
          } },

        { "high-pass, linked", linked, filterHPButton,
          { { fFilterLPButton, 0.0f }, { fFilterHPButton, 1.0f }, { fFilterLPButtonB, 0.0f }, { fFilterHPButtonB, 1.0f } },
          [&] {
              // While linked, the right line follows: its shapes swap, and its buttons come to
              // match the left ones.
              EXPECT_FALSE (visible (lowPassShapeB)); EXPECT_TRUE (visible (highPassShapeB));
              EXPECT_EQ (button (filterHPButtonB), 1.0); EXPECT_EQ (button (filterLPButtonB), 0.0);
          } },

        { "low-pass when already on", {}, filterLPButton, { { fFilterLPButton, 1.0f }, { fFilterHPButton, 0.0f } },
          [&] { EXPECT_EQ (button (filterLPButton), 1.0); EXPECT_TRUE (visible (lowPassShape)); } },

        { "right filter power", {}, filterOnButtonB, { { fFilterOnButtonB, 0.0f } },
          [&] { EXPECT_EQ (button (filterOnButton), 1.0); } },

        { "right high-pass", {}, filterHPButtonB, { { fFilterLPButtonB, 0.0f }, { fFilterHPButtonB, 1.0f } },
          [&] {
              // The right high-pass swaps only the right line's shapes. The left line keeps its
              // low-pass shape.
              EXPECT_FALSE (visible (lowPassShapeB)); EXPECT_TRUE (visible (highPassShapeB));
              EXPECT_TRUE (visible (lowPassShape));
          } },

        { "right low-pass after high-pass", { { fFilterLPButtonB, 0.0f }, { fFilterHPButtonB, 1.0f } }, filterLPButtonB,
          { { fFilterLPButtonB, 1.0f }, { fFilterHPButtonB, 0.0f } },
          [&] { EXPECT_TRUE (visible (lowPassShapeB)); EXPECT_FALSE (visible (highPassShapeB)); } },

        { "stereo from link", linked, stereoModeButton,
          { { fLinkModeButton, 0.0f }, { fPingPongModeButton, 0.0f }, { fStereoModeButton, 1.0f } },
          [&] {
              // Leaving link hides the panel again, sets the indicator back to 0.0, and shows
              // every right knob.
              EXPECT_FALSE (visible (linkModePanel)); EXPECT_EQ (knob (modeIndicator), 0.0);
              for (ChildId k : rightKnobs) EXPECT_TRUE (visible (k)) << k;
          } },

        { "stereo when already on", {}, stereoModeButton,
          { { fLinkModeButton, 0.0f }, { fPingPongModeButton, 0.0f }, { fStereoModeButton, 1.0f } },
          [&] { EXPECT_EQ (button (stereoModeButton), 1.0); } },

        { "link from stereo", leftLine, linkModeButton,
          Sent { { fStereoModeButton, 0.0f }, { fLinkModeButton, 1.0f } } + copyOfLeftLine (false),
          [&] {
              // Link takes the indicator to 0.5 and hides the right knobs. The copy changes
              // fFeedbackRight itself, not only the labels.
              EXPECT_TRUE (visible (linkModePanel)); EXPECT_EQ (knob (modeIndicator), 0.5);
              for (ChildId k : rightKnobs) EXPECT_FALSE (visible (k)) << k;
              EXPECT_EQ (text (feedbackDisplayB), "30.0 %");  // the refresh of parameter 15 wrote last
              // The right output was copied as 0.9, and 24 × 0.9 − 12 = 9.6, hence "9.6db".
              EXPECT_EQ (text (outputDisplayB), "9.6db");
              EXPECT_EQ (parameter (fFeedbackRight), 0.3f);
          } },

        { "ping-pong from stereo", leftLine, pingPongModeButton,
          Sent { { fStereoModeButton, 0.0f }, { fLinkModeButton, 1.0f }, { fPingPongModeButton, 1.0f } }
              + copyOfLeftLine (false),
          [&] {
              // Ping-pong turns link on as well: stereo reads 0 and link reads 1, with the
              // indicator at 1.0.
              EXPECT_TRUE (visible (linkModePanel)); EXPECT_EQ (knob (modeIndicator), 1.0);
              EXPECT_EQ (button (stereoModeButton), 0.0); EXPECT_EQ (button (linkModeButton), 1.0);
          } },

        { "ping-pong off again", leftLine + linked + Sent { { fPingPongModeButton, 1.0f } }, pingPongModeButton,
          Sent { { fStereoModeButton, 0.0f }, { fLinkModeButton, 1.0f }, { fPingPongModeButton, 0.0f } }
              + copyOfLeftLine (false),
          [&] {
              // Turning ping-pong off keeps link on and brings the indicator back to 0.5.
              EXPECT_EQ (knob (modeIndicator), 0.5); EXPECT_EQ (button (linkModeButton), 1.0);
              EXPECT_TRUE (visible (linkModePanel));
          } },

        { "link while ping-pong", leftLine + linked + Sent { { fPingPongModeButton, 1.0f } }, linkModeButton,
          Sent { { fStereoModeButton, 0.0f }, { fLinkModeButton, 1.0f } } + copyOfLeftLine (false),
          [&] { EXPECT_EQ (knob (modeIndicator), 1.0); EXPECT_EQ (button (pingPongModeButton), 1.0); } },

        { "link with sync on sends the right delay twice", leftLine + Sent { { fDelaySyncButton, 1.0f } }, linkModeButton,
          Sent { { fStereoModeButton, 0.0f }, { fLinkModeButton, 1.0f } } + copyOfLeftLine (true),
          [&] { EXPECT_FALSE (visible (delaySyncKnobB)); EXPECT_EQ (text (delayModeLabel), "D:1/32 - 1/32"); } },

        { "link copies the left high-pass", leftLine + Sent { { fFilterLPButton, 0.0f }, { fFilterHPButton, 1.0f } },
          linkModeButton,
          Sent { { fStereoModeButton, 0.0f }, { fLinkModeButton, 1.0f } } + copyOfLeftLine (false, 0.0f, 1.0f),
          [&] { EXPECT_FALSE (visible (lowPassShapeB)); EXPECT_TRUE (visible (highPassShapeB)); } },

        { "sync on", {}, delaySyncButton, { { fDelaySyncButton, 1.0f } },
          [&] {
              // Only sync changes here. The delay is at its default, whose seven-step text is
              // "1/64".
              EXPECT_TRUE (visible (delaySyncKnob)); EXPECT_FALSE (visible (delayKnob));
              EXPECT_EQ (text (delayDisplay), "1/64");
          } },

        { "dotted while triplet", { { fDelayTripletButton, 1.0f } }, delayDotButton,
          { { fDelayDotButton, 1.0f }, { fDelayTripletButton, 0.0f } },
          [&] { EXPECT_EQ (button (delayTripletButton), 0.0); EXPECT_EQ (button (delayDotButton), 1.0); } },

        { "triplet when already on", { { fDelayTripletButton, 1.0f } }, delayTripletButton,
          { { fDelayTripletButton, 0.0f }, { fDelayDotButton, 0.0f } },
          [&] { EXPECT_EQ (button (delayTripletButton), 0.0); } },

        { "triplet while dotted", { { fDelayDotButton, 1.0f }, { fDelaySyncButton, 1.0f } }, delayTripletButton,
          { { fDelayTripletButton, 1.0f }, { fDelayDotButton, 0.0f } },
          [&] { EXPECT_EQ (button (delayDotButton), 0.0); EXPECT_EQ (text (delayDisplay), "1/64T"); } },
    };

    // One editor serves every case. hostState restores the defaults before each click.
    open();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // First the case's start state, then one click. Anything the refresh sends would appear
        // among the automation calls and fail the comparison.
        hostState (c.state);
        click (c.clicked);

        // Only the gesture reaches the host: the refresh that follows sends nothing.
        EXPECT_EQ (TestHost::takeAutomation(), c.sent);
        // The processor holds the last value sent for each parameter.
        std::map<int, float> last;
        // When an index is sent more than once, the map keeps its last value. For example, the
        // right delay sent twice under sync keeps the second 0.25.
        for (auto [index, value] : c.sent)
            last[index] = value;
        for (auto [index, value] : last)
            EXPECT_EQ (parameter (index), value) << "parameter " << index;
        // The case's own checks run after the automation and parameter checks, against the
        // refreshed editor.
        c.check();
    }
}

// infoHotSpot toggles the about panel and the version label together. A click on the panel itself
// hides both, and none of these clicks sends automation.
TEST_F (EditorMouse, TheLogoShowsAndHidesTheInformationPanel)
{
    open();
    ASSERT_FALSE (visible (aboutPanel));

    click (infoHotSpot);
    EXPECT_TRUE (visible (aboutPanel));
    EXPECT_TRUE (visible (versionLabel));

    click (infoHotSpot);
    EXPECT_FALSE (visible (aboutPanel));
    EXPECT_FALSE (visible (versionLabel));

    click (infoHotSpot);
    click (aboutPanel);
    EXPECT_FALSE (visible (aboutPanel));
    EXPECT_FALSE (visible (versionLabel));

    EXPECT_TRUE (TestHost::automation().empty());
}

TEST_F (EditorMouse, DraggingTheModeIndicatorDoesNothing)
{
    open();
    auto& indicator = child<juce::Component> (modeIndicator);
    // The drag starts inside the indicator and passes two more points, inside and near its edge.
    // Its value must stay at 0.0.
    mouse->drag (indicator, { 5, 5 }, { { 50, 15 }, { 57, 2 } });
    pump();

    EXPECT_EQ (knob (modeIndicator), 0.0);
    EXPECT_TRUE (TestHost::automation().empty());
}

// A single click and a double click must both leave the label out of edit mode.
TEST_F (EditorMouse, ValueLabelsCannotBeEditedByClickOrDoubleClick)
{
    open();
    auto& label = child<juce::Label> (feedbackDisplay);

    mouse->click (label);
    pump();
    EXPECT_FALSE (label.isBeingEdited());

    mouse->doubleClick (label);
    pump();
    EXPECT_FALSE (label.isBeingEdited());
    // No value was changed after opening, so the label still holds the construction text, "0.0%"
    // with no space.
    EXPECT_EQ (label.getText(), "0.0%");
    EXPECT_TRUE (TestHost::automation().empty());
}
