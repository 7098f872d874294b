/*
 * Routes each host-visible index to the processor: the time-mode index appended after the table
 * goes to the processor's time mode, and every other index goes to its parameters. Setting a value
 * first passes it through ValuePolicy::sanitiseShown, as does showing the time mode as text, while
 * the other texts are handled by ParameterText.
 */
#include "processor/HostParameters.h"
#include "processor/DemoJuceFilter.h"
#include "processor/ParameterText.h"
#include "processor/ValuePolicy.h"

namespace HostParameters
{
float value (DemoJuceFilter& processor, int index)
{
    if (index == timeMode)
        return (float) processor.getTimeMode();

    // An index outside the table that is not the time mode reads as 0 rather than reaching the
    // processor.
    return ParameterTable::isValidIndex (index) ? processor.getParameter (index) : 0.0f;
}

bool set (DemoJuceFilter& processor, int index, double v)
{
    float taken = 0.0f;

    // The policy rejects an invalid index or a non-finite value, and nothing is set then;
    // otherwise it writes the kept value to taken.
    if (! ValuePolicy::sanitiseShown (index, v, taken))
        return false;

    if (index == timeMode)
    {
        // A mode the processor holds already sends no change message.
        if ((int) taken != processor.getTimeMode())
            processor.setTimeMode ((int) taken);
    }
    else
    {
        processor.setParameter (index, taken);
    }

    return true;
}

juce::String toText (DemoJuceFilter& processor, int index, double v)
{
    if (index != timeMode)
        return ParameterText::toText (index, v, [&processor] (int i) { return processor.getParameter (i); });

    float taken = 0.0f;
    // The kept value is truncated to a step and named: 1.0 gives the fade entry, and a rejected
    // value gives an empty string.
    return ValuePolicy::sanitiseShown (index, v, taken) ? juce::String (choiceText (index, (int) taken)) : juce::String();
}

bool fromText (DemoJuceFilter& processor, int index, const juce::String& text, double& v)
{
    if (index != timeMode)
        return ParameterText::fromText (index, text, [&processor] (int i) { return processor.getParameter (i); }, v);

    // Trimming lets " Glide " still match by name.
    const auto t = text.trim();
    const int named = TimeModeText::indexOf (t.toRawUTF8(), t.getNumBytesAsUTF8());

    if (named >= 0)
    {
        v = named;
        return true;
    }

    // Without a name, only a lone digit 0, 1 or 2 is read as the mode's index, so "3" or "10" are
    // refused.
    if (t.length() != 1 || ! t.containsOnly ("012"))
        return false;

    v = t.getIntValue();
    return true;
}
}
