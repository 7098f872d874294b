/*
 * Defines four per-parameter arrays, each with one entry per ParameterTable::Index in enum order,
 * so that entry i describes the parameter whose index is i. They hold the identifier, default
 * value, full name and whether the parameter is a switch. Adding, removing or reordering a
 * parameter means editing every array in step.
 */
#include "processor/ParameterTable.h"

namespace ParameterTable
{
// Each identifier spells its enum name, and the table uses it as the key in saved state, so
// renaming one changes where that parameter's value is stored.
const char* const identifiers[numParameters] = {
    "fOnButton", "fLeftSelButton", "fRightSelButton", "fStereoSelButton", "fStereoModeButton",
    "fLinkModeButton", "fPingPongModeButton", "fPreDelayLeft", "fPreDelayRight", "fDelaySyncButton",
    "fDelayTripletButton", "fDelayDotButton", "fDelayLeft", "fDelayRight", "fFeedbackLeft",
    "fFeedbackRight", "fPanLeft", "fPanRight", "fFilterOnButton", "fFilterLPButton", "fFilterHPButton",
    "fFilterBPButton", "fFilterOnButtonB", "fFilterLPButtonB", "fFilterHPButtonB", "fFilterBPButtonB",
    "fFilterFreqLeft", "fFilterResLeft", "fFilterFreqRight", "fFilterResRight", "fMixLeft", "fMixRight",
    "fOutputLeft", "fOutputRight", "fVolDb", "fMix",
};

// Values lie in 0 ... 1, and a switch is on only at exactly 1.0. The 0.5 entries start the mix and
// output knobs at mid-range.
const float defaults[numParameters] = {
    1.0f, 0.0f, 0.0f, 1.0f, 1.0f,       // power on, stereo input, stereo mode
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, // both filter sections on with their low-pass
    0.0f, 1.0f, 1.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f,
    0.5f, 0.5f, 0.0f, 0.5f,
};

// The last two names say in the name itself that those parameters are not used.
const char* const fullNames[numParameters] = {
    "Power", "Input left", "Input right", "Input stereo", "Stereo mode",
    "Link mode", "Ping-pong", "Left pre-delay", "Right pre-delay", "Tempo sync",
    "Triplet", "Dotted", "Left delay time", "Right delay time", "Left feedback",
    "Right feedback", "Left pan", "Right pan", "Left filter on", "Left low-pass", "Left high-pass",
    "Left band-pass", "Right filter on", "Right low-pass", "Right high-pass", "Right band-pass",
    "Left filter frequency", "Left resonance", "Right filter frequency", "Right resonance", "Left mix", "Right mix",
    "Left output", "Right output", "Volume (not used)", "Mix (not used)",
};

// Indices 7, 8, 12 to 17, and 26 onwards are false, so those are knobs taking any value; all
// others are on/off.
const bool isSwitch[numParameters] = {
    true, true, true, true, true,
    true, true, false, false, true,
    true, true, false, false, false,
    false, false, false, true, true, true,
    true, true, true, true, true,
    false, false, false, false, false, false,
    false, false, false, false,
};
}
