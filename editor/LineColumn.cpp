/*
 * Builds and drives one delay line's column of controls. A Row enum indexes a per-side parameter
 * table and parallel arrays of knobs, labels and film strips, plus three filter switches. Creation
 * runs in stages: filter switches, then knobs with their value labels, then display items. Later
 * stages read the knobs' and switches' values, so that order is needed. Host values come in
 * through show, which can also update a mirror column, and user gestures go out through knobTurned
 * and switchClicked via the Send callback.
 */
#include "editor/LineColumn.h"
#include "editor/EditorValueText.h"

#include "controls/qGUIFilmStripControls.h"
#include "controls/qGUIFilterShape.h"
#include "controls/qGUIImageSwitchControls.h"
#include "controls/qGUIPanels.h"

using namespace ParameterTable;
using namespace EditorValueText;

namespace
{
    using Row = LineColumn::Row;

    // Indexed by Row, so the order must follow the Row enum; knobs, labels, rowOf and parameter
    // all find a row's parameter at its enum position.
    constexpr std::array<int, LineColumn::numRows> leftParameters = {
        fDelayLeft, fFeedbackLeft, fPanLeft, fFilterFreqLeft, fFilterResLeft, fMixLeft, fOutputLeft,
        fFilterOnButton, fFilterLPButton, fFilterHPButton
    };
    constexpr std::array<int, LineColumn::numRows> rightParameters = {
        fDelayRight, fFeedbackRight, fPanRight, fFilterFreqRight, fFilterResRight, fMixRight, fOutputRight,
        fFilterOnButtonB, fFilterLPButtonB, fFilterHPButtonB
    };

    /** The knob rows from left to right; their labels are named after them. */
    const char* const rowNames[] = { "Delay", "Feedback", "Pan", "Frequency", "Resonance", "DryWet", "Output" };
    // Every knob row but delay. mirror, showOwnControls and sendCopyOf walk these, since the delay
    // has two knobs, one per mode, and is handled by its own methods.
    constexpr Row shownRows[] = { LineColumn::feedback, LineColumn::pan, LineColumn::frequency,
                                  LineColumn::resonance, LineColumn::mix, LineColumn::output };

    // Only exactly 1.0 counts as on; a switch value of 0.5 or 0.999 is off.
    bool isOn (double switchValue) noexcept { return switchValue == 1.0; }

    // The output row reads in decibels and every other knob row in percent. For example, 0.25
    // gives "25.0 %" (spaced) for feedback and "-6.0db" for output.
    juce::String valueText (Row row, double value, bool spaced)
    {
        return row == LineColumn::output ? outputText (value) : percentText (value, spaced);
    }

    template <typename Knob, typename Owner>
    void addKnob (juce::Component& editor, std::unique_ptr<Owner>& owner, const juce::String& id,
                  juce::Rectangle<int> bounds, juce::Slider::Listener& listener, double value)
    {
        // The first value is set before the listener is added, so showing the saved value never
        // reaches this listener as a turn.
        auto& knob = addEditorChild<Knob> (editor, owner, id, bounds);
        knob.setKnobValue (value, false);
        knob.addListener (&listener);
    }
}

juce::Label& addEditorLabel (juce::Component& parent, std::unique_ptr<juce::Label>& owner, bool valueLabel,
                             const juce::String& id, juce::Rectangle<int> bounds, const juce::Font& font,
                             const juce::String& text)
{
    // For a value label the id becomes the label's name and the second argument its starting text,
    // which setText below replaces; info labels get neither.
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
        label.setJustificationType (juce::Justification::centred);
    }

    return label;
}

//==============================================================================
LineColumn::LineColumn (Side s)
    : side (s), parameters (s == Side::left ? leftParameters : rightParameters)
{
}

LineColumn::~LineColumn() = default;

// A linear search over the ten rows. A parameter of the other line, such as fDelayLeft asked of
// the right column, gives numRows.
LineColumn::Row LineColumn::rowOf (int parameterIndex) const noexcept
{
    for (int row = 0; row < numRows; ++row)
        if (parameters[(size_t) row] == parameterIndex)
            return (Row) row;

    return numRows;
}

