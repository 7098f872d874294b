#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>
#include <memory>
#include "processor/ParameterTable.h"

class qGUIArrowHorizontalRight;
class qGUIDelayKnobTX2;
class qGUIDelayKnobTX7TX;
class qGUIFilmStrip;
class qGUIFilterShape;
class qGUIImageSwitch;

/** Makes a child of parent, owned by owner, with its component ID and bounds;
    visible, or only added. The creation order is the stacking order. */
template <typename Control, typename Owner>
Control& addEditorChild (juce::Component& parent, std::unique_ptr<Owner>& owner, const juce::String& id,
                         juce::Rectangle<int> bounds, bool visible = true)
{
    auto made = std::make_unique<Control>();
    auto& control = *made;
    owner = std::move (made);
    control.setComponentID (id);

    if (visible)
        parent.addAndMakeVisible (control);
    else
        parent.addChildComponent (control);

    control.setBounds (bounds);
    return control;
}

/** A switch for a parameter: its identifier is its component ID, and it
    shows the value given and reports clicks to the listener. */
template <typename Switch>
qGUIImageSwitch& addEditorSwitch (juce::Component& parent, std::unique_ptr<qGUIImageSwitch>& owner, int parameter,
                                  juce::Rectangle<int> bounds, juce::Button::Listener& listener, const float* values)
{
    auto& button = addEditorChild<Switch> (parent, owner, ParameterTable::identifiers[parameter], bounds);
    button.setButtonValue ((double) values[parameter]);
    button.addListener (&listener);
    return button;
}

/** A grey bold label that cannot be edited: a value label (named, left
    aligned, with its editor colours) or an info label (centred, no name). */
juce::Label& addEditorLabel (juce::Component& parent, std::unique_ptr<juce::Label>& owner, bool valueLabel,
                             const juce::String& id, juce::Rectangle<int> bounds, const juce::Font& font,
                             const juce::String& text);

/** One delay line's row of the editor: the line's knobs with their value
    labels, its part of the display area, and the filter switches it reads
    and hides (the editor owns those). The left line is the upper row, the
    right line the lower one; while the lines are linked the left row mirrors
    itself onto the right one.

    The editor creates the rows' children in stages, both rows in turn,
    because the two lines' children interleave in the stacking order. */
class LineRow
{
public:
    /** The knobs of a row, left to right; each has one parameter. */
    enum Knob { delay, feedback, pan, frequency, resonance, mix, output, numKnobs };

    /** The row's filter switches: on, low-pass, high-pass. */
    enum FilterSwitch { filterOn, lowPass, highPass };

    enum class Side { left, right };

    using Send = std::function<void (int parameter, double value)>;

    explicit LineRow (Side);
    ~LineRow();

    int parameter (Knob knob) const noexcept   { return parameters[(size_t) knob]; }

    /** The knob of this row's parameter, or numKnobs. */
    Knob knobOf (int parameter) const noexcept;

    //==============================================================================
    // Creation, in stacking order; values holds the values shown first.
    /** The filter switches the editor made for this line (on, low-pass, high-pass). */
    void useFilterSwitches (const std::array<qGUIImageSwitch*, 3>&);
    void addKnobs (juce::Component& editor, juce::Slider::Listener&, const float* values, const juce::Font&);

    static constexpr int numDisplayItems = 7;
    /** Arrow, pan needle, low-pass shape, high-pass shape, feedback, output and mix icons. */
    void addDisplayItem (int item, juce::Component& editor);

    //==============================================================================
    /** Shows a new value of a knob's parameter; for the delay only its knobs
        (the delay texts follow in showDelay). Mirrored onto mirror if given. */
    void show (Knob knob, double value, LineRow* mirror);

    /** The delay's arrow and text from the knob of the current mode; gives
        the text of the delay-mode label ("Free" or the note). */
    juce::String showDelay (bool sync, bool triplet, bool dotted);

    /** The delay knob of the current mode takes the left row's value. */
    void followDelay (const LineRow& left, bool sync);

    /** While linked: every other knob and the filter switches show the left
        row's values, with the texts written without the space before "%". */
    void mirror (const LineRow& left);

    void showDelayKnobs (bool shown, bool sync);
    /** Everything the user could set on this line but the delay knobs. */
    void showOwnControls (bool shown);

    /** The low-pass shape shown and the high-pass one hidden, or the other way round. */
    void showFilterShape (bool lowPassOn);

    //==============================================================================
    /** A knob of this row turned: its parameter, then (to mirror) the same
        knob's parameter of that row. False if the slider is not one of this row's. */
    bool knobTurned (const juce::Slider*, LineRow* mirror, const Send&) const;

    /** On linking: sends the left line's values to this (right) line's
        parameters, then both lines' filter types, and shows the filter type. */
    void sendCopyOf (const LineRow& left, bool sync, const Send&);

private:
    qGUIImageSwitch& filterSwitch (FilterSwitch s) const   { return *switches[(size_t) s]; }
    int filterParameter (FilterSwitch s) const noexcept;
    double knobValue (Knob knob) const;
    void showOnDisplay (Knob knob, double value, const juce::String& text);

    template <typename Strip>
    void addStrip (juce::Component& editor, Knob knob, const juce::String& id, juce::Rectangle<int> bounds);
    template <typename Shape>
    void addShape (juce::Component& editor, std::unique_ptr<qGUIFilterShape>& owner, const juce::String& id,
                   FilterSwitch shownBy);

    /** A film-strip display of the display area and how it shows a value
        (the right feedback icon shows the complement). */
    struct Strip
    {
        std::unique_ptr<qGUIFilmStrip> control;
        void (*set) (qGUIFilmStrip&, double) = nullptr;
    };

    const Side side;
    const std::array<int, numKnobs> parameters;

    std::array<qGUIImageSwitch*, 3> switches {};
    std::unique_ptr<qGUIDelayKnobTX7TX> syncKnob;
    std::array<std::unique_ptr<qGUIDelayKnobTX2>, numKnobs> knobs;
    std::array<std::unique_ptr<juce::Label>, numKnobs> labels;
    std::unique_ptr<qGUIArrowHorizontalRight> arrow;
    std::unique_ptr<qGUIFilterShape> lowPassShape, highPassShape;
    std::array<Strip, numKnobs> strips;   // feedback, pan, mix and output

    JUCE_DECLARE_NON_COPYABLE (LineRow)
};
