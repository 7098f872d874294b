#pragma once
#include <cmath>
#include "core/ChunkText.h"
#include "processor/HostParameterTable.h"
#include "processor/ParameterTable.h"

/** What a value entering the processor becomes, by the front door it comes
    through. A value that is not finite (NaN, an infinity) is never taken:
    whatever it was meant to change stays as it was. A finite value is kept
    as given by the VST 2.4 door (its chunks and hosts have always carried
    values beyond 0 ... 1 back unchanged) and held to the parameter's
    declared range by the doors that declare ranges to the host (VST3, CLAP,
    LV2). */
namespace ValuePolicy
{
    enum class Range : unsigned char
    {
        asGiven,    ///< finite values kept as they come (VST 2.4)
        declared    ///< finite values held to the row's minimum ... maximum (VST3, CLAP, LV2)
    };

    /** A finite value held to the declared range of a valid parameter index. */
    inline float clampToDeclared (int index, float value) noexcept
    {
        const auto& row = ParameterTable::rows[index];
        return value < row.minimum ? row.minimum : (value > row.maximum ? row.maximum : value);
    }

    /** One value for one parameter as a door with this policy takes it:
        false (and taken left alone) for an index that is no parameter or a
        value that is not finite; otherwise true with the value to store.
        Takes a double so that the doors with double values clamp before
        narrowing (1e300 is held to 1 in a declared range, and, as given,
        is refused because as a float it would be infinite). */
    inline bool sanitise (int index, double value, Range range, float& taken) noexcept
    {
        if (! ParameterTable::isValidIndex (index) || ! std::isfinite (value))
            return false;

        if (range == Range::declared)
        {
            const auto& row = ParameterTable::rows[index];
            const double held = value < row.minimum ? (double) row.minimum
                              : (value > row.maximum ? (double) row.maximum : value);
            taken = (float) held;
            return true;
        }

        const float narrowed = ChunkText::toFloat (value);   // finite doubles beyond float become infinite

        if (! std::isfinite (narrowed))
            return false;

        taken = narrowed;
        return true;
    }

    /** A value for one of the parameters the VST3, CLAP and LV2 doors show
        (HostParameterTable), as those doors keep it: false (taken left
        alone) for an index that is none of them or a value that is not
        finite; otherwise held to the declared range, a choice's value to its
        nearest entry. */
    inline bool sanitiseShown (int index, double value, float& taken) noexcept
    {
        if (! HostParameterTable::isValidIndex (index) || ! std::isfinite (value))
            return false;

        if (index < ParameterTable::numParameters)
            return sanitise (index, value, Range::declared, taken);

        const auto& row = HostParameterTable::row (index);
        const double held = value < row.minimum ? (double) row.minimum
                          : (value > row.maximum ? (double) row.maximum : value);
        taken = row.kind == ParameterTable::Kind::choice ? (float) std::floor (held - row.minimum + 0.5) + row.minimum
                                                         : (float) held;
        return true;
    }
}
