#include "editor/DemoEditorComponent.h"
#include "editor/EditorResources.h"
#include "editor/EditorValueText.h"
#include "plugin/PluginIdentity.h"
#include "processor/DemoJuceFilter.h"

#include "controls/qGUIFilmStripControls.h"
#include "controls/qGUIFilterShape.h"
#include "controls/qGUIImageSwitchControls.h"
#include "controls/qGUIPanels.h"

#include <cmath>

using namespace ParameterTable;
using namespace EditorValueText;

namespace
{
    // The face's size and the version it shows.
    constexpr int faceWidth = PluginIdentity::editorWidth, faceHeight = PluginIdentity::editorHeight;
    const char* const versionText = PluginIdentity::versionText;

    bool isOn (double switchValue) noexcept { return switchValue == 1.0; }
}

//==============================================================================
DemoEditorComponent::DemoEditorComponent (DemoJuceFilter* ownerFilter)
    : AudioFilterEditor (ownerFilter)
{
    auto& resources = EditorResources::getInstance();
    juce::LookAndFeel::setDefaultLookAndFeel (&resources.getLookAndFeel());

    auto& filter = getFilter();

    // Everything is built from one reading of the values, and that reading is
    // what the controls show: the first refresh then applies exactly what
    // changed since. (Starting from all zeros instead would make the first
    // refresh skip a parameter that went to 0.0 after the editor opened, and
    // its control would keep showing the old value.)
    for (int i = 0; i < ParameterTable::numParameters; ++i)
        shownValues[(size_t) i] = filter.getParameter (i);

    const float* values = shownValues.data();
    const juce::Font font = resources.makeLabelFont();

    // Creation order is stacking order: later children are drawn on top.
    addEditorChild<qGUIDelayBGTX> (*this, backgroundPanel, "BackgroundPanel", { 0, 0, faceWidth, faceHeight });
    addEditorChild<qGUILinkModeBGTX> (*this, linkModePanel, "LinkModePanel", { 86, 146, 421, 112 }, false);

    addEditorSwitch<qGUIDelayPower> (*this, powerButton, fOnButton, { 27, 131, 44, 19 }, *this, values);
    addEditorSwitch<qGUIDelayInputSelect> (*this, leftSelButton, fLeftSelButton, { 20, 164, 22, 19 }, *this, values);
    addEditorSwitch<qGUIDelayInputSelect> (*this, rightSelButton, fRightSelButton, { 56, 164, 22, 19 }, *this, values);
    addEditorSwitch<qGUIDelayInputStereoSelectTX> (*this, stereoSelButton, fStereoSelButton, { 44, 167, 10, 10 }, *this, values);
    addEditorSwitch<qGUIDelayStereoMode> (*this, stereoModeButton, fStereoModeButton, { 21, 207, 56, 11 }, *this, values);
    addEditorSwitch<qGUIDelayLinkMode> (*this, linkModeButton, fLinkModeButton, { 21, 219, 56, 11 }, *this, values);
    if (isOn (linkModeButton->getButtonValue()))
        linkModePanel->setVisible (true);

    addEditorSwitch<qGUIDelayPingPongMode> (*this, pingPongModeButton, fPingPongModeButton, { 21, 231, 56, 11 }, *this, values);

    syncOn = isOn (addEditorSwitch<qGUIDelaySync> (*this, delaySyncButton, fDelaySyncButton,
                                                   { 93, 147, 20, 11 }, *this, values).getButtonValue());
    tripletOn = isOn (addEditorSwitch<qGUIDelayTriplet> (*this, delayTripletButton, fDelayTripletButton,
                                                         { 117, 147, 8, 8 }, *this, values).getButtonValue());
    dottedOn = isOn (addEditorSwitch<qGUIDelayDotted> (*this, delayDotButton, fDelayDotButton,
                                                       { 129, 147, 8, 8 }, *this, values).getButtonValue());

    // The lines: filter switches, then the knob rows (the right line's delay
    // knobs' visibility is settled by updateLinkAndDelayDisplays() below),
    // then the display area, where the two lines' parts alternate.
    for (auto* column : { &left, &right })
        column->addFilterSwitches (*this, *this, values);

    for (auto* column : { &left, &right })
        column->addKnobs (*this, *this, values, font);

    for (int item = 0; item < LineColumn::numDisplayItems; ++item)
        for (auto* column : { &left, &right })
            column->addDisplayItem (item, *this);

    // The host column.
    addEditorLabel (*this, tempoLabel, false, "TempoLabel", { 24, 30, 56, 12 }, font, "120.00 BPM");
    addEditorLabel (*this, timeSigLabel, false, "TimeSigLabel", { 24, 50, 56, 12 }, font, "4/4 SIGN");

    const auto position = filter.getHostPositionSnapshot();
    tempoLabel->setText (tempoText (position), juce::dontSendNotification);
    timeSigLabel->setText (timeSignatureText (position), juce::dontSendNotification);

    addEditorLabel (*this, delayModeLabel, false, "DelayModeLabel", { 24, 72, 56, 12 }, font, "D: Free");
    delayModeLabel->setText ("D:" + delayModeLeft + " - " + delayModeRight, juce::dontSendNotification);

    auto& indicator = addEditorChild<qGUIDelay3WayModeKnobTX> (*this, modeIndicator, "ModeIndicator", { 23, 95, 58, 19 });
    indicator.setKnobValue (isOn (pingPongModeButton->getButtonValue()) ? 1.0
                            : isOn (linkModeButton->getButtonValue()) ? 0.5 : 0.0);
    indicator.addListener (this);

    addEditorChild<qGUIInfoButton> (*this, infoHotSpot, "InfoHotSpot", { 5, 255, 130, 55 }).addListener (this);
    addEditorChild<qGUIDelayTXVersionInfo> (*this, aboutPanel, "AboutPanel", { 11, 11, 502, 249 }, false).addListener (this);
    addEditorChild<qGUIPluginVersion> (*this, versionLabel, "VersionLabel", { 266, 165, 70, 20 }, false)
        .setVersionText (versionText);

    const auto size = filter.getEditorSize();
    setSize (size.width, size.height);
    filter.addChangeListener (this);
    updateLinkAndDelayDisplays();
}

