#pragma once
#include <juce_core/juce_core.h>

/** The editor's display scale: the steps it shows at, the window size of
    each, where the scale comes from, and the user's remembered choice.

    Scales are whole percentages, one of the steps. The order of authority
    is: the host's scale, else the user's choice (kept per user in a small
    settings file, never in the plug-in's state), else the desktop's hint
    (Xft.dpi, GDK_SCALE), else 100 %. */
namespace EditorScale
{
    constexpr int steps[] = { 100, 125, 150, 175, 200 };
    constexpr int numSteps = 5;

    struct Size
    {
        int width, height;
    };

    /** The window's size at a step: the face's size times the scale, rounded. */
    Size windowSize (int percent) noexcept;

    /** The step nearest to a factor (1.0 = 100 %); 0 for a factor that is
        not a positive finite number. Factors beyond the steps take the end
        steps. */
    int nearestStep (double factor) noexcept;

    bool isStep (int percent) noexcept;

    /** The settings file: $XDG_CONFIG_HOME (or ~/.config)/Quarvel/QV-DelayTX.settings,
        on Windows under %APPDATA%. */
    juce::File settingsFile();

    /** The user's remembered step, 0 when none. A file that cannot be read
        as settings is reported once per process on stderr and ignored. */
    int userChoice();

    /** Remembers the user's step, keeping the file's other lines. False
        (with one message) when the file cannot be written. */
    bool rememberUserChoice (int percent);

    /** The desktop's hint rounded to a step, 0 when it gives none. */
    int desktopDefault();

    /** The step an editor opens at: hostPercent if the host gave one (not
        0), else the user's choice, else the desktop's default, else 100. */
    int openingStep (int hostPercent);
}
