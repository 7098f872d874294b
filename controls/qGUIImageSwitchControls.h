#pragma once

#include "controls/qGUIImageSwitch.h"

/** The two-state switches of the editor. Each one only names its picture and
    the size of one frame; everything they do is in qGUIImageSwitch. */

//==============================================================================
// Whole plug-in and mode.

/** The plug-in's power switch. */
class qGUIDelayPower : public qGUIImageSwitch
{
public:
    qGUIDelayPower() : qGUIImageSwitch (EmbeddedImages::imgPowerButton, 44, 19) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayPower)
};

/** Stereo mode switch. */
class qGUIDelayStereoMode : public qGUIImageSwitch
{
public:
    qGUIDelayStereoMode() : qGUIImageSwitch (EmbeddedImages::imgStereoButton, 56, 11) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayStereoMode)
};

/** Link mode switch: the right line follows the left line's controls. */
class qGUIDelayLinkMode : public qGUIImageSwitch
{
public:
    qGUIDelayLinkMode() : qGUIImageSwitch (EmbeddedImages::imgLinkButton, 56, 11) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayLinkMode)
};

/** Ping-pong mode switch. */
class qGUIDelayPingPongMode : public qGUIImageSwitch
{
public:
    qGUIDelayPingPongMode() : qGUIImageSwitch (EmbeddedImages::imgPingPongButton, 56, 11) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayPingPongMode)
};

//==============================================================================
// Input.

/** Left or right input selector; invisible while off, yet still clickable. */
class qGUIDelayInputSelect : public qGUIImageSwitch
{
public:
    qGUIDelayInputSelect() : qGUIImageSwitch (EmbeddedImages::imgInputButton, 22, 19) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayInputSelect)
};

/** Stereo input selector: an empty (off) or filled (on) square. */
class qGUIDelayInputStereoSelectTX : public qGUIImageSwitch
{
public:
    qGUIDelayInputStereoSelectTX() : qGUIImageSwitch (EmbeddedImages::imgStereoInputButton, 10, 10) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayInputStereoSelectTX)
};

//==============================================================================
// Delay time of one line.

/** Tempo-sync switch of the delay times. */
class qGUIDelaySync : public qGUIImageSwitch
{
public:
    qGUIDelaySync() : qGUIImageSwitch (EmbeddedImages::imgSyncButton, 20, 11) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelaySync)
};

/** Dotted note values for the synced delay. */
class qGUIDelayDotted : public qGUIImageSwitch
{
public:
    qGUIDelayDotted() : qGUIImageSwitch (EmbeddedImages::imgDottedButton, 8, 8) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayDotted)
};

/** Triplet note values for the synced delay. */
class qGUIDelayTriplet : public qGUIImageSwitch
{
public:
    qGUIDelayTriplet() : qGUIImageSwitch (EmbeddedImages::imgTripletButton, 8, 8) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayTriplet)
};

//==============================================================================
// Filter of one line.

/** Filter on/off switch of one delay line. */
class qGUIDelayFilterPower : public qGUIImageSwitch
{
public:
    qGUIDelayFilterPower() : qGUIImageSwitch (EmbeddedImages::imgFilterOnButton, 14, 11) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayFilterPower)
};

/** Low-pass filter switch of one delay line. */
class qGUIDelayFilterLP : public qGUIImageSwitch
{
public:
    qGUIDelayFilterLP() : qGUIImageSwitch (EmbeddedImages::imgFilterLPButton, 14, 11) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayFilterLP)
};

/** High-pass filter switch of one delay line. */
class qGUIDelayFilterHP : public qGUIImageSwitch
{
public:
    qGUIDelayFilterHP() : qGUIImageSwitch (EmbeddedImages::imgFilterHPButton, 14, 11) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qGUIDelayFilterHP)
};
