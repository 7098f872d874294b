/*
 * Builds and updates one delay line's row of the editor: its knobs, their value labels, and its
 * display items (delay arrow, pan needle, filter shapes and film-strip icons). Each array indexed
 * by Knob (parameters, knobs, labels, strips) refers to the same parameter at the same index. The
 * side picks the parameter table, the label suffix and the positions. addKnobs and every
 * addDisplayItem must run before the show, mirror and send methods, which dereference those
 * children unchecked, and useFilterSwitches must come before the filter shapes are added.
 */
#include "editor/LineRow.h"
#include "editor/EditorValueText.h"
#include "editor/SwitchRules.h"

#include "controls/qGUIFilmStripControls.h"
#include "controls/qGUIFilterShape.h"
#include "controls/qGUIImageSwitchControls.h"
#include "controls/qGUIPanels.h"

using namespace ParameterTable;
using namespace EditorValueText;

namespace
{
    using Knob = LineRow::Knob;

    // Each table is in Knob order, so parameters[k] is knob k's parameter; the constructor copies
    // one of the two.
    constexpr std::array<int, LineRow::numKnobs> leftParameters = {
        fDelayLeft, fFeedbackLeft, fPanLeft, fFilterFreqLeft, fFilterResLeft, fMixLeft, fOutputLeft
    };
    constexpr std::array<int, LineRow::numKnobs> rightParameters = {
        fDelayRight, fFeedbackRight, fPanRight, fFilterFreqRight, fFilterResRight, fMixRight, fOutputRight
    };

    /** The knobs from left to right; their labels are named after them. */
    const char* const knobNames[] = { "Delay", "Feedback", "Pan", "Frequency", "Resonance", "DryWet", "Output" };
    // Every knob but the delay, which has two knobs and its own text path in showDelay.
    constexpr Knob shownKnobs[] = { LineRow::feedback, LineRow::pan, LineRow::frequency,
                                    LineRow::resonance, LineRow::mix, LineRow::output };

    // Only an exact 1.0 counts as on; any other switch value reads as off.
    bool isOn (double switchValue) noexcept { return switchValue == 1.0; }

    juce::String valueText (Knob knob, double value, bool spaced)
    {
        // The output has its own text; every other knob gets a percentage, with spaced passed on
        // to percentText.
        return knob == LineRow::output ? outputText (value) : percentText (value, spaced);
    }

    template <typename Knob, typename Owner>
    void addKnob (juce::Component& editor, std::unique_ptr<Owner>& owner, const juce::String& id,
                  juce::Rectangle<int> bounds, juce::Slider::Listener& listener, double value)
    {
        auto& knob = addEditorChild<Knob> (editor, owner, id, bounds);
        // The value is set before the listener is attached, so the starting value reaches no
        // listener.
        knob.setKnobValue (value, false);
        knob.addListener (&listener);
    }
}

juce::Label& addEditorLabel (juce::Component& parent, std::unique_ptr<juce::Label>& owner, bool valueLabel,
                             const juce::String& id, juce::Rectangle<int> bounds, const juce::Font& font,
                             const juce::String& text)
{
    // Only value labels get a name; info labels are made with neither name nor text.
    owner = valueLabel ? std::make_unique<juce::Label> (id, "myValues") : std::make_unique<juce::Label>();
    auto& label = *owner;
    label.setComponentID (id);
    parent.addAndMakeVisible (label);
    label.setBounds (bounds);
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000u));
    label.setColour (juce::Label::textColourId, juce::Colour (0xff777777u));
    label.setColour (juce::Label::outlineColourId, juce::Colour (0x1a000000u));
    label.setFont (font);
    label.setText (text, juce::dontSendNotification);
    label.setEditable (false, false, false);

    if (valueLabel)
    {
        label.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffffffffu));
        label.setColour (juce::TextEditor::textColourId, juce::Colour (0xff777777u));
        label.setColour (juce::CaretComponent::caretColourId, juce::Colour (0x00ffff00u));
    }
    else
    {
        // Value labels keep the default justification.
        label.setJustificationType (juce::Justification::centred);
    }

    return label;
}