// Only for knob rows below filterOn, and only after addKnobs has made the knobs; for delay it
// reads the free knob, not the synced one.
double LineColumn::knobValue (Row row) const
{
    return knobs[(size_t) row]->getKnobValue();
}

//==============================================================================
void LineColumn::addFilterSwitches (juce::Component& editor, juce::Button::Listener& listener, const float* values)
{
    // The right column sits 57 pixels below the left. switches holds power, low-pass and high-pass
    // in that order, as filterSwitch's row minus filterOn index expects.
    const int top = side == Side::left ? 147 : 204;
    addEditorSwitch<qGUIDelayFilterPower> (editor, switches[0], parameter (filterOn), { 273, top, 14, 11 }, listener, values);
    addEditorSwitch<qGUIDelayFilterLP> (editor, switches[1], parameter (lowPass), { 303, top, 14, 11 }, listener, values);
    addEditorSwitch<qGUIDelayFilterHP> (editor, switches[2], parameter (highPass), { 318, top, 14, 11 }, listener, values);
}

void LineColumn::addKnobs (juce::Component& editor, juce::Slider::Listener& listener, const float* values,
                           const juce::Font& font)
{
    // The free and the seven-step delay knob share one place; only one of
    // them is visible at a time.
    const int top = side == Side::left ? 158 : 215;
    const juce::String suffix = side == Side::left ? "" : "B";

    for (int row = delay; row < filterOn; ++row)
    {
        const int p = parameters[(size_t) row];
        // Knob rows sit 60 pixels apart, so frequency (row 3) is at x 281. Its label starts 3
        // pixels further left and 30 below the knob's top.
        const juce::Rectangle<int> place (101 + 60 * row, top, 32, 31);

        // The synced knob is added first, so the free knob made next at the same place stacks
        // above it.
        if (row == delay)
            addKnob<qGUIDelayKnobTX7TX> (editor, syncKnob, juce::String (identifiers[p]) + ".synced", place,
                                         listener, (double) values[p]);

        addKnob<qGUIDelayKnobTX2> (editor, knobs[(size_t) row], identifiers[p], place, listener, (double) values[p]);
        // Label IDs join the row name, "Display" and the side suffix, such as "PanDisplayB". The
        // text is read back from the knob just made, and the delay label starts with percent text
        // until showDelay writes its own.
        addEditorLabel (editor, labels[(size_t) row], true, rowNames[row] + juce::String ("Display") + suffix,
                        { 98 + 60 * row, top + 30, 37, 13 }, font, valueText ((Row) row, knobValue ((Row) row), false));
    }
}

template <typename Strip>
void LineColumn::addStrip (juce::Component& editor, Row row, const juce::String& id, juce::Rectangle<int> bounds)
{
    // Must follow addKnobs, because the strip's first value is read from the row's knob.
    auto& strip = addEditorChild<Strip> (editor, strips[(size_t) row].control, id, bounds);

    // The right feedback icon's strip runs the other way round.
    if (row == feedback && side == Side::right)
        strips[(size_t) row].set = [] (qGUIFilmStrip& c, double v) { static_cast<Strip&> (c).setKnobValue (1.0 - v); };
    else
        strips[(size_t) row].set = [] (qGUIFilmStrip& c, double v) { static_cast<Strip&> (c).setKnobValue (v); };

    // set is a captureless lambda stored as a plain function pointer; on the right feedback icon a
    // knob at 0.3 shows 0.7.
    strips[(size_t) row].set (strip, knobValue (row));
}

template <typename Shape>
void LineColumn::addShape (juce::Component& editor, std::unique_ptr<qGUIFilterShape>& owner, const juce::String& id,
                           Row switchRow)
{
    // The shapes get a slightly larger box first and then their final size.
    auto& shape = addEditorChild<Shape> (editor, owner, id, { 274, side == Side::left ? 25 : 76, 107, 47 });
    shape.setSize (105, 45);
    shape.setShapeColours();
    shape.setShapeLineThickness();
    shape.enableShape();
    shape.setShapeFrequency (knobValue (frequency));
    shape.setShapeResonance (knobValue (resonance));
    // Needs addFilterSwitches and addKnobs first. The shape starts with the knobs' frequency and
    // resonance and is visible only while its type switch is on.
    shape.setVisible (isOn (filterSwitch (switchRow).getButtonValue()));
}