DemoEditorComponent::~DemoEditorComponent()
{
    // A drag cut short by closing the editor still ends for the host.
    while (openKnobGestures > 0)
        finishKnobGesture();

    getFilter().removeChangeListener (this);
}

DemoJuceFilter& DemoEditorComponent::getFilter() const noexcept
{
    return *static_cast<DemoJuceFilter*> (getProcessor());
}

LineColumn* DemoEditorComponent::mirrorOf (const LineColumn& column) noexcept
{
    return (&column == &left && ! unlinked) ? &right : nullptr;
}

//==============================================================================
void DemoEditorComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour::greyLevel (0.9f));
}

void DemoEditorComponent::resized()
{
    // The children keep their fixed places; only the size is remembered,
    // so the next editor of this processor opens the same.
    getFilter().rememberEditorSize (getWidth(), getHeight());
}

//==============================================================================
void DemoEditorComponent::updateLinkAndDelayDisplays()
{
    unlinked = ! isOn (linkModeButton->getButtonValue());

    left.showDelayKnobs (true, syncOn);
    right.showDelayKnobs (unlinked, syncOn);
    right.showOwnControls (unlinked);

    delayModeLeft = left.showDelay (syncOn, tripletOn, dottedOn);

    if (! unlinked)
        right.followDelay (left, syncOn);

    delayModeRight = right.showDelay (syncOn, tripletOn, dottedOn);

    if (! unlinked)
        right.mirror (left);

    delayModeLabel->setText ("D:" + delayModeLeft + " - " + delayModeRight, juce::dontSendNotification);
    repaint();
}

//==============================================================================
void DemoEditorComponent::setParameter (int index, double value)
{
    getFilter().setParameterAndNotifyHost (index, (float) value);
}

void DemoEditorComponent::sliderValueChanged (juce::Slider* slider)
{
    // The mode indicator is registered too, but only shows the mode.
    const LineColumn::Send send = [this] (int index, double value) { setParameter (index, value); };

    for (auto* column : { &left, &right })
        if (column->knobTurned (slider, mirrorOf (*column), send))
            return;
}

void DemoEditorComponent::sliderDragStarted (juce::Slider*)
{
    ++openKnobGestures;
    getFilter().beginParameterGesture();
}

