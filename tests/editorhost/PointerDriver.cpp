/*
 * Drives real pointer and keyboard input on a test's X server by running xdotool as a child
 * process with that server's DISPLAY setting and the scratch folder given at construction. Each
 * gesture method builds one xdotool command line and passes it to run, which throws when xdotool
 * ends with a non-zero status. findWindow calls ChildProcess::run itself, so a search that finds
 * nothing returns 0 instead of throwing. isInstalled is static and needs no server, so a test can
 * check it before making one.
 */
#include "tests/editorhost/PointerDriver.h"
#include "tests/editorhost/ChildProcess.h"
#include "tests/editorhost/XvfbServer.h"

#include <unistd.h>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace edhost
{

PointerDriver::PointerDriver (const XvfbServer& server, const std::string& scratchFolder)
    : environment (server.environment()), folder (scratchFolder)
{
}

bool PointerDriver::isInstalled()
{
    // With PATH unset the search falls back to "/usr/bin:/bin"; each colon-separated entry is
    // tried in order, and empty entries are skipped.
    std::istringstream path (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "/usr/bin:/bin");
    for (std::string dir; std::getline (path, dir, ':');)
        if (! dir.empty() && ::access ((dir + "/xdotool").c_str(), X_OK) == 0)
            return true;
    return false;
}

std::string PointerDriver::run (const std::vector<std::string>& arguments) const
{
    int status = 0;
    const std::string out = ChildProcess::run ("xdotool", arguments, { environment }, folder, 30.0, &status);
    // A non-zero status throws, so a gesture never fails unnoticed; the message repeats the whole
    // command, e.g. "xdotool mousemove --window 42 10 20 click 1 failed with status 1".
    if (status != 0)
    {
        std::string line;
        for (const auto& a : arguments)
            line += " " + a;
        throw std::runtime_error ("xdotool" + line + " failed with status " + std::to_string (status));
    }
    return out;
}

unsigned long PointerDriver::findWindow (int pid, const std::string& titlePattern) const
{
    // The status is filled in but not checked, so a search with no match gives empty output and an
    // id of 0 rather than an exception.
    int status = 0;
    const std::string out = ChildProcess::run ("xdotool", { "search", "--all", "--pid", std::to_string (pid), "--name", titlePattern },
                                               { environment }, folder, 30.0, &status);
    std::istringstream ids (out);
    // Only the first id is read; when several windows match, the rest are ignored.
    unsigned long id = 0;
    ids >> id;
    return id;
}

void PointerDriver::click (unsigned long window, Point at) const
{
    const std::string w = std::to_string (window);
    // Moving and clicking in one xdotool command puts the press at the point just reached; button
    // 1 is the left button.
    run ({ "mousemove", "--window", w, std::to_string (at.x), std::to_string (at.y), "click", "1" });
}

void PointerDriver::rightClick (unsigned long window, Point at) const
{
    // Button 3 is the right button.
    run ({ "mousemove", "--window", std::to_string (window), std::to_string (at.x), std::to_string (at.y), "click", "3" });
}

void PointerDriver::keys (const std::vector<std::string>& names) const
{
    // Keys go out 80 ms apart.
    std::vector<std::string> arguments { "key", "--delay", "80" };
    arguments.insert (arguments.end(), names.begin(), names.end());
    run (arguments);
}

void PointerDriver::moveTo (unsigned long window, Point at) const
{
    run ({ "mousemove", "--window", std::to_string (window), std::to_string (at.x), std::to_string (at.y) });
}

void PointerDriver::drag (unsigned long window, const std::vector<Point>& path, double pause) const
{
    // An empty path sends nothing at all, so no button is ever left pressed.
    if (path.empty())
        return;
    const std::string w = std::to_string (window);
    const std::string wait = std::to_string (pause);
    // Worked example: path {(2,15),(16,0)} with pause 0.25 gives "mousemove --window W 2 15 sleep
    // 0.250000 mousedown 1 sleep 0.250000 mousemove --window W 16 0 sleep 0.250000 mouseup 1";
    // being one command, the button stays held through every move.
    std::vector<std::string> steps { "mousemove", "--window", w, std::to_string (path[0].x), std::to_string (path[0].y),
                                     "sleep", wait, "mousedown", "1", "sleep", wait };
    for (size_t i = 1; i < path.size(); ++i)
        for (const std::string& s : { std::string ("mousemove"), std::string ("--window"), w, std::to_string (path[i].x),
                                      std::to_string (path[i].y), std::string ("sleep"), wait })
            steps.push_back (s);
    steps.push_back ("mouseup");
    steps.push_back ("1");
    run (steps);
}

void PointerDriver::resize (unsigned long window, int width, int height) const
{
    run ({ "windowsize", std::to_string (window), std::to_string (width), std::to_string (height) });
}

} // namespace edhost
