#pragma once
#include <array>
#include <optional>
#include "processor/ParameterTable.h"

/** The editor's switches as plain values: which parameter each one serves,
    and what a click on one (or a new value from the host) does to the
    others, to the parameters and to the mode displays.

    No controls here: the editor hands in what its switches show and applies
    what comes back, so the groups (input select, filter type per line, mode,
    note value) are written down once. */
namespace SwitchRules
{
    /** The face's switches in creation (and stacking) order: the shared ones,
        then the left line's filter switches, then the right line's. */
    enum Switch : int
    {
        power, leftInput, rightInput, stereoInput, stereoMode, linkMode, pingPongMode,
        sync, triplet, dotted,
        filterOn, lowPass, highPass,
        filterOnB, lowPassB, highPassB,
        numSwitches
    };

    /** The parameter each switch serves. */
    inline constexpr std::array<int, numSwitches> parameters = {
        ParameterTable::fOnButton, ParameterTable::fLeftSelButton, ParameterTable::fRightSelButton,
        ParameterTable::fStereoSelButton, ParameterTable::fStereoModeButton, ParameterTable::fLinkModeButton,
        ParameterTable::fPingPongModeButton, ParameterTable::fDelaySyncButton, ParameterTable::fDelayTripletButton,
        ParameterTable::fDelayDotButton,
        ParameterTable::fFilterOnButton, ParameterTable::fFilterLPButton, ParameterTable::fFilterHPButton,
        ParameterTable::fFilterOnButtonB, ParameterTable::fFilterLPButtonB, ParameterTable::fFilterHPButtonB
    };

    /** The switch serving a parameter, or numSwitches. */
    constexpr Switch switchFor (int parameter) noexcept
    {
        for (int s = 0; s < numSwitches; ++s)
            if (parameters[(size_t) s] == parameter)
                return (Switch) s;

        return numSwitches;
    }

    /** What every switch holds (0.0 off, 1.0 on; a host may leave any other
        number, which shows as off). */
    using Values = std::array<double, numSwitches>;

    struct Event
    {
        enum class Cause { click, host };

        Switch which;
        /** click: the user clicked `which`, which has already flipped its own
            value in the values handed in. host: the editor's refresh found a
            new value of `which`'s parameter. */
        Cause cause;
        /** host only: the new value, and the link parameter's value in the
            same reading of the processor. */
        double value = 0.0;
        double linkParameter = 0.0;
    };

    struct Send
    {
        int parameter;
        double value;

        bool operator== (const Send& o) const noexcept { return parameter == o.parameter && value == o.value; }
    };

    /** What follows from one event. A display left empty stays as it is. */
    struct Outcome
    {
        Values values {};                   // every switch afterwards
        std::array<Send, 4> sends {};       // parameter writes for the host, in this order
        int numSends = 0;
        std::optional<double> modeIndicator;    // 0.0 stereo, 0.5 link, 1.0 ping-pong
        std::optional<bool> linkPanelShown;
        /** Per line (left, right): true shows the low-pass shape and hides
            the high-pass one, false the other way round. */
        std::array<std::optional<bool>, 2> lowPassShapeShown;
        /** Linking: the left line's values go to the right line's parameters, after the sends. */
        bool copyLeftLine = false;
        /** The link state, the delay knobs and the delay texts need showing again. */
        bool updateDisplays = false;
    };

    /** The rules. shown: what the switches hold; linked: whether the right
        line currently follows the left one. */
    Outcome react (const Event& event, const Values& shown, bool linked) noexcept;
}