//==============================================================================
LineRow::LineRow (Side s)
    : side (s), parameters (s == Side::left ? leftParameters : rightParameters)
{
}

LineRow::~LineRow() = default;

// Linear search over the seven parameters; a parameter of the other side, or none at all, gives
// numKnobs.
LineRow::Knob LineRow::knobOf (int parameterIndex) const noexcept
{
    for (int knob = 0; knob < numKnobs; ++knob)
        if (parameters[(size_t) knob] == parameterIndex)
            return (Knob) knob;

    return numKnobs;
}

double LineRow::knobValue (Knob knob) const
{
    // Always the free knob, never syncKnob; addKnobs must have made it.
    return knobs[(size_t) knob]->getKnobValue();
}

int LineRow::filterParameter (FilterSwitch s) const noexcept
{
    // The three switch parameters sit in a row from each side's first index, in FilterSwitch
    // order; e.g. highPass on the right reads index filterOnB + 2.
    const int first = side == Side::left ? SwitchRules::filterOn : SwitchRules::filterOnB;
    return SwitchRules::parameters[(size_t) (first + s)];
}

//==============================================================================
void LineRow::useFilterSwitches (const std::array<qGUIImageSwitch*, 3>& filterSwitches)
{
    // Only pointers are kept, and they are dereferenced unchecked by mirror, showOwnControls,
    // addShape and sendCopyOf.
    switches = filterSwitches;
}

void LineRow::addKnobs (juce::Component& editor, juce::Slider::Listener& listener, const float* values,
                           const juce::Font& font)
{
    // The free and the seven-step delay knob share one place; only one of
    // them is visible at a time.
    const int top = side == Side::left ? 158 : 215;
    // Right-side label IDs end in "B", e.g. "FeedbackDisplayB".
    const juce::String suffix = side == Side::left ? "" : "B";

    for (int k = delay; k < numKnobs; ++k)
    {
        const int p = parameters[(size_t) k];
        // Knobs stand 60 px apart: knob k starts at x = 101 + 60k, e.g. pan (2) at 221. Its label
        // starts 3 px further left, is 5 px wider and sits 30 px below the knob's top.
        const juce::Rectangle<int> place (101 + 60 * k, top, 32, 31);

        // The synced delay knob is made first, so the free knob made next stacks above it.
        if (k == delay)
            addKnob<qGUIDelayKnobTX7TX> (editor, syncKnob, juce::String (identifiers[p]) + ".synced", place,
                                         listener, (double) values[p]);

        addKnob<qGUIDelayKnobTX2> (editor, knobs[(size_t) k], identifiers[p], place, listener, (double) values[p]);
        // The text is read back from the knob just made, unspaced.
        addEditorLabel (editor, labels[(size_t) k], true, knobNames[k] + juce::String ("Display") + suffix,
                        { 98 + 60 * k, top + 30, 37, 13 }, font, valueText ((Knob) k, knobValue ((Knob) k), false));
    }
}

template <typename Strip>
void LineRow::addStrip (juce::Component& editor, Knob knob, const juce::String& id, juce::Rectangle<int> bounds)
{
    // Only the feedback, pan, mix and output slots get a control; the others keep a null setter.
    auto& strip = addEditorChild<Strip> (editor, strips[(size_t) knob].control, id, bounds);

    // The right feedback icon's strip runs the other way round.
    if (knob == feedback && side == Side::right)
        strips[(size_t) knob].set = [] (qGUIFilmStrip& c, double v) { static_cast<Strip&> (c).setKnobValue (1.0 - v); };
    else
        strips[(size_t) knob].set = [] (qGUIFilmStrip& c, double v) { static_cast<Strip&> (c).setKnobValue (v); };

    // The starting value goes through the chosen setter, so the right feedback icon starts
    // complemented too.
    strips[(size_t) knob].set (strip, knobValue (knob));
}

