#include "editor/DemoEditorComponent.h"
#include "core/TimeModeText.h"
#include "editor/EditorResources.h"
#include "editor/EditorValueText.h"
#include "core/PluginIdentity.h"
#include "processor/EditorLink.h"

#include "controls/qGUIFilmStripControls.h"
#include "controls/qGUIFilterShape.h"
#include "controls/qGUIImageSwitchControls.h"
#include "controls/qGUIPanels.h"

#include <cmath>

using namespace ParameterTable;
using namespace EditorValueText;
using SwitchRules::Switch;

namespace
{
    // The face's size and the version it shows.
    constexpr int faceWidth = PluginIdentity::editorWidth, faceHeight = PluginIdentity::editorHeight;
    const char* const versionText = PluginIdentity::versionText;

    bool isOn (double switchValue) noexcept { return switchValue == 1.0; }

    /** Where each switch sits and which picture it has, by SwitchRules::Switch. */
    struct SwitchPlace
    {
        qGUIImageSwitch& (*add) (juce::Component&, std::unique_ptr<qGUIImageSwitch>&, int, juce::Rectangle<int>,
                                 juce::Button::Listener&, const float*);
        juce::Rectangle<int> bounds;
    };

    const SwitchPlace switchPlaces[SwitchRules::numSwitches] = {
        { addEditorSwitch<qGUIDelayPower>,               { 27, 131, 44, 19 } },
        { addEditorSwitch<qGUIDelayInputSelect>,         { 20, 164, 22, 19 } },
        { addEditorSwitch<qGUIDelayInputSelect>,         { 56, 164, 22, 19 } },
        { addEditorSwitch<qGUIDelayInputStereoSelectTX>, { 44, 167, 10, 10 } },
        { addEditorSwitch<qGUIDelayStereoMode>,          { 21, 207, 56, 11 } },
        { addEditorSwitch<qGUIDelayLinkMode>,            { 21, 219, 56, 11 } },
        { addEditorSwitch<qGUIDelayPingPongMode>,        { 21, 231, 56, 11 } },
        { addEditorSwitch<qGUIDelaySync>,                { 93, 147, 20, 11 } },
        { addEditorSwitch<qGUIDelayTriplet>,             { 117, 147, 8, 8 } },
        { addEditorSwitch<qGUIDelayDotted>,              { 129, 147, 8, 8 } },
        { addEditorSwitch<qGUIDelayFilterPower>,         { 273, 147, 14, 11 } },
        { addEditorSwitch<qGUIDelayFilterLP>,            { 303, 147, 14, 11 } },
        { addEditorSwitch<qGUIDelayFilterHP>,            { 318, 147, 14, 11 } },
        { addEditorSwitch<qGUIDelayFilterPower>,         { 273, 204, 14, 11 } },
        { addEditorSwitch<qGUIDelayFilterLP>,            { 303, 204, 14, 11 } },
        { addEditorSwitch<qGUIDelayFilterHP>,            { 318, 204, 14, 11 } },
    };
}

//==============================================================================
AudioFilterEditor* DemoEditorComponent::create (AudioFilterBase& processor, EditorLink& link)
{
    return new DemoEditorComponent (processor, link);
}

