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
template <typename Switch, typename Owner>
Switch& addEditorSwitch (juce::Component& parent, std::unique_ptr<Owner>& owner, int parameter,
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

/** One delay line's column of the editor: the parameters of the line and the
    controls that show them (filter switches, knobs with their value labels,
    and the line's part of the display area). The left line is the upper row,
    the right line the lower one; while the lines are linked the left column
    mirrors itself onto the right one.

    The editor creates the columns' children in stages, both columns in turn,
    because the two lines' children interleave in the stacking order. */
class LineColumn
{
public:
    /** What a column shows; each row has one parameter. */
    enum Row { delay, feedback, pan, frequency, resonance, mix, output, filterOn, lowPass, highPass, numRows };

    enum class Side { left, right };

    using Send = std::function<void (int parameter, double value)>;

    explicit LineColumn (Side);
    ~LineColumn();

    int parameter (Row row) const noexcept   { return parameters[(size_t) row]; }

    /** The row of this column's parameter, or numRows. */
    Row rowOf (int parameter) const noexcept;

    //==============================================================================
    // Creation, in stacking order; values holds the values shown first.
    void addFilterSwitches (juce::Component& editor, juce::Button::Listener&, const float* values);
    void addKnobs (juce::Component& editor, juce::Slider::Listener&, const float* values, const juce::Font&);

    static constexpr int numDisplayItems = 7;
    /** Arrow, pan needle, low-pass shape, high-pass shape, feedback, output and mix icons. */
    void addDisplayItem (int item, juce::Component& editor);

    //==============================================================================
    /** Shows a new value of a row's parameter; for the delay only its knobs
        (the delay texts follow in showDelay). Mirrored onto mirror if given. */
    void show (Row row, double value, LineColumn* mirror);

    /** The delay's arrow and text from the knob of the current mode; gives
        the text of the delay-mode label ("Free" or the note). */
    juce::String showDelay (bool sync, bool triplet, bool dotted);

    /** The delay knob of the current mode takes the left column's value. */
    void followDelay (const LineColumn& left, bool sync);

    /** While linked: every other row shows the left column's values, with
        the texts written without the space before "%". */
    void mirror (const LineColumn& left);

    void showDelayKnobs (bool shown, bool sync);
    /** Everything the user could set on this line but the delay knobs. */
    void showOwnControls (bool shown);

    //==============================================================================
    /** A knob of this column turned: its parameter, then (to mirror) the same
        row of that column. False if the slider is not one of this column's. */
    bool knobTurned (const juce::Slider*, LineColumn* mirror, const Send&) const;

    /** A filter switch of this column clicked (it has flipped already): the
        filter type stays one of the two. False if it is not this column's. */
    bool switchClicked (const juce::Button*, LineColumn* mirror, const Send&);

    /** On linking: sends the left line's values to this (right) line's
        parameters, then both lines' filter types, and shows the filter type. */
    void sendCopyOf (const LineColumn& left, bool sync, const Send&);

private:
    qGUIImageSwitch& filterSwitch (Row row) const   { return *switches[(size_t) (row - filterOn)]; }
    double knobValue (Row row) const;
    void showOnDisplay (Row row, double value, const juce::String& text);
    void selectFilterType (bool lowPassOn, LineColumn* mirror, const Send&);
    void showFilterShape (bool lowPassOn);

    template <typename Strip>
    void addStrip (juce::Component& editor, Row row, const juce::String& id, juce::Rectangle<int> bounds);
    template <typename Shape>
    void addShape (juce::Component& editor, std::unique_ptr<qGUIFilterShape>& owner, const juce::String& id,
                   Row switchRow);

    /** A film-strip display of the display area and how it shows a value
        (the right feedback icon shows the complement). */
    struct Strip
    {
        std::unique_ptr<qGUIFilmStrip> control;
        void (*set) (qGUIFilmStrip&, double) = nullptr;
    };

    const Side side;
    const std::array<int, numRows> parameters;

    std::array<std::unique_ptr<qGUIImageSwitch>, 3> switches;
    std::unique_ptr<qGUIDelayKnobTX7TX> syncKnob;
    std::array<std::unique_ptr<qGUIDelayKnobTX2>, filterOn> knobs;
    std::array<std::unique_ptr<juce::Label>, filterOn> labels;
    std::unique_ptr<qGUIArrowHorizontalRight> arrow;
    std::unique_ptr<qGUIFilterShape> lowPassShape, highPassShape;
    std::array<Strip, filterOn> strips;   // feedback, pan, mix and output

    JUCE_DECLARE_NON_COPYABLE (LineColumn)
};