template <typename Shape>
void LineRow::addShape (juce::Component& editor, std::unique_ptr<qGUIFilterShape>& owner, const juce::String& id,
                       FilterSwitch shownBy)
{
    // The shapes get a slightly larger box first and then their final size.
    auto& shape = addEditorChild<Shape> (editor, owner, id, { 274, side == Side::left ? 25 : 76, 107, 47 });
    shape.setSize (105, 45);
    shape.setShapeColours();
    shape.setShapeLineThickness();
    shape.enableShape();
    shape.setShapeFrequency (knobValue (frequency));
    shape.setShapeResonance (knobValue (resonance));
    // Shown only while its filter switch is on, which needs the switches given already.
    shape.setVisible (isOn (filterSwitch (shownBy).getButtonValue()));
}

void LineRow::addDisplayItem (int item, juce::Component& editor)
{
    const bool l = side == Side::left;
    const juce::String suffix = l ? "" : "B";

    // The item numbers set the creation order and so the stacking; numbers outside 0 to 6 add
    // nothing.
    switch (item)
    {
        case 0:
        {
            auto& a = addEditorChild<qGUIArrowHorizontalRight> (editor, arrow, "DelayArrow" + suffix, { 93, l ? 45 : 80, 48, 20 });
            a.setSize (48, 20);
            a.setArrowStyle();
            // The arrow starts at the free delay knob's value, whatever the delay mode.
            a.setArrowLength ((float) knobValue (delay));
            break;
        }
        case 1:
            if (l) addStrip<qGUIbalanceknob2LTX> (editor, pan, "PanNeedle", { 201, 24, 70, 37 });
            else   addStrip<qGUIbalanceknob2RTX> (editor, pan, "PanNeedleB", { 201, 84, 70, 37 });
            break;
        case 2: addShape<qGUILimiterLPF> (editor, lowPassShape, "LowPassShape" + suffix, lowPass); break;
        case 3: addShape<qGUILimiterHPF> (editor, highPassShape, "HighPassShape" + suffix, highPass); break;
        case 4:
            if (l) addStrip<qGUIDelayFeedbackGuiTXL> (editor, feedback, "FeedbackIcon", { 146, 16, 60, 60 });
            else   addStrip<qGUIDelayFeedbackGuiTXR> (editor, feedback, "FeedbackIconB", { 146, 75, 60, 60 });
            break;
        case 5: addStrip<qGUIDelayOutputTX> (editor, output, "OutputIcon" + suffix, { 449, l ? 16 : 68, 60, 61 }); break;
        case 6:
            if (l) addStrip<qGUIDelayWetDryTXL> (editor, mix, "DryWetIcon", { 387, 17, 60, 60 });
            else   addStrip<qGUIDelayWetDryTXR> (editor, mix, "DryWetIconB", { 387, 68, 60, 60 });
            break;
        default: break;
    }
}

//==============================================================================
void LineRow::show (Knob knob, double value, LineRow* mirrorRow)
{
    knobs[(size_t) knob]->setKnobValue (value, false);

    // For the delay both knobs take the value and no label or display changes here.
    if (knob == delay)
    {
        syncKnob->setKnobValue (value, false);
        return;
    }

    // The value read back from the knob, not the one given, is what the display, the text and the
    // mirror show.
    const double w = knobValue (knob);
    const auto text = valueText (knob, w, true);
    showOnDisplay (knob, w, text);

    // The mirror row only shows the value; no parameter is sent from here.
    if (mirrorRow != nullptr)
    {
        mirrorRow->showOnDisplay (knob, w, text);
        mirrorRow->knobs[(size_t) knob]->setKnobValue (w, false);
    }
}

void LineRow::showOnDisplay (Knob knob, double value, const juce::String& text)
{
    // Never called for the delay, whose strip has no setter; feedback, pan, mix and output go
    // through their strips.
    labels[(size_t) knob]->setText (text, juce::dontSendNotification);

    if (knob == frequency)
    {
        // Both shapes follow the knob, hidden or not, so switching the filter type shows current
        // values.
        lowPassShape->setShapeFrequency (value);
        highPassShape->setShapeFrequency (value);
    }
    else if (knob == resonance)
    {
        lowPassShape->setShapeResonance (value);
        highPassShape->setShapeResonance (value);
    }
    else
    {
        auto& strip = strips[(size_t) knob];
        strip.set (*strip.control, value);
    }
}