DemoEditorComponent::DemoEditorComponent (AudioFilterBase& processor, EditorLink& link)
    : AudioFilterEditor (&processor),
      filter (link)
{
    auto& resources = EditorResources::getInstance();
    juce::LookAndFeel::setDefaultLookAndFeel (&resources.getLookAndFeel());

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

    // The switches: the shared ones, then the left and the right line's filter switches.
    for (int s = 0; s < SwitchRules::numSwitches; ++s)
        switchPlaces[s].add (*this, switches[(size_t) s], SwitchRules::parameters[(size_t) s],
                             switchPlaces[s].bounds, *this, values);

    if (switchOn (SwitchRules::linkMode))
        linkModePanel->setVisible (true);

    left.useFilterSwitches ({ switches[SwitchRules::filterOn].get(), switches[SwitchRules::lowPass].get(),
                              switches[SwitchRules::highPass].get() });
    right.useFilterSwitches ({ switches[SwitchRules::filterOnB].get(), switches[SwitchRules::lowPassB].get(),
                               switches[SwitchRules::highPassB].get() });

    // The lines' knobs (the right line's delay knobs' visibility is settled
    // by updateLinkAndDelayDisplays() below), then the display area, where
    // the two lines' parts alternate.
    for (auto* row : { &left, &right })
        row->addKnobs (*this, *this, values, font);

    for (int item = 0; item < LineRow::numDisplayItems; ++item)
        for (auto* row : { &left, &right })
            row->addDisplayItem (item, *this);

    // The host column.
    addEditorLabel (*this, tempoLabel, false, "TempoLabel", { 24, 30, 56, 12 }, font, "120.00 BPM");
    addEditorLabel (*this, timeSigLabel, false, "TimeSigLabel", { 24, 50, 56, 12 }, font, "4/4 SIGN");

    const auto position = filter.getHostPositionSnapshot();
    tempoLabel->setText (tempoText (position), juce::dontSendNotification);
    timeSigLabel->setText (timeSignatureText (position), juce::dontSendNotification);

    addEditorLabel (*this, delayModeLabel, false, "DelayModeLabel", { 24, 72, 56, 12 }, font, "D: Free");
    delayModeLabel->setText ("D:" + delayModeLeft + " - " + delayModeRight, juce::dontSendNotification);

    auto& indicator = addEditorChild<qGUIDelay3WayModeKnobTX> (*this, modeIndicator, "ModeIndicator", { 23, 95, 58, 19 });
    indicator.setKnobValue (switchOn (SwitchRules::pingPongMode) ? 1.0 : switchOn (SwitchRules::linkMode) ? 0.5 : 0.0);
    indicator.addListener (this);

    addEditorChild<qGUIInfoButton> (*this, infoHotSpot, "InfoHotSpot", { 5, 255, 130, 55 }).addListener (this);
    addEditorChild<qGUIDelayTXVersionInfo> (*this, aboutPanel, "AboutPanel", { 11, 11, 502, 249 }, false).addListener (this);
    addEditorChild<qGUIPluginVersion> (*this, versionLabel, "VersionLabel", { 266, 165, 70, 20 }, false)
        .setVersionText (versionText);

    const auto size = filter.getEditorSize();
    setSize (size.width, size.height);
    filter.changeMessages().addChangeListener (this);
    updateLinkAndDelayDisplays();
}

void DemoEditorComponent::addToMenu (juce::PopupMenu& menu)
{
    menu.addSectionHeader ("Time changes");
    const int current = filter.getTimeMode();
    for (int mode = 0; mode < TimeModeText::count; ++mode)
        menu.addItem (ScaledEditorWindow::firstExtraId + mode, TimeModeText::display[mode], true, mode == current);
}

void DemoEditorComponent::menuItemChosen (int id)
{
    const int mode = id - ScaledEditorWindow::firstExtraId;
    if (mode >= 0 && mode < TimeModeText::count)
        filter.chooseTimeMode (mode);
}

DemoEditorComponent::~DemoEditorComponent()
{
    // A drag cut short by closing the editor still ends for the host.
    while (openKnobGestures > 0)
        finishKnobGesture();

    filter.changeMessages().removeChangeListener (this);
}

LineRow* DemoEditorComponent::mirrorOf (const LineRow& row) noexcept
{
    return (&row == &left && ! unlinked) ? &right : nullptr;
}

SwitchRules::Values DemoEditorComponent::switchValues() const noexcept
{
    SwitchRules::Values values {};

    for (size_t s = 0; s < values.size(); ++s)
        values[s] = switches[s]->getButtonValue();

    return values;
}

bool DemoEditorComponent::switchOn (Switch s) const noexcept
{
    return isOn (switches[(size_t) s]->getButtonValue());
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
    filter.rememberEditorSize (getWidth(), getHeight());
}

