#pragma once
#include <juce_core/juce_core.h>
#include <functional>

/** The texts a CLAP host shows for a parameter's value, and back: the texts
    the editor shows beside its knobs ("25.0 %", "-3.0db", "250.0ms", "1/8T"),
    "On"/"Off" for the switches, and the processor's two-decimal text for the
    values the editor does not show. What a delay time reads as depends on
    the sync switches, so the current value of any other parameter is asked
    for through valueOf. */
namespace ClapValueText
{
    using ValueOf = std::function<float (int index)>;

    /** Empty for an index outside the table. */
    juce::String toText (int index, double value, const ValueOf& valueOf);

    /** Reads what toText writes (and plain numbers in the same unit, with or
        without the unit); false when the text holds no value. The result is
        kept to 0 ... 1. */
    bool fromText (int index, const juce::String& text, const ValueOf& valueOf, double& value);
}
