#pragma once
#include <cstddef>
#include <utility>

/** The 36 parameters, each declared once as a row: index at the host
    boundary, identifier (also the key in saved state), the short name hosts
    with narrow displays show (the VST 2.4 module shows the identifier), the
    full name (the LV2 plug-in's ports), range, default, kind and the unit
    the value itself is in. Switches are on only at exactly 1.0. Every front
    door and the description generator read these rows. */
namespace ParameterTable
{
    enum Index : int
    {
        fOnButton, fLeftSelButton, fRightSelButton, fStereoSelButton, fStereoModeButton,
        fLinkModeButton, fPingPongModeButton, fPreDelayLeft, fPreDelayRight, fDelaySyncButton,
        fDelayTripletButton, fDelayDotButton, fDelayLeft, fDelayRight, fFeedbackLeft,
        fFeedbackRight, fPanLeft, fPanRight, fFilterOnButton, fFilterLPButton, fFilterHPButton,
        fFilterBPButton, fFilterOnButtonB, fFilterLPButtonB, fFilterHPButtonB, fFilterBPButtonB,
        fFilterFreqLeft, fFilterResLeft, fFilterFreqRight, fFilterResRight, fMixLeft, fMixRight,
        fOutputLeft, fOutputRight, fVolDb, fMix,
        numParameters
    };

    constexpr int numPrograms = 128;

    /** On/off (on at exactly 1, off at 0); one of a few steps; any value of the range. */
    enum class Kind : unsigned char { toggle, choice, continuous };

    /** The unit the stored value itself is in. The values are the module's
        0...1: the pre-delays are seconds, the knobs shown as percentages are
        fractions (coefficients, 1 is 100 %); the delay times (seconds only
        while free), the output level (dB on a curve), the filter frequency
        (Hz on a curve) and the switches have none. */
    enum class Unit : unsigned char { none, seconds, coefficient };

    struct Row
    {
        Index index;
        const char* identifier;
        const char* shortName;
        const char* fullName;
        float minimum, maximum, defaultValue;
        Kind kind;
        Unit unit;
    };

    namespace rowkinds
    {
        constexpr Row toggle (Index i, const char* id, const char* name, float def)
        {
            return { i, id, id, name, 0.0f, 1.0f, def, Kind::toggle, Unit::none };
        }

        constexpr Row knob (Index i, const char* id, const char* name, float def, Unit unit = Unit::none)
        {
            return { i, id, id, name, 0.0f, 1.0f, def, Kind::continuous, unit };
        }
    }

    inline constexpr Row rows[numParameters] = {
        rowkinds::toggle (fOnButton,           "fOnButton",           "Power",           1.0f),
        rowkinds::toggle (fLeftSelButton,      "fLeftSelButton",      "Input left",      0.0f),
        rowkinds::toggle (fRightSelButton,     "fRightSelButton",     "Input right",     0.0f),
        rowkinds::toggle (fStereoSelButton,    "fStereoSelButton",    "Input stereo",    1.0f),
        rowkinds::toggle (fStereoModeButton,   "fStereoModeButton",   "Stereo mode",     1.0f),
        rowkinds::toggle (fLinkModeButton,     "fLinkModeButton",     "Link mode",       0.0f),
        rowkinds::toggle (fPingPongModeButton, "fPingPongModeButton", "Ping-pong",       0.0f),
        rowkinds::knob   (fPreDelayLeft,       "fPreDelayLeft",       "Left pre-delay",  0.0f, Unit::seconds),
        rowkinds::knob   (fPreDelayRight,      "fPreDelayRight",      "Right pre-delay", 0.0f, Unit::seconds),
        rowkinds::toggle (fDelaySyncButton,    "fDelaySyncButton",    "Tempo sync",      0.0f),
        rowkinds::toggle (fDelayTripletButton, "fDelayTripletButton", "Triplet",         0.0f),
        rowkinds::toggle (fDelayDotButton,     "fDelayDotButton",     "Dotted",          0.0f),
        rowkinds::knob   (fDelayLeft,          "fDelayLeft",          "Left delay time", 0.0f),
        rowkinds::knob   (fDelayRight,         "fDelayRight",         "Right delay time", 0.0f),
        rowkinds::knob   (fFeedbackLeft,       "fFeedbackLeft",       "Left feedback",   0.0f, Unit::coefficient),
        rowkinds::knob   (fFeedbackRight,      "fFeedbackRight",      "Right feedback",  0.0f, Unit::coefficient),
        rowkinds::knob   (fPanLeft,            "fPanLeft",            "Left pan",        0.0f, Unit::coefficient),
        rowkinds::knob   (fPanRight,           "fPanRight",           "Right pan",       0.0f, Unit::coefficient),
        rowkinds::toggle (fFilterOnButton,     "fFilterOnButton",     "Left filter on",  1.0f),
        rowkinds::toggle (fFilterLPButton,     "fFilterLPButton",     "Left low-pass",   1.0f),
        rowkinds::toggle (fFilterHPButton,     "fFilterHPButton",     "Left high-pass",  0.0f),
        rowkinds::toggle (fFilterBPButton,     "fFilterBPButton",     "Left band-pass",  0.0f),
        rowkinds::toggle (fFilterOnButtonB,    "fFilterOnButtonB",    "Right filter on", 1.0f),
        rowkinds::toggle (fFilterLPButtonB,    "fFilterLPButtonB",    "Right low-pass",  1.0f),
        rowkinds::toggle (fFilterHPButtonB,    "fFilterHPButtonB",    "Right high-pass", 0.0f),
        rowkinds::toggle (fFilterBPButtonB,    "fFilterBPButtonB",    "Right band-pass", 0.0f),
        rowkinds::knob   (fFilterFreqLeft,     "fFilterFreqLeft",     "Left filter frequency",  0.0f, Unit::coefficient),
        rowkinds::knob   (fFilterResLeft,      "fFilterResLeft",      "Left resonance",         0.0f, Unit::coefficient),
        rowkinds::knob   (fFilterFreqRight,    "fFilterFreqRight",    "Right filter frequency", 0.0f, Unit::coefficient),
        rowkinds::knob   (fFilterResRight,     "fFilterResRight",     "Right resonance",        0.0f, Unit::coefficient),
        rowkinds::knob   (fMixLeft,            "fMixLeft",            "Left mix",        0.5f, Unit::coefficient),
        rowkinds::knob   (fMixRight,           "fMixRight",           "Right mix",       0.5f, Unit::coefficient),
        rowkinds::knob   (fOutputLeft,         "fOutputLeft",         "Left output",     0.5f),
        rowkinds::knob   (fOutputRight,        "fOutputRight",        "Right output",    0.5f),
        rowkinds::knob   (fVolDb,              "fVolDb",              "Volume (not used)", 0.0f),
        rowkinds::knob   (fMix,                "fMix",                "Mix (not used)",  0.5f),
    };

