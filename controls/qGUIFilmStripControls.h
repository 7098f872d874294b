#pragma once

#include "controls/qGUIFilmStrip.h"

/** The film-strip knobs and displays of the editor. Each one only names its
    strip, its size and its frame count; everything they do is in
    qGUIFilmStripKnob and qGUIFilmStripDisplay (qGUIFilmStrip.h). */

//==============================================================================
// Knobs: the pointer turns them.

/** The 64-position rotary knob of every column. */
class qGUIDelayKnobTX2 : public qGUIFilmStripKnob
{
public:
    qGUIDelayKnobTX2() : qGUIFilmStripKnob (EmbeddedImages::imgKnobStrip, 32, 31, 64) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayKnobTX2)
};

/** The seven-detent delay knob shown while the delay follows the host tempo. */
class qGUIDelayKnobTX7TX : public qGUIFilmStripKnob
{
public:
    qGUIDelayKnobTX7TX() : qGUIFilmStripKnob (EmbeddedImages::imgKnob7Strip, 32, 31, 7) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayKnobTX7TX)
};

//==============================================================================
// Displays: they only show what the editor sets.

/** Pan needle of the left line (64 frames). */
class qGUIbalanceknob2LTX : public qGUIFilmStripDisplay
{
public:
    qGUIbalanceknob2LTX()
        : qGUIFilmStripDisplay (EmbeddedImages::imgPanStripL, 70, 37, 64, Background::none) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIbalanceknob2LTX)
};

/** Pan needle of the right line (65 frames, so 0.5 is its exact middle). */
class qGUIbalanceknob2RTX : public qGUIFilmStripDisplay
{
public:
    qGUIbalanceknob2RTX()
        : qGUIFilmStripDisplay (EmbeddedImages::imgPanStripR, 70, 37, 65, Background::none) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIbalanceknob2RTX)
};

/** Stereo / link / ping-pong mode indicator: 0.0, 0.5 and 1.0 show S:, L: and P:.
    The only strip drawn over white. */
class qGUIDelay3WayModeKnobTX : public qGUIFilmStripDisplay
{
public:
    qGUIDelay3WayModeKnobTX()
        : qGUIFilmStripDisplay (EmbeddedImages::imgModeStrip, 58, 19, 3, Background::white) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelay3WayModeKnobTX)
};

/** Feedback icon of the left line. */
class qGUIDelayFeedbackGuiTXL : public qGUIFilmStripDisplay
{
public:
    qGUIDelayFeedbackGuiTXL()
        : qGUIFilmStripDisplay (EmbeddedImages::imgFeedbackStripL, 60, 60, 64, Background::none) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayFeedbackGuiTXL)
};

/** Feedback icon of the right line. */
class qGUIDelayFeedbackGuiTXR : public qGUIFilmStripDisplay
{
public:
    qGUIDelayFeedbackGuiTXR()
        : qGUIFilmStripDisplay (EmbeddedImages::imgFeedbackStripR, 60, 60, 64, Background::none) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayFeedbackGuiTXR)
};

/** Dry/wet bar of the left line. */
class qGUIDelayWetDryTXL : public qGUIFilmStripDisplay
{
public:
    qGUIDelayWetDryTXL()
        : qGUIFilmStripDisplay (EmbeddedImages::imgWetDryStripL, 60, 60, 64, Background::none) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayWetDryTXL)
};

/** Dry/wet bar of the right line. */
class qGUIDelayWetDryTXR : public qGUIFilmStripDisplay
{
public:
    qGUIDelayWetDryTXR()
        : qGUIFilmStripDisplay (EmbeddedImages::imgWetDryStripR, 60, 60, 64, Background::none) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayWetDryTXR)
};

/** Output loudspeaker icon (52 frames), used for both lines. */
class qGUIDelayOutputTX : public qGUIFilmStripDisplay
{
public:
    qGUIDelayOutputTX()
        : qGUIFilmStripDisplay (EmbeddedImages::imgOutputStrip, 60, 61, 52, Background::none) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayOutputTX)
};