//==============================================================================
void DemoEditorComponent::updateLinkAndDelayDisplays()
{
    unlinked = ! switchOn (SwitchRules::linkMode);
    const bool syncOn = switchOn (SwitchRules::sync);
    const bool tripletOn = switchOn (SwitchRules::triplet), dottedOn = switchOn (SwitchRules::dotted);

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
    filter.setFromEditor (index, (float) value);
}

void DemoEditorComponent::sliderValueChanged (juce::Slider* slider)
{
    // The mode indicator is registered too, but only shows the mode.
    const LineRow::Send send = [this] (int index, double value) { setParameter (index, value); };

    for (auto* row : { &left, &right })
        if (row->knobTurned (slider, mirrorOf (*row), send))
            return;
}

void DemoEditorComponent::sliderDragStarted (juce::Slider*)
{
    ++openKnobGestures;
    filter.beginEditorGesture();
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
    filter.endEditorGesture();
}

void DemoEditorComponent::buttonClicked (juce::Button* button)
{
    // One click is one gesture for the host, however many parameters it writes.
    filter.beginEditorGesture();
    applySwitchClick (button);
    filter.endEditorGesture();
}

void DemoEditorComponent::applySwitchClick (juce::Button* button)
{
    // The logo toggles the information panel; a click on the panel closes it.
    if (button == infoHotSpot.get() || button == aboutPanel.get())
    {
        const bool show = (button == infoHotSpot.get()) && ! aboutPanel->isShowing();

        if (button == infoHotSpot.get() || aboutPanel->isShowing())
        {
            aboutPanel->setVisible (show);
            versionLabel->setVisible (show);
        }

        return;
    }

    // Each switch has already flipped its own value when this runs.
    for (size_t s = 0; s < switches.size(); ++s)
        if (button == switches[s].get())
            return apply (SwitchRules::react ({ (Switch) s, SwitchRules::Event::Cause::click },
                                              switchValues(), ! unlinked));
}

void DemoEditorComponent::apply (const SwitchRules::Outcome& outcome)
{
    // Setting a switch to the value it holds changes nothing.
    for (size_t s = 0; s < switches.size(); ++s)
        switches[s]->setButtonValue (outcome.values[s]);

    if (outcome.linkPanelShown)
        linkModePanel->setVisible (*outcome.linkPanelShown);

    for (int i = 0; i < outcome.numSends; ++i)
        setParameter (outcome.sends[(size_t) i].parameter, outcome.sends[(size_t) i].value);

    if (outcome.modeIndicator)
        modeIndicator->setKnobValue (*outcome.modeIndicator);

    for (auto* row : { &left, &right })
        if (const auto& lowPassShown = outcome.lowPassShapeShown[row == &left ? 0 : 1])
            row->showFilterShape (*lowPassShown);

    if (outcome.copyLeftLine)
        right.sendCopyOf (left, switchOn (SwitchRules::sync),
                          [this] (int index, double value) { setParameter (index, value); });

    if (outcome.updateDisplays)
        updateLinkAndDelayDisplays();
}

//==============================================================================
void DemoEditorComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto snapshot = filter.getEditorSnapshot();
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

void DemoEditorComponent::applyParameter (int index, float value, const float* values)
{
    const Switch which = SwitchRules::switchFor (index);

    if (which != SwitchRules::numSwitches)
    {
        apply (SwitchRules::react ({ which, SwitchRules::Event::Cause::host, (double) value,
                                     (double) values[fLinkModeButton] },
                                   switchValues(), ! unlinked));
        return;
    }

    for (auto* row : { &left, &right })
    {
        const auto knob = row->knobOf (index);

        if (knob != LineRow::numKnobs)
        {
            row->show (knob, (double) value, mirrorOf (*row));

            if (knob == LineRow::delay)
                updateLinkAndDelayDisplays();

            return;
        }
    }
}