    constexpr bool rowsInIndexOrder()
    {
        for (int i = 0; i < numParameters; ++i)
            if (rows[i].index != i)
                return false;
        return true;
    }

    static_assert (rowsInIndexOrder(), "one row per parameter, in index order");

    template <typename Sequence> struct Columns;

    template <size_t... i>
    struct Columns<std::index_sequence<i...>>
    {
        static constexpr const char* identifiers[] = { rows[i].identifier... };
        static constexpr const char* shortNames[] = { rows[i].shortName... };
        static constexpr const char* fullNames[] = { rows[i].fullName... };
        static constexpr float defaults[] = { rows[i].defaultValue... };
        static constexpr bool isSwitch[] = { (rows[i].kind == Kind::toggle)... };
    };

    using AllColumns = Columns<std::make_index_sequence<numParameters>>;

    // Columns of the rows, for code that reads one property of every parameter.
    inline constexpr const auto& identifiers = AllColumns::identifiers;
    inline constexpr const auto& shortNames = AllColumns::shortNames;
    inline constexpr const auto& fullNames = AllColumns::fullNames;
    inline constexpr const auto& defaults = AllColumns::defaults;
    inline constexpr const auto& isSwitch = AllColumns::isSwitch;

    constexpr bool isValidIndex (int index) noexcept { return index >= 0 && index < numParameters; }

    /** Labels of at most seven characters, all different, for the narrowest
        displays hosts have (the identifiers cut to that length repeat). */
    inline constexpr const char* compactLabels[numParameters] = {
        "Power", "In L", "In R", "In LR", "Stereo", "Link", "PngPong", "PreDlyL", "PreDlyR", "Sync",
        "Triplet", "Dotted", "DelayL", "DelayR", "FdbackL", "FdbackR", "PanL", "PanR", "FilterL", "LP L",
        "HP L", "BP L", "FilterR", "LP R", "HP R", "BP R", "FreqL", "ResL", "FreqR", "ResR",
        "MixL", "MixR", "OutL", "OutR", "VolDb", "Mix",
    };

    /** The parameters in groups of neighbouring indices, as the editor lays
        them out: the switches of the whole plug-in, the delay lines, the
        filters, the mix and output. */
    struct Group
    {
        const char* name;
        int first, count;
    };

    inline constexpr Group groups[] = {
        { "Main", fOnButton, fPreDelayLeft - fOnButton },
        { "Delay", fPreDelayLeft, fFilterOnButton - fPreDelayLeft },
        { "Filter", fFilterOnButton, fMixLeft - fFilterOnButton },
        { "Output", fMixLeft, numParameters - fMixLeft },
    };

    constexpr int numGroups = (int) (sizeof (groups) / sizeof (groups[0]));

    /** The group (0 ... numGroups - 1) a valid index belongs to. */
    constexpr int groupOf (int index) noexcept
    {
        int g = 0;
        while (g + 1 < numGroups && index >= groups[g + 1].first)
            ++g;
        return g;
    }

    constexpr bool groupsCoverEveryParameterOnce()
    {
        int next = 0;
        for (const auto& g : groups)
        {
            if (g.first != next || g.count <= 0)
                return false;
            next += g.count;
        }
        return next == numParameters;
    }

    constexpr bool compactLabelsFit()
    {
        for (const char* label : compactLabels)
        {
            int n = 0;
            while (label[n] != 0)
                ++n;
            if (n == 0 || n > 7)
                return false;
        }
        return true;
    }

    static_assert (groupsCoverEveryParameterOnce(), "every parameter in one group, in index order");
    static_assert (compactLabelsFit(), "compact labels of one to seven characters");
}
