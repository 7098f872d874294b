#pragma once
#include <juce_core/juce_core.h>
#include <functional>

/** The text every host that asks the plug-in for one shows for a
    parameter's value, and the way back: the texts the editor shows beside
    its knobs ("25.0 %", "-3.0db", "250.0ms", "1/8T"), "On" and "Off" for
    the switches, and two decimals for the values the editor does not show.
    What a delay time reads as depends on the sync switches, so the current
    value of any other parameter is asked for through valueOf. The VST 2.4
    module keeps its own display texts (its design fixes them); every other
    format uses these. */
namespace ParameterText
{
    using ValueOf = std::function<float (int index)>;

    /** Empty for an index outside the table or a value that is not finite. */
    juce::String toText (int index, double value, const ValueOf& valueOf);

    /** Reads what toText writes (and plain numbers in the same unit, with or
        without the unit, an exponent too); false when the text holds no
        value, or one beyond every finite number. The result is kept to
        0 ... 1. */
    bool fromText (int index, const juce::String& text, const ValueOf& valueOf, double& value);

    // The pieces, which the editor's labels show as well.

    /** v x 100 with one decimal, then "%" or, with spaced, " %". */
    juce::String percentText (double value, bool spaced);
    /** v x 24 - 12 with one decimal, then "db". */
    juce::String outputText (double value);
    /** v x 1000 with one decimal, then "ms" (the value is seconds). */
    juce::String millisecondsText (double value);
    /** "1/n" for the synced delay, then "T" and "." as the flags say. */
    juce::String noteText (double value, bool triplet, bool dotted);
}
