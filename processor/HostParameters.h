#pragma once
#include <juce_core/juce_core.h>
#include "processor/HostParameterTable.h"

class DemoJuceFilter;

/** The parameters of HostParameterTable on one processor, for the doors
    that show them (VST3, CLAP, LV2): values in the declared range (the time
    mode's is its index, 0 ... 2), each kept by ValuePolicy::sanitiseShown,
    and their texts both ways. */
namespace HostParameters
{
    using namespace HostParameterTable;

    /** The processor's value of a valid index (0 for any other). */
    float value (DemoJuceFilter& processor, int index);

    /** Sets a value as the policy keeps it; false (nothing changed) for an
        index that is none of them or a value that is not finite. */
    bool set (DemoJuceFilter& processor, int index, double value);

    /** The text a host shows for a value ("250.0ms", "On", "Fade"); empty
        for an index that is none of them or a value that is not finite. */
    juce::String toText (DemoJuceFilter& processor, int index, double value);

    /** Reads what toText writes (a time mode by its name in any case, or
        its index); false when the text holds no value. */
    bool fromText (DemoJuceFilter& processor, int index, const juce::String& text, double& value);
}