void LineColumn::addDisplayItem (int item, juce::Component& editor)
{
    const bool l = side == Side::left;
    const juce::String suffix = l ? "" : "B";

    // Item numbers 0 to numDisplayItems - 1 each add one display child; any other number adds
    // nothing.
    switch (item)
    {
        case 0:
        {
            auto& a = addEditorChild<qGUIArrowHorizontalRight> (editor, arrow, "DelayArrow" + suffix, { 93, l ? 45 : 80, 48, 20 });
            a.setSize (48, 20);
            a.setArrowStyle();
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
void LineColumn::show (Row row, double value, LineColumn* mirrorColumn)
{
    // For filter switch rows the switch takes the value, and a type switch turning on shows its
    // shape; one turning off leaves the shapes as they are. The mirror call passes nullptr, so it
    // goes one level only.
    if (row >= filterOn)
    {
        filterSwitch (row).setButtonValue (value);

        if (row != filterOn && isOn (value))
            showFilterShape (row == lowPass);

        if (mirrorColumn != nullptr)
            mirrorColumn->show (row, value, nullptr);

        return;
    }

    knobs[(size_t) row]->setKnobValue (value, false);

    // Both delay knobs take the value because they share one parameter. The delay's texts and
    // arrow wait for showDelay, and nothing is mirrored here.
    if (row == delay)
    {
        syncKnob->setKnobValue (value, false);
        return;
    }

    // The text, display and mirror use the value as the knob now holds it rather than the incoming
    // one, and texts here are spaced.
    const double w = knobValue (row);
    const auto text = valueText (row, w, true);
    showOnDisplay (row, w, text);

    if (mirrorColumn != nullptr)
    {
        mirrorColumn->showOnDisplay (row, w, text);
        mirrorColumn->knobs[(size_t) row]->setKnobValue (w, false);
    }
}

void LineColumn::showOnDisplay (Row row, double value, const juce::String& text)
{
    labels[(size_t) row]->setText (text, juce::dontSendNotification);

    // Frequency and resonance go to both shapes, so whichever is shown next already has them.
    // Feedback, pan, mix and output use their strip, whose set addDisplayItem must have filled.
    if (row == frequency)
    {
        lowPassShape->setShapeFrequency (value);
        highPassShape->setShapeFrequency (value);
    }
    else if (row == resonance)
    {
        lowPassShape->setShapeResonance (value);
        highPassShape->setShapeResonance (value);
    }
    else
    {
        auto& strip = strips[(size_t) row];
        strip.set (*strip.control, value);
    }
}

juce::String LineColumn::showDelay (bool sync, bool triplet, bool dotted)
{
    auto& label = *labels[delay];

    // Synced mode gives the note text and an arrow in sevenths. In free mode the arrow is the
    // knob's value itself and the label reads it as milliseconds, so 0.25 gives "250.0ms".
    if (sync)
    {
        const double v = syncKnob->getKnobValue();
        const juce::String text = noteText (v, triplet, dotted);
        arrow->setArrowLength (syncedArrowFraction (v));
        label.setText (text, juce::dontSendNotification);
        return text;
    }

    const double v = knobValue (delay);
    arrow->setArrowLength ((float) v);
    label.setText (freeDelayText (v), juce::dontSendNotification);
    return "Free";
}

void LineColumn::followDelay (const LineColumn& left, bool sync)
{
    // Only the knob of the current mode follows; the other keeps whatever it held.
    if (sync)
        syncKnob->setKnobValue (left.syncKnob->getKnobValue(), false);
    else
        knobs[delay]->setKnobValue (left.knobValue (delay), false);
}

void LineColumn::mirror (const LineColumn& left)
{
    // Only this line's controls follow here; its parameters were sent by the
    // click that linked the lines.
    for (const Row row : shownRows)
    {
        // The display and knob take the left column's value, with unspaced texts.
        const double w = left.knobValue (row);
        showOnDisplay (row, w, valueText (row, w, false));
        knobs[(size_t) row]->setKnobValue (w, false);

        // pan appears once in shownRows, so the three switches are copied once per call.
        if (row == pan)
            for (size_t s = 0; s < switches.size(); ++s)
                switches[s]->setButtonValue (left.switches[s]->getButtonValue());
    }
}

void LineColumn::showDelayKnobs (bool shown, bool sync)
{
    knobs[delay]->setVisible (shown && ! sync);
    syncKnob->setVisible (shown && sync);
}

void LineColumn::showOwnControls (bool shown)
{
    for (const Row row : shownRows)
        knobs[(size_t) row]->setVisible (shown);

    for (auto& s : switches)
        s->setVisible (shown);
}

//==============================================================================
bool LineColumn::knobTurned (const juce::Slider* slider, LineColumn* mirrorColumn, const Send& send) const
{
    for (int row = delay; row < filterOn; ++row)
    {
        // The synced knob only counts on the delay row. Both delay knobs send parameters[delay],
        // so turning either on the left column sends fDelayLeft.
        const bool synced = (row == delay && slider == syncKnob.get());

        if (synced || slider == knobs[(size_t) row].get())
        {
            const double value = synced ? syncKnob->getKnobValue() : knobValue ((Row) row);
            send (parameters[(size_t) row], value);

            if (mirrorColumn != nullptr)
                send (mirrorColumn->parameter ((Row) row), value);

            return true;
        }
    }

    return false;
}

bool LineColumn::switchClicked (const juce::Button* button, LineColumn* mirrorColumn, const Send& send)
{
    if (button == switches[0].get())
    {
        const double value = switches[0]->getButtonValue();
        // The power switch has flipped already, so its new value goes out as it stands.
        send (parameter (filterOn), value);

        if (mirrorColumn != nullptr)
            send (mirrorColumn->parameter (filterOn), value);

        return true;
    }

    if (button == switches[1].get() || button == switches[2].get())
    {
        // Either type switch goes through selectFilterType, which keeps exactly one type on.
        // Clicking a low-pass switch that was on flips it to 0, and it is set back to 1 at once.
        selectFilterType (button == switches[1].get(), mirrorColumn, send);
        return true;
    }

    return false;
}

void LineColumn::selectFilterType (bool lowPassOn, LineColumn* mirrorColumn, const Send& send)
{
    filterSwitch (lowPass).setButtonValue (lowPassOn ? 1.0 : 0.0);
    filterSwitch (highPass).setButtonValue (lowPassOn ? 0.0 : 1.0);
    send (parameter (lowPass), filterSwitch (lowPass).getButtonValue());
    send (parameter (highPass), filterSwitch (highPass).getButtonValue());
    showFilterShape (lowPassOn);

    // Passing nullptr stops the recursion, so the mirror sends its own parameters once.
    if (mirrorColumn != nullptr)
        mirrorColumn->selectFilterType (lowPassOn, nullptr, send);
}

void LineColumn::showFilterShape (bool lowPassOn)
{
    lowPassShape->setVisible (lowPassOn);
    highPassShape->setVisible (! lowPassOn);
}

void LineColumn::sendCopyOf (const LineColumn& left, bool sync, const Send& send)
{
    // The delay goes out from the free knob first; in sync mode the synced knob's value is sent to
    // the same parameter after it.
    send (parameter (delay), left.knobValue (delay));
    if (sync)
        send (parameter (delay), left.syncKnob->getKnobValue());

    for (const Row row : shownRows)
        send (parameter (row), left.knobValue (row));

    // The left line's own filter type goes out again before this one's.
    const double lowPassValue = left.filterSwitch (lowPass).getButtonValue();
    const double highPassValue = left.filterSwitch (highPass).getButtonValue();
    send (left.parameter (lowPass), lowPassValue);
    send (left.parameter (highPass), highPassValue);
    send (parameter (lowPass), lowPassValue);
    send (parameter (highPass), highPassValue);

    // With neither type on, both shapes keep their current visibility.
    if (isOn (lowPassValue))
        showFilterShape (true);
    else if (isOn (highPassValue))
        showFilterShape (false);
}
