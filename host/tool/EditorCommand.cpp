/*
 * Runs `qvhost editor`: shows the editors of one or more effects from a single VST module in this
 * host's own X windows. parseOptions checks every option into EditorOptions. runEditor then
 * requires an X display and loads the module once. It makes each instance, opens it, and sets its
 * program and parameters, before handing them all to one EditorHost session. Interrupt signals are
 * routed to EditorHost::requestStop only while the session runs. The instances are closed once the
 * host is gone; the screenshot path and any open/close cycle report are printed last. The
 * editorCommand object ties the name, summary, help text and runEditor together.
 */
#include "host/tool/CommandLine.h"
#include "host/tool/Commands.h"
#include "host/tool/ParameterSettings.h"
#include "host/EditorHost.h"
#include "host/EventLog.h"
#include "host/HostError.h"
#include "host/PluginInstance.h"
#include "host/VstModule.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace qvhost
{

namespace
{
    // Everything the command line asked for: what to load and set, how many effects, and the
    // session settings handed to EditorHost.
    struct EditorOptions
    {
        std::string modulePath;
        std::vector<ParameterSetting> parameters;
        std::optional<int32_t> program;
        std::string eventsPath;
        int instances = 1;
        EditorSessionOptions session;
    };

    // Rejects each bad value with a UsageError that quotes it, before anything is loaded.
    EditorOptions parseOptions (const CommandLine& line)
    {
        line.expectPositionals ({ "MODULE" });
        EditorOptions o;
        o.modulePath = line.positionals()[0];
        o.parameters = parseParameterSettings (line);
        if (auto program = line.value ("program"))
            o.program = (int32_t) parseWhole (*program, "--program");

        if (auto letter = line.value ("pattern"))
        {
            // Letters other than those patternForLetter knows give no pattern and are refused.
            const auto pattern = EditorHost::patternForLetter (*letter);
            if (! pattern)
                throw UsageError ("bad --pattern '" + *letter + "': use a, b, c or d");
            o.session.pattern = *pattern;
        }

        if (auto path = line.value ("screenshot"))
        {
            // An empty name is refused because an empty screenshotPath means "no screenshot"
            // further on.
            if (path->empty())
                throw UsageError ("--screenshot needs a file name");
            o.session.screenshotPath = *path;
        }
        if (auto hold = line.value ("hold"))
        {
            // 0 to 86400 seconds, one day at most.
            o.session.holdSeconds = parseNumber (*hold, "--hold");
            if (o.session.holdSeconds < 0.0 || o.session.holdSeconds > 86400.0)
                throw UsageError ("bad --hold '" + *hold + "': use 0 to 86400 seconds");
        }
        if (auto n = line.value ("open-close"))
        {
            // 1 to 1000000 cycles; without the option openCloseCycles keeps its default.
            const auto count = parseWhole (*n, "--open-close");
            if (count < 1 || count > 1000000)
                throw UsageError ("bad --open-close '" + *n + "': use 1 to 1000000 cycles");
            o.session.openCloseCycles = (int) count;
        }
        if (auto n = line.value ("instances"))
        {
            // 1 to 16 effects, each in its own window.
            const auto count = parseWhole (*n, "--instances");
            if (count < 1 || count > 16)
                throw UsageError ("bad --instances '" + *n + "': use 1 to 16");
            o.instances = (int) count;
        }
        // An empty path means no event file is opened.
        if (auto path = line.value ("events"))
            o.eventsPath = *path;
        if (auto scale = line.value ("scale"))
        {
            // A percentage (200, 150%) or a factor (2, 1.5).
            std::string text = *scale;
            const bool percent = ! text.empty() && text.back() == '%';
            if (percent)
                text.pop_back();
            // Examples: "150%" loses its sign and becomes 150, then 1.5. "200" is above 8 and so
            // is read as percent, giving 2. "2" stays 2. "9" becomes 0.09 and is refused.
            double factor = parseNumber (text, "--scale");
            if (percent || factor > 8.0)
                factor /= 100.0;
            // Accepts 0.5 to 4 inclusive; written as a negation so a NaN value is refused too.
            if (! (factor >= 0.5 && factor <= 4.0))
                throw UsageError ("bad --scale '" + *scale + "': use a factor (1 to 2) or a percentage (100 to 200)");
            o.session.scale = (float) factor;
        }

        // These three options take no value and are only tested for presence.
        o.session.destroyParentFirst = line.has ("destroy-parent-first");
        o.session.declineSizeWindow = line.has ("decline-size-window");
        o.session.bareWindows = line.has ("bare-window");

        // Nothing that ends the session by itself: stay open for the person at the screen.
        o.session.untilClosed = o.session.screenshotPath.empty() && ! line.has ("hold") && o.session.openCloseCycles == 0;
        return o;
    }

    // C linkage so it can be passed to std::signal. It only asks the running session to stop; the
    // session itself closes the editors.
    extern "C" void stopOnSignal (int)
    {
        EditorHost::requestStop();
    }

    /** Closes the editors cleanly on an interrupt instead of dying with them open. */
    struct StopSignals
    {
        // Installs the handler for interrupt, terminate and hang-up. The destructor puts back the
        // default action, so a signal after the session ends the process as usual.
        StopSignals()
        {
            for (int s : { SIGINT, SIGTERM, SIGHUP })
                std::signal (s, stopOnSignal);
        }
        ~StopSignals()
        {
            for (int s : { SIGINT, SIGTERM, SIGHUP })
                std::signal (s, SIG_DFL);
        }
    };

    // The X figures are printed only when xResources is known (not negative); resident memory and
    // windows on screen are always printed.
    void printResources (const char* when, const ResourceUse& use)
    {
        std::printf ("  %-7s resident %ld KiB", when, use.residentKb);
        if (use.xResources >= 0)
            std::printf (", %ld X resources on %d connection%s (pixmaps %ld KiB)", use.xResources, use.xConnections,
                         use.xConnections == 1 ? "" : "s", use.xPixmapKb);
        std::printf (", %ld windows on the screen\n", use.windowsOnScreen);
    }
}

// Returns exitOk; failures leave as HostError or UsageError exceptions.
static int runEditor (const std::vector<std::string>& arguments)
{
    // The options given with just a name (decline-size-window, destroy-parent-first, bare-window)
    // are flags read with line.has; the others carry a value.
    CommandLine line (arguments, { { "pattern", true }, { "param", true, true }, { "program", true },
                                   { "screenshot", true }, { "hold", true }, { "events", true },
                                   { "decline-size-window" }, { "destroy-parent-first" }, { "open-close", true },
                                   { "instances", true }, { "bare-window" }, { "scale", true } });
    // Checked before parsing, so --help works without a MODULE.
    if (line.wantsHelp())
    {
        std::cout << editorCommand.help;
        return exitOk;
    }
    EditorOptions o = parseOptions (line);

    // Checked before the module is loaded, so a missing display fails quickly with advice. Unset
    // and empty DISPLAY both count as missing.
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        throw HostError ("no X display (DISPLAY is not set): run under 'xvfb-run -a' or on a desktop");

    // The log outlives the instances: a module may report while its effect closes.
    EventLog events = o.eventsPath.empty() ? EventLog() : EventLog (o.eventsPath);

    // One module is shared by every instance. The shared pointer here keeps it loaded until
    // runEditor returns, after all instances are destroyed.
    auto module = VstModule::load (o.modulePath);
    std::vector<std::unique_ptr<PluginInstance>> instances;
    std::vector<PluginInstance*> pointers;
    for (int i = 0; i < o.instances; ++i)
    {
        // The unique_ptrs own the instances and keep their addresses fixed while the vector grows,
        // so the raw pointers handed to EditorHost stay valid.
        instances.push_back (std::make_unique<PluginInstance> (module));
        PluginInstance& instance = *instances.back();
        instance.open();
        // The program is selected before the parameters, so explicit --param values override what
        // the program sets.
        if (o.program)
            instance.setProgram (*o.program);
        applyParameterSettings (instance, o.parameters);
        pointers.push_back (&instance);
    }

    // The inner scope destroys the host and restores the signal defaults before any effect is
    // closed; the report is copied out first.
    std::optional<CycleReport> report;
    {
        StopSignals signals;
        EditorHost host (pointers, o.session, events);
        host.run();
        report = host.cycleReport();
    }

    // Each effect is closed explicitly, then destroyed by clear, all before the module's last
    // reference goes.
    for (auto& instance : instances)
        instance->close();
    instances.clear();

    // Printed only after everything is closed, so the messages follow any output from the session.
    if (! o.session.screenshotPath.empty())
        std::printf ("wrote %s\n", o.session.screenshotPath.c_str());
    if (report)
    {
        std::printf ("%d open/close cycles in %.1f s\n", report->cycles, report->seconds);
        printResources ("before:", report->before);
        printResources ("after:", report->after);
    }
    return exitOk;
}

// The registered command: its name, a one-line summary for the command list, the full text printed
// for --help, and the function that runs it.
const Command editorCommand {
    "editor",
    "editor MODULE [options]              show the module's editor in a window of this host",
    "usage: qvhost editor MODULE [options]\n"
    "\n"
    "Opens the editor of one effect of MODULE in a top-level X window of qvhost's own, sized\n"
    "from effEditGetRect, with the window as effEditOpen's parent. It waits until the editor\n"
    "has painted (the window's pixels are drawn and hold still), then, in this order: saves\n"
    "the screenshot, holds, runs the open/close cycles; then it closes the editor\n"
    "(effEditClose), the effect (effClose) and unloads the module. Without --screenshot,\n"
    "--hold or --open-close it stays open until its window is closed (or Ctrl-C).\n"
    "It needs an X display and starts none: on a machine without one, run it under\n"
    "'xvfb-run -a -s \"-screen 0 1280x1024x24\"' (screenshots need a true-colour screen).\n"
    "\n"
    "options:\n"
    "  --pattern a|b|c|d     how the host drives the editor (default a):\n"
    "                        a  everything on the main thread, effEditIdle every 5 ms\n"
    "                           (like Carla)\n"
    "                        b  effEditOpen, effEditIdle (every 40 ms) and effEditClose on a\n"
    "                           host thread with its own X connection; the entry, effOpen\n"
    "                           and effClose on the main thread (like Ardour)\n"
    "                        c  everything on the main thread, effEditIdle every 66 ms,\n"
    "                           effEditOpen's value 0 instead of the X display (like Qtractor)\n"
    "                        d  everything on the main thread, never any effEditIdle\n"
    "  --param NAME=VALUE    set a parameter before opening; repeatable ('qvhost render\n"
    "  --param INDEX=VALUE   --help' tells how names are found)\n"
    "  --program N           select program N before opening\n"
    "  --screenshot OUT.png  save a PNG of the host window (the editor inside it) once painted\n"
    "  --hold SECONDS        stay open that long once painted\n"
    "  --open-close N        then close and reopen the editor N times, and print resident\n"
    "                        memory and X resources (per connection of this process, where\n"
    "                        the server has X-Resource; windows on the screen) before and after\n"
    "  --instances N         N effects, each with its editor in its own window, side by side\n"
    "  --events FILE         write what happens, one event a line, to FILE ('-': stdout)\n"
    "  --scale S             tell the module the display scale before opening, as hosts do\n"
    "                        (effVendorSpecific 'PreS' 'AeCs'): a factor (2) or percent (200%)\n"
    "  --decline-size-window answer audioMasterCanDo(\"sizeWindow\") and audioMasterSizeWindow\n"
    "                        with 0, so the module has to resize the windows itself\n"
    "  --destroy-parent-first  destroy the host window before sending effEditClose\n"
    "  --bare-window         give the host window no window-manager properties (no\n"
    "                        WM_PROTOCOLS, no _NET_WM_PID): qvhost then creates no X atoms\n"
    "\n"
    "Events (each line a name, then key=value fields; instance=N counts from 0):\n"
    "  open instance window x y width height pattern   an editor is open in that window\n"
    "  painted instance ms      it has painted, ms after the wait began\n"
    "  ready                    every editor has painted\n"
    "  automate instance index value   audioMasterAutomate\n"
    "  idle instance ms         audioMasterIdle, ms since the start\n"
    "  size-window instance width height answer   audioMasterSizeWindow\n"
    "  configure instance width height   the host window's size changed\n"
    "  close-requested instance the window manager asked to close the window\n"
    "  parent-destroyed instance   the host window is gone (before effEditClose)\n"
    "  closed instance          effEditClose sent\n"
    "  screenshot file width height\n"
    "  cycles count seconds, then resources when=before|after rss-kb x-connections\n"
    "    x-resources x-pixmap-kb windows   (-1: not known)\n",
    runEditor,
};

} // namespace qvhost