juce::String LineRow::showDelay (bool sync, bool triplet, bool dotted)
{
    auto& label = *labels[delay];

    if (sync)
    {
        const double v = syncKnob->getKnobValue();
        const juce::String text = noteText (v, triplet, dotted);
        // Synced, the arrow length comes from syncedArrowFraction, not the knob value itself.
        arrow->setArrowLength (syncedArrowFraction (v));
        label.setText (text, juce::dontSendNotification);
        return text;
    }

    const double v = knobValue (delay);
    arrow->setArrowLength ((float) v);
    label.setText (freeDelayText (v), juce::dontSendNotification);
    // The label shows the free delay time, while the mode text returned is just "Free".
    return "Free";
}

void LineRow::followDelay (const LineRow& left, bool sync)
{
    // Only the knob of the current mode follows; the other keeps its own value.
    if (sync)
        syncKnob->setKnobValue (left.syncKnob->getKnobValue(), false);
    else
        knobs[delay]->setKnobValue (left.knobValue (delay), false);
}

void LineRow::mirror (const LineRow& left)
{
    // Only this line's controls follow here; its parameters were sent by the
    // click that linked the lines.
    for (const Knob knob : shownKnobs)
    {
        const double w = left.knobValue (knob);
        showOnDisplay (knob, w, valueText (knob, w, false));
        // The knob is set after the display, without notifying its listener.
        knobs[(size_t) knob]->setKnobValue (w, false);

        // Runs once, on the pan pass; all three switches copy the left row's by index.
        if (knob == pan)
            for (size_t s = 0; s < switches.size(); ++s)
                switches[s]->setButtonValue (left.switches[s]->getButtonValue());
    }
}

void LineRow::showDelayKnobs (bool shown, bool sync)
{
    // At most one delay knob is visible, the one of the current mode.
    knobs[delay]->setVisible (shown && ! sync);
    syncKnob->setVisible (shown && sync);
}

void LineRow::showOwnControls (bool shown)
{
    for (const Knob knob : shownKnobs)
        knobs[(size_t) knob]->setVisible (shown);

    for (auto* s : switches)
        s->setVisible (shown);
}

void LineRow::showFilterShape (bool lowPassOn)
{
    lowPassShape->setVisible (lowPassOn);
    highPassShape->setVisible (! lowPassOn);
}

//==============================================================================
bool LineRow::knobTurned (const juce::Slider* slider, LineRow* mirrorRow, const Send& send) const
{
    for (int k = delay; k < numKnobs; ++k)
    {
        // The delay slot matches either delay knob; both report to the same delay parameter.
        const bool synced = (k == delay && slider == syncKnob.get());

        if (synced || slider == knobs[(size_t) k].get())
        {
            const double value = synced ? syncKnob->getKnobValue() : knobValue ((Knob) k);
            // This row's parameter goes first, then the mirror row's parameter for the same knob,
            // with the same value.
            send (parameters[(size_t) k], value);

            if (mirrorRow != nullptr)
                send (mirrorRow->parameter ((Knob) k), value);

            return true;
        }
    }

    return false;
}

void LineRow::sendCopyOf (const LineRow& left, bool sync, const Send& send)
{
    send (parameter (delay), left.knobValue (delay));
    // Synced, the delay parameter gets the free value and then the synced one, so the synced value
    // is sent last.
    if (sync)
        send (parameter (delay), left.syncKnob->getKnobValue());

    for (const Knob knob : shownKnobs)
        send (parameter (knob), left.knobValue (knob));

    // The left line's own filter type goes out again before this one's.
    const double lowPassValue = left.filterSwitch (lowPass).getButtonValue();
    const double highPassValue = left.filterSwitch (highPass).getButtonValue();
    send (left.filterParameter (lowPass), lowPassValue);
    send (left.filterParameter (highPass), highPassValue);
    send (filterParameter (lowPass), lowPassValue);
    send (filterParameter (highPass), highPassValue);

    // Low-pass wins if both read on; if neither does, the shapes stay as they are.
    if (isOn (lowPassValue))
        showFilterShape (true);
    else if (isOn (highPassValue))
        showFilterShape (false);
}
