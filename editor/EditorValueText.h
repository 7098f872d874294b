#pragma once
#include <juce_core/juce_core.h>
#include "core/HostPosition.h"

/** The texts and arrow lengths the editor shows for values, beside the
    processor's ValueText (whose fixed-decimal rounding they all use). */
namespace EditorValueText
{
    /** v x 100 with one decimal, then "%" or, with spaced, " %". */
    juce::String percentText (double value, bool spaced);
    /** v x 24 - 12 with one decimal, then "db". */
    juce::String outputText (double value);
    /** v x 1000 with one decimal, then "ms" (the delay knob reads seconds). */
    juce::String freeDelayText (double value);
    /** "1/n" for the synced delay, then "T" and "." as the flags say. */
    juce::String noteText (double value, bool triplet, bool dotted);
    /** Tempo with two decimals, then " BPM". */
    juce::String tempoText (const HostPosition&);
    /** "Sig: " numerator "/" denominator. */
    juce::String timeSignatureText (const HostPosition&);
    /** The synced arrow's length: trunc (v x 7) / 7, so it moves in sevenths. */
    float syncedArrowFraction (double value);
}