void DemoEditorComponent::sliderDragEnded (juce::Slider*)
{
    // A knob tells its listeners of a new value from the message loop, so the
    // last value of the drag may still be waiting there; the gesture ends
    // behind it in the same queue.
    juce::Component::SafePointer<DemoEditorComponent> editor (this);
    juce::MessageManager::callAsync ([editor]
    {
        if (auto* e = editor.getComponent())
            e->finishKnobGesture();
    });
}

void DemoEditorComponent::finishKnobGesture()
{
    if (openKnobGestures <= 0)
        return;

    --openKnobGestures;
    getFilter().endParameterGesture();
}

void DemoEditorComponent::buttonClicked (juce::Button* button)
{
    // One click is one gesture for the host, however many parameters it writes.
    getFilter().beginParameterGesture();
    applySwitchClick (button);
    getFilter().endParameterGesture();
}

void DemoEditorComponent::applySwitchClick (juce::Button* button)
{
    // Each switch has already flipped its own value when this runs.
    const LineColumn::Send send = [this] (int index, double value) { setParameter (index, value); };

    for (auto* column : { &left, &right })
        if (column->switchClicked (button, mirrorOf (*column), send))
            return;

    if (button == powerButton.get())
    {
        setParameter (fOnButton, powerButton->getButtonValue());
    }
    else if (button == leftSelButton.get() || button == rightSelButton.get() || button == stereoSelButton.get())
    {
        // Exactly one input stays selected, the clicked one; it is sent last.
        const std::pair<int, qGUIImageSwitch*> inputs[] = { { fLeftSelButton, leftSelButton.get() },
                                                            { fRightSelButton, rightSelButton.get() },
                                                            { fStereoSelButton, stereoSelButton.get() } };
        for (const auto& input : inputs)
            input.second->setButtonValue (input.second == button ? 1.0 : 0.0);

        for (const auto& input : inputs)
            if (input.second != button)
                setParameter (input.first, input.second->getButtonValue());

        for (const auto& input : inputs)
            if (input.second == button)
                setParameter (input.first, input.second->getButtonValue());
    }
    else if (button == stereoModeButton.get())
    {
        stereoModeButton->setButtonValue (1.0);
        linkModeButton->setButtonValue (0.0);
        pingPongModeButton->setButtonValue (0.0);
        linkModePanel->setVisible (false);
        setParameter (fLinkModeButton, linkModeButton->getButtonValue());
        setParameter (fPingPongModeButton, pingPongModeButton->getButtonValue());
        setParameter (fStereoModeButton, stereoModeButton->getButtonValue());
        modeIndicator->setKnobValue (0.0);
        updateLinkAndDelayDisplays();
    }
    else if (button == linkModeButton.get() || button == pingPongModeButton.get())
    {
        // Ping-pong always brings link mode with it; turning it off leaves
        // the lines linked.
        const bool pingPongClicked = (button == pingPongModeButton.get());
        linkModeButton->setButtonValue (1.0);
        stereoModeButton->setButtonValue (0.0);
        linkModePanel->setVisible (true);
        setParameter (fStereoModeButton, stereoModeButton->getButtonValue());
        setParameter (fLinkModeButton, linkModeButton->getButtonValue());

        if (pingPongClicked)
            setParameter (fPingPongModeButton, pingPongModeButton->getButtonValue());

        // A ping-pong value between 0 and 1 (from the host) shows as ping-pong
        // when link is clicked and as link when ping-pong is clicked.
        const double pingPong = pingPongModeButton->getButtonValue();
        modeIndicator->setKnobValue ((pingPongClicked ? isOn (pingPong) : pingPong != 0.0) ? 1.0 : 0.5);
        right.sendCopyOf (left, syncOn, send);
        updateLinkAndDelayDisplays();
    }
    else if (button == delaySyncButton.get())
    {
        syncOn = isOn (delaySyncButton->getButtonValue());
        setParameter (fDelaySyncButton, delaySyncButton->getButtonValue());
        updateLinkAndDelayDisplays();
    }
    else if (button == delayTripletButton.get() || button == delayDotButton.get())
    {
        // Triplet and dotted exclude each other; the clicked one is sent first.
        const bool triplet = (button == delayTripletButton.get());
        auto& clicked = triplet ? *delayTripletButton : *delayDotButton;
        auto& other = triplet ? *delayDotButton : *delayTripletButton;
        tripletOn = triplet && isOn (clicked.getButtonValue());
        dottedOn = ! triplet && isOn (clicked.getButtonValue());
        setParameter (triplet ? fDelayTripletButton : fDelayDotButton, clicked.getButtonValue());
        other.setButtonValue (0.0);
        setParameter (triplet ? fDelayDotButton : fDelayTripletButton, other.getButtonValue());
    }
    else if (button == infoHotSpot.get() || button == aboutPanel.get())
    {
        // The logo toggles the information panel; a click on the panel closes it.
        const bool show = (button == infoHotSpot.get()) && ! aboutPanel->isShowing();

        if (button == infoHotSpot.get() || aboutPanel->isShowing())
        {
            aboutPanel->setVisible (show);
            versionLabel->setVisible (show);
        }
    }
}

