#pragma once
#include <algorithm>
#include <cmath>
#include "processor/DemoJuceFilter.h"

/** The 128 programs as one choice a host shows (VST3's program change
    parameter): a program as a fraction of the list (0 the first, 1 the
    last), and a program named by the host's text. */
namespace ProgramChoice
{
    constexpr int lastProgram = ParameterTable::numPrograms - 1;

    /** The nearest program; a fraction that is not above 0 (NaN too) is the first. */
    inline int programAt (double fraction) noexcept
    {
        if (! (fraction > 0.0))
            return 0;

        return (int) std::min<double> (lastProgram, std::floor (fraction * lastProgram + 0.5));
    }

    inline double fractionOf (int program) noexcept { return (double) program / (double) lastProgram; }

    /** The program a text names: the first with that name, or else its
        number (held to the list); false for anything else. */
    inline bool programNamed (DemoJuceFilter& processor, const juce::String& text, int& program)
    {
        for (int p = 0; p <= lastProgram; ++p)
        {
            if (processor.getProgramName (p) == text)
            {
                program = p;
                return true;
            }
        }

        if (text.isEmpty() || ! text.containsOnly ("0123456789"))
            return false;

        program = std::clamp (text.getIntValue(), 0, lastProgram);
        return true;
    }
}
