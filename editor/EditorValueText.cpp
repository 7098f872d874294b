/*
 * Turns parameter values into the editor's display texts by scaling them and rounding through
 * ValueText::fixed, and formats the host's tempo and time signature. The synced delay's arrow
 * length is quantised on its own.
 */
#include "editor/EditorValueText.h"
#include "dsp/EngineMath.h"
#include "processor/ValueText.h"
#include <cmath>

namespace EditorValueText
{
juce::String percentText (double value, bool spaced)
{
    return ValueText::fixed (value * 100.0, 1) + (spaced ? " %" : "%");
}

juce::String outputText (double value)
{
    // A value of 0.5 reads 0.0db and 0.75 reads 6.0db.
    return ValueText::fixed (value * 24.0 - 12.0, 1) + "db";
}

juce::String freeDelayText (double value)
{
    return ValueText::fixed (value * 1000.0, 1) + "ms";
}

juce::String noteText (double value, bool triplet, bool dotted)
{
    juce::String text ("1/");
    text << syncDivisor ((float) value);

    if (triplet)
        text << "T";
    if (dotted)
        text << ".";

    return text;
}

juce::String tempoText (const HostPosition& position)
{
    return ValueText::fixed (position.tempoBpm, 2) + " BPM";
}

juce::String timeSignatureText (const HostPosition& position)
{
    return "Sig: " + juce::String (position.timeSigNumerator) + "/" + juce::String (position.timeSigDenominator);
}

// For example, 0.5 gives trunc (3.5) = 3, so the arrow is 3/7, about 0.43.
float syncedArrowFraction (double value)
{
    // Its own sevenths, not the note steps (those change at sixths).
    return (float) (std::trunc (value * 7.0) * (1.0 / 7.0));
}
}