//==============================================================================
void DemoEditorComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto snapshot = getFilter().getEditorSnapshot();
    const float* values = snapshot.values.data();

    // Label::setText repaints only when the text really differs.
    tempoLabel->setText (tempoText (snapshot.position), juce::dontSendNotification);
    timeSigLabel->setText (timeSignatureText (snapshot.position), juce::dontSendNotification);

    // Frequency and resonance interleave: both frequencies before both resonances.
    static constexpr int order[] = {
        fOnButton, fLeftSelButton, fRightSelButton, fStereoSelButton, fStereoModeButton,
        fLinkModeButton, fPingPongModeButton, fDelaySyncButton, fDelayTripletButton, fDelayDotButton,
        fDelayLeft, fDelayRight, fFeedbackLeft, fFeedbackRight, fPanLeft, fPanRight,
        fFilterOnButton, fFilterLPButton, fFilterHPButton, fFilterOnButtonB, fFilterLPButtonB, fFilterHPButtonB,
        fFilterFreqLeft, fFilterFreqRight, fFilterResLeft, fFilterResRight,
        fMixLeft, fMixRight, fOutputLeft, fOutputRight
    };

    for (const int index : order)
    {
        const float value = values[index];

        if (value != shownValues[(size_t) index])
            applyParameter (index, value, values);

        shownValues[(size_t) index] = value;
    }

    delayModeLabel->setText ("D:" + delayModeLeft + " - " + delayModeRight, juce::dontSendNotification);
}

void DemoEditorComponent::showMode (double indicatorValue, bool linkPanelVisible)
{
    linkModePanel->setVisible (linkPanelVisible);
    modeIndicator->setKnobValue (indicatorValue);
}

void DemoEditorComponent::applyParameter (int index, float value, const float* values)
{
    const double v = (double) value;
    const bool on = isOn (v);

    for (auto* column : { &left, &right })
    {
        const auto row = column->rowOf (index);

        if (row != LineColumn::numRows)
        {
            column->show (row, v, mirrorOf (*column));

            if (row == LineColumn::delay)
                updateLinkAndDelayDisplays();

            return;
        }
    }

    const std::pair<int, qGUIImageSwitch*> switches[] = {
        { fOnButton, powerButton.get() }, { fLeftSelButton, leftSelButton.get() },
        { fRightSelButton, rightSelButton.get() }, { fStereoSelButton, stereoSelButton.get() },
        { fStereoModeButton, stereoModeButton.get() }, { fLinkModeButton, linkModeButton.get() },
        { fPingPongModeButton, pingPongModeButton.get() }, { fDelaySyncButton, delaySyncButton.get() },
        { fDelayTripletButton, delayTripletButton.get() }, { fDelayDotButton, delayDotButton.get() },
    };

    for (const auto& [parameter, button] : switches)
        if (parameter == index)
            button->setButtonValue (v);

    switch (index)
    {
        case fStereoModeButton:
            if (on)
                showMode (0.0, false);
            break;

        case fLinkModeButton:
            if (on)
                showMode (0.5, true);
            break;

        case fPingPongModeButton:
            if (on)
                showMode (1.0, true);
            else if (isOn ((double) values[fLinkModeButton]))
                modeIndicator->setKnobValue (0.5);
            break;

        case fDelaySyncButton:    syncOn = on; break;
        case fDelayTripletButton: tripletOn = on; break;
        case fDelayDotButton:     dottedOn = on; break;
        default:                  return;   // the power and input switches show only themselves
    }

    updateLinkAndDelayDisplays();
}
