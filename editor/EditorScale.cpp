/*
 * Works out which scale step the editor opens at, and keeps the user's step in a small per-user
 * settings file. The host's step wins, then the file, then the desktop's hint, then 100. A step
 * turns into pixels by scaling the face size. A bad or unwritable file is reported on stderr at
 * most once per process, through one flag that reading and writing share.
 */
#include "editor/EditorScale.h"
#include "core/DesktopScaleHint.h"
#include "core/PluginIdentity.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace
{
    const char* const scaleKey = "editor-scale";

    // One flag for all reports, so after the first message every later one, read or write, stays
    // silent.
    std::atomic<bool> reportedBadFile { false };

    void reportOnce (const juce::String& text)
    {
        // exchange sets the flag and reads it in one step, so threads racing here print only once.
        if (! reportedBadFile.exchange (true))
            std::cerr << PluginIdentity::name << ": " << text << std::endl;
    }

    juce::File configFolder()
    {
       #if defined (_WIN32)
        // An unset or empty APPDATA falls back to JUCE's per-user application data folder.
        if (const char* appData = std::getenv ("APPDATA"); appData != nullptr && *appData != 0)
            return juce::File (juce::String::fromUTF8 (appData));

        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
       #else
        // A relative XDG_CONFIG_HOME is invalid and ignored.
        if (const char* xdg = std::getenv ("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
            return juce::File (juce::String::fromUTF8 (xdg));

        if (const char* home = std::getenv ("HOME"); home != nullptr && home[0] == '/')
            return juce::File (juce::String::fromUTF8 (home)).getChildFile (".config");

        // An empty File means there is no usable folder; settingsFile then returns empty, and both
        // reading and writing give up.
        return {};
       #endif
    }
}

namespace EditorScale
{
Size windowSize (int percent) noexcept
{
    // For example, a width of 402 at 125 gives lround(502.5) = 503, since halves round away from
    // zero.
    return { (int) std::lround (PluginIdentity::editorWidth * percent / 100.0),
             (int) std::lround (PluginIdentity::editorHeight * percent / 100.0) };
}

bool isStep (int percent) noexcept
{
    for (int s : steps)
        if (s == percent)
            return true;

    return false;
}

int nearestStep (double factor) noexcept
{
    // Zero, negative, NaN and infinite factors give 0, which openingStep takes as no hint.
    if (! std::isfinite (factor) || factor <= 0.0)
        return 0;

    int best = steps[0];

    // Strict < keeps the smaller step on a tie: 1.125 is 12.5 from both 100 and 125 and gives 100,
    // while 3.0 gives 200.
    for (int s : steps)
        if (std::abs (factor * 100.0 - s) < std::abs (factor * 100.0 - best))
            best = s;

    return best;
}

juce::File settingsFile()
{
    const auto folder = configFolder();

    if (folder == juce::File())
        return {};

    return folder.getChildFile (PluginIdentity::vendor).getChildFile (juce::String (PluginIdentity::name).removeCharacters (" ") + ".settings");
}

int userChoice()
{
    const auto file = settingsFile();

    if (file == juce::File() || ! file.existsAsFile())
        return 0;

    // Settings are a few short lines; anything large is not ours.
    if (file.getSize() > 64 * 1024)
    {
        reportOnce ("ignoring the settings file " + file.getFullPathName() + ": it is too large to be settings");
        return 0;
    }

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());

    for (const auto& line : lines)
    {
        const auto trimmed = line.trim();

        // The first trimmed line that starts with the key decides, and later ones are never read.
        if (! trimmed.startsWith (scaleKey))
            continue;

        const auto value = trimmed.fromFirstOccurrenceOf ("=", false, false).trim();
        // Digits only, so "+125", "125%" or an empty value become -1, which is no step.
        const int percent = value.containsOnly ("0123456789") && value.isNotEmpty() ? value.getIntValue() : -1;

        // A bad value ends the search with 0 rather than looking at further lines.
        if (! isStep (percent))
        {
            reportOnce ("ignoring \"" + trimmed + "\" in " + file.getFullPathName()
                        + ": the editor scale is one of 100, 125, 150, 175, 200");
            return 0;
        }

        return percent;
    }

    return 0;
}

bool rememberUserChoice (int percent)
{
    if (! isStep (percent))
        return false;

    const auto file = settingsFile();

    if (file == juce::File())
        return false;

    juce::StringArray lines;

    // A file larger than 64 KB is not read, so the rewrite leaves only the scale line.
    if (file.existsAsFile() && file.getSize() <= 64 * 1024)
        lines.addLines (file.loadFileAsString());

    // Blank lines are dropped so that repeated rewrites do not pile them up.
    lines.removeEmptyStrings();

    const juce::String line = juce::String (scaleKey) + "=" + juce::String (percent);
    bool replaced = false;

    // Every matching line is overwritten, so duplicate entries all carry the new step.
    for (auto& l : lines)
        if (l.trim().startsWith (scaleKey))
        {
            l = line;
            replaced = true;
        }

    if (! replaced)
        lines.add (line);

    // Written whole beside the old file and moved over it, so a reader never
    // sees half a file.
    if (! file.getParentDirectory().createDirectory().wasOk()
        || ! file.replaceWithText (lines.joinIntoString ("\n") + "\n", false, false, "\n"))
    {
        reportOnce ("cannot write the settings file " + file.getFullPathName());
        return false;
    }

    return true;
}

int desktopDefault()
{
    return nearestStep (desktopScaleHint());
}

int openingStep (int hostPercent)
{
    // A host value that is not a step, such as 0 or 110, passes authority to the file.
    if (isStep (hostPercent))
        return hostPercent;

    if (const int user = userChoice())
        return user;

    if (const int desktop = desktopDefault())
        return desktop;

    return 100;
}
}
