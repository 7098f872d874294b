#pragma once
#include "core/TimeModeText.h"
#include "processor/ParameterTable.h"

/** The parameters the VST3, CLAP and LV2 doors show their hosts: the 36 rows
    of the parameter table at their own indices, then the time mode as one
    choice (jump, fade, glide) appended after them, so every index, ID and
    port of the 36 stays where it is. The VST 2.4 door shows the 36 alone and
    reaches the time mode through the editor's menu and the chunk. Free of
    JUCE, so the LV2 UI binary and the description generator read it too. */
namespace HostParameterTable
{
    /** The time mode's index: the first after the table's. */
    constexpr int timeMode = ParameterTable::numParameters;
    constexpr int count = ParameterTable::numParameters + 1;

    inline constexpr ParameterTable::Row timeModeRow {
        static_cast<ParameterTable::Index> (timeMode), TimeModeText::attribute, TimeModeText::attribute, "Time mode",
        0.0f, (float) (TimeModeText::count - 1), (float) TimeModeText::jump,
        ParameterTable::Kind::choice, ParameterTable::Unit::none
    };

    constexpr bool isValidIndex (int index) noexcept { return index >= 0 && index < count; }

    /** The row of a valid index. */
    constexpr const ParameterTable::Row& row (int index) noexcept
    {
        return index == timeMode ? timeModeRow : ParameterTable::rows[index];
    }

    /** Steps between minimum and maximum: a switch has one, a choice one
        fewer than its entries, a knob none (any value). */
    constexpr int stepCount (int index) noexcept
    {
        const auto& r = row (index);
        return r.kind == ParameterTable::Kind::toggle ? 1
             : r.kind == ParameterTable::Kind::choice ? (int) (r.maximum - r.minimum) : 0;
    }

    /** The name of a choice's entry (step 0 at the minimum); null for
        anything else. */
    constexpr const char* choiceText (int index, int step) noexcept
    {
        return index == timeMode && step >= 0 && step < TimeModeText::count ? TimeModeText::display[step] : nullptr;
    }

    /** A value in the declared range as a fraction of it (VST3's normalised
        values) and back. */
    constexpr double toNormalized (int index, double plain) noexcept
    {
        const auto& r = row (index);
        return r.maximum > r.minimum ? (plain - r.minimum) / (double) (r.maximum - r.minimum) : 0.0;
    }

    constexpr double toPlain (int index, double normalized) noexcept
    {
        const auto& r = row (index);
        return r.minimum + normalized * (double) (r.maximum - r.minimum);
    }

    static_assert (row (timeMode).index == timeMode && stepCount (timeMode) == TimeModeText::count - 1,
                   "the time mode's row comes after the table's and has a step between each two modes");
}
