// qv-lv2-uihost: a small LV2 host for the UI tests. It loads the bundle with
// lilv, runs the plug-in (silence, 256 frames a block, every 10 ms), opens the
// bundle's X11 UI in a window of its own and logs what the UI does to it:
//
//   qv-lv2-uihost --bundle DIR --events FILE [--commands FILE]
//                 [--no-instance-access] [--no-idle] [--cycles N]
//                 [--scale FACTOR] [--refuse-resize]
//
// Events (one a line, name then key=value): ready, resize, write, touch,
// cycles, resources, saved, closed. Commands, appended to the command file:
//   set PORT VALUE   the host changes a control port and tells the UI (port_event)
//   scale FACTOR     the host's display scale changes (ui:scaleFactor through the UI's options interface)
//   destroy-parent   destroys the host's window (and the editor's with it), UI still open
//   close            closes the UI and ends the host
// --cycles N opens and closes the UI N times (each time until it has painted),
// measuring memory and X resources after the first cycle and after the last.
#include "host/EventLog.h"
#include "host/HostWindow.h"
#include "host/ResourceMeter.h"
#include "lv2/Lv2Contract.h"
#include "processor/ParameterTable.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>
#include <X11/Xlib.h>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Options
{
    std::string bundle, events = "-", commands;
    bool instanceAccess = true;
    float scale = 0.0f;          // ui:scaleFactor offered at instantiation; 0: none
    bool refuseResize = false;   // ui:resize answers "no"
    bool idle = true;
    int cycles = 0;
};

std::string hex (unsigned long v)
{
    char text[32];
    std::snprintf (text, sizeof (text), "0x%lx", v);
    return text;
}

std::string number (double v)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%.9g", v);
    return text;
}

// urid:map for the plug-in and its UI.
std::mutex uridMutex;
std::map<std::string, LV2_URID> urids;

LV2_URID mapUri (LV2_URID_Map_Handle, const char* uri)
{
    std::lock_guard<std::mutex> lock (uridMutex);
    auto found = urids.find (uri);
    if (found != urids.end())
        return found->second;
    const auto id = (LV2_URID) urids.size() + 1;
    urids.emplace (uri, id);
    return id;
}

class Host
{
public:
    Host (const Options& o, qvhost::EventLog& eventLog) : options (o), log (eventLog) {}

    ~Host()
    {
        closeUi();
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        if (uiLibrary != nullptr)
            dlclose (uiLibrary);
        window.reset();
        if (display != nullptr)
            XCloseDisplay (display);
        if (world != nullptr)
            lilv_world_free (world);
    }

    int run()
    {
        if (! loadPlugin() || ! loadUiLibrary())
            return 2;

        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return fail ("no X display");

        window = std::make_unique<qvhost::HostWindow> (display, "qv-lv2-uihost", qvhost::HostWindow::Placement { 0, 0, 525, 312 }, false);
        window->show();
        XSync (display, False);

        if (options.cycles > 0)
            return runCycles();

        if (! openUi())
            return fail ("the UI did not open");

        log.write ("ready parent=" + hex (window->id()) + " widget=" + hex (widget)
                   + " instance-access=" + (options.instanceAccess ? "1" : "0"));

        while (! closeRequested)
            step();

        closeUi();
        log.write ("closed");
        return 0;
    }

private:
    int fail (const std::string& why)
    {
        std::fprintf (stderr, "qv-lv2-uihost: %s\n", why.c_str());
        return 2;
    }

    bool loadPlugin()
    {
        world = lilv_world_new();
        std::string dir = options.bundle;
        // lilv expects a bundle URI for a directory to end in a slash, so "out/QV.lv2" becomes
        // "out/QV.lv2/" before it is turned into a file URI.
        if (! dir.empty() && dir.back() != '/')
            dir += '/';
        LilvNode* bundleUri = lilv_new_file_uri (world, nullptr, dir.c_str());
        lilv_world_load_specifications (world);
        lilv_world_load_bundle (world, bundleUri);
        lilv_node_free (bundleUri);

        LilvNode* uri = lilv_new_uri (world, Lv2Contract::pluginUri);
        const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        if (plugin == nullptr)
            return fail ("plug-in not found in " + options.bundle) == 0;

        // The UI the plug-in names, and the binary lilv resolved for it.
        LilvUIs* uis = lilv_plugin_get_uis (plugin);
        // Every UI of the plug-in is checked; if several carry the expected URI the last one wins,
        // and if none does both paths stay empty and the check below ends the load.
        LILV_FOREACH (uis, i, uis)
        {
            const LilvUI* ui = lilv_uis_get (uis, i);
            if (std::strcmp (lilv_node_as_uri (lilv_ui_get_uri (ui)), Lv2Contract::uiUri) == 0)
            {
                char* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
                uiBinaryPath = path;
                lilv_free (path);
                char* bundlePath = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (ui)), nullptr);
                uiBundlePath = bundlePath;
                lilv_free (bundlePath);
            }
        }
        lilv_uis_free (uis);
        if (uiBinaryPath.empty())
            return fail ("the plug-in names no UI " + std::string (Lv2Contract::uiUri)) == 0;

        // The plug-in gets only urid:map, in a null-terminated array that must outlive the
        // instance because it is a member.
        features = { &mapFeature, nullptr };
        instance = lilv_plugin_instantiate (plugin, 48000.0, features.data());
        if (instance == nullptr)
            return fail ("instantiate failed") == 0;

        // Defaults go into the control buffers before the ports are connected, so the first block
        // and the values sent to each opened UI start from the same numbers.
        for (int i = 0; i < ParameterTable::numParameters; ++i)
            controls[(size_t) i] = ParameterTable::defaults[i];
        lilv_instance_connect_port (instance, Lv2Contract::audioInLeft, inputs[0].data());
        lilv_instance_connect_port (instance, Lv2Contract::audioInRight, inputs[1].data());
        lilv_instance_connect_port (instance, Lv2Contract::audioOutLeft, outputs[0].data());
        lilv_instance_connect_port (instance, Lv2Contract::audioOutRight, outputs[1].data());
        // A sequence whose size is just its body holds no events, so every block sees an empty
        // transport input.
        transport.atom.size = sizeof (LV2_Atom_Sequence_Body);
        transport.atom.type = mapUri (nullptr, "http://lv2plug.in/ns/ext/atom#Sequence");
        lilv_instance_connect_port (instance, Lv2Contract::transport, &transport);
        for (int i = 0; i < ParameterTable::numParameters; ++i)
            lilv_instance_connect_port (instance, Lv2Contract::parameterPort (i), &controls[(size_t) i]);
        lilv_instance_activate (instance);
        return true;
    }

    bool loadUiLibrary()
    {
        // RTLD_NOW makes unresolved symbols fail here rather than on a later call; RTLD_LOCAL
        // keeps the UI's symbols out of the global namespace.
        uiLibrary = dlopen (uiBinaryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (uiLibrary == nullptr)
            return fail (std::string ("dlopen: ") + dlerror()) == 0;
        using Get = const LV2UI_Descriptor* (*) (uint32_t);
        auto get = reinterpret_cast<Get> (dlsym (uiLibrary, "lv2ui_descriptor"));
        // Descriptors are read until the library returns null. If dlsym found no entry point the
        // loop never runs, uiDescriptor stays null and the load fails below.
        for (uint32_t i = 0; get != nullptr && get (i) != nullptr; ++i)
            if (std::strcmp (get (i)->URI, Lv2Contract::uiUri) == 0)
                uiDescriptor = get (i);
        if (uiDescriptor == nullptr)
            return fail ("no UI descriptor in " + uiBinaryPath) == 0;
        // The idle interface is looked up once; it stays null when the UI offers none, and step
        // then never calls idle.
        if (uiDescriptor->extension_data != nullptr)
            idleInterface = static_cast<const LV2UI_Idle_Interface*> (uiDescriptor->extension_data (LV2_UI__idleInterface));
        return true;
    }

    bool openUi()
    {
        // openUi may run many times (cycles mode), so the feature list is rebuilt from empty each
        // time.
        uiFeatures.clear();
        // ui:parent carries the X window id itself cast to a pointer, not a pointer to it.
        parentFeature = { LV2_UI__parent, reinterpret_cast<void*> ((uintptr_t) window->id()) };
        // The handle of the running instance, offered only without --no-instance-access.
        accessFeature = { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance) };
        uiFeatures.push_back (&parentFeature);
        uiFeatures.push_back (&mapFeature);
        uiFeatures.push_back (&resizeFeature);
        uiFeatures.push_back (&touchFeature);
        // The option points at options.scale and is followed by a zeroed terminator; the options
        // feature is only offered when the scale is above 0, so the default 0 means the UI hears
        // no factor.
        scaleOption[0] = { LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_UI__scaleFactor), sizeof (float),
                           map.map (map.handle, LV2_ATOM__Float), &options.scale };
        scaleOption[1] = {};
        if (options.scale > 0.0f)
            uiFeatures.push_back (&optionsFeature);
        if (options.instanceAccess)
            uiFeatures.push_back (&accessFeature);
        // The idle feature carries no data; its presence alone tells the UI the host will call
        // idle.
        if (options.idle)
            uiFeatures.push_back (&idleFeature);
        uiFeatures.push_back (nullptr);

        LV2UI_Widget w = nullptr;
        // this is the controller, which is how writeFunction finds its Host again.
        ui = uiDescriptor->instantiate (uiDescriptor, Lv2Contract::pluginUri, uiBundlePath.c_str(), writeFunction, this,
                                        &w, uiFeatures.data());
        if (ui == nullptr)
            return false;
        // The widget is kept as an X window id only for the ready line.
        widget = (unsigned long) (uintptr_t) w;

        // As hosts do: the UI hears every control port's value once.
        for (int i = 0; i < ParameterTable::numParameters; ++i)
            uiDescriptor->port_event (ui, Lv2Contract::parameterPort (i), sizeof (float), 0, &controls[(size_t) i]);
        return true;
    }

    void closeUi()
    {
        // ui is reset to null, so a second call (run's end, then the destructor) does nothing.
        if (ui != nullptr)
            uiDescriptor->cleanup (ui);
        ui = nullptr;
        widget = 0;
    }

    /** One turn of the host's loop: its window's events, a block, the UI's idle, commands. */
    void step()
    {
        // All queued X events are drained first so the host window answers exposes and resizes
        // before the block runs.
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            window->handleEvent (event);
        }

        // One block of 256 frames from the zeroed inputs; the outputs are never read.
        lilv_instance_run (instance, blockSize);

        // Between cycles ui is null, so idle is only called while a UI is open.
        if (options.idle && idleInterface != nullptr && ui != nullptr)
            idleInterface->idle (ui);

        readCommands();
        // The sleep sets the pace at roughly one turn every 10 ms plus the work done.
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    void readCommands()
    {
        if (options.commands.empty())
            return;
        // The file is reopened each turn and read from the offset of the last complete line, so
        // appended commands are seen without holding the file open.
        std::ifstream in (options.commands);
        in.seekg (commandOffset);
        std::string line;
        while (std::getline (in, line))
        {
            // A last line without its newline still succeeds but sets eof; leaving commandOffset
            // unchanged makes the next turn read it again whole.
            if (in.eof())
                break;   // no newline yet: read again next time
            commandOffset = in.tellg();
            std::istringstream words (line);
            std::string verb;
            words >> verb;
            if (verb == "set")
            {
                uint32_t port = 0;
                float value = 0.0f;
                words >> port >> value;
                // Ports outside the parameter range are dropped without a log line, so a test
                // waiting for "set" would not see them.
                if (port >= Lv2Contract::firstParameter && port < Lv2Contract::numPorts)
                {
                    controls[port - Lv2Contract::firstParameter] = value;
                    if (ui != nullptr)
                        uiDescriptor->port_event (ui, port, sizeof (float), 0, &value);
                    log.write ("set port=" + std::to_string (port) + " value=" + number (value));
                }
            }
            else if (verb == "scale")
            {
                // changedScale is a member rather than a local so the value the option points to
                // outlives the set call.
                words >> changedScale;
                auto* opts = uiDescriptor->extension_data != nullptr
                    ? static_cast<const LV2_Options_Interface*> (uiDescriptor->extension_data (LV2_OPTIONS__interface)) : nullptr;
                LV2_Options_Option change[2] = {
                    { LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_UI__scaleFactor), sizeof (float),
                      map.map (map.handle, LV2_ATOM__Float), &changedScale },
                    {} };
                // 99 is the answer logged when no set call could be made, because the UI has no
                // options interface or is closed; otherwise the UI's own status is logged.
                const uint32_t answer = opts != nullptr && ui != nullptr ? opts->set (ui, change) : 99;
                log.write ("scale answer=" + std::to_string (answer));
            }
            else if (verb == "close")
            {
                // The loop in run checks this after the step, so the UI is cleaned up on the main
                // thread once commands are read.
                closeRequested = true;
            }
            else if (verb == "destroy-parent")
            {
                // What a host does that tears its window down before it cleans up the UI.
                window->destroy();
                // XSync makes the server handle the destruction before the line is logged.
                XSync (display, False);
                log.write ("parent-destroyed");
            }
        }
    }

    int runCycles()
    {
        qvhost::ResourceUse before;
        int painted = 0;
        const auto start = std::chrono::steady_clock::now();

        // The bound is inclusive: --cycles 200 opens the UI 201 times, and painted can reach 201;
        // cycle 0 only fills what is made once.
        for (int cycle = 0; cycle <= options.cycles; ++cycle)
        {
            if (! openUi())
                return fail ("the UI did not open in cycle " + std::to_string (cycle));

            // Until the editor has painted into the host's window (at most 5 s).
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
            for (;;)
            {
                step();
                const auto picture = window->capture();
                // A capture counts as painted only when it is not empty and not one plain colour;
                // past the deadline the cycle goes on without counting.
                if (! picture.isEmpty() && ! picture.isBlank())
                {
                    ++painted;
                    break;
                }
                if (std::chrono::steady_clock::now() > deadline)
                    break;
            }

            closeUi();
            // One more turn after cleanup lets the X events of the destroyed editor be handled
            // before the next opening or measurement.
            step();

            // The first cycle fills what is made once (fonts, image caches, JUCE's
            // singletons); the measuring starts after it.
            if (cycle == 0)
            {
                settle();
                before = qvhost::ResourceMeter::measure (display);
                log.write ("resources when=before " + before.describe());
            }
        }

        settle();
        const auto after = qvhost::ResourceMeter::measure (display);
        log.write ("resources when=after " + after.describe());
        logTopLevelWindows();
        // The time covers every cycle, both settle periods and both measurements.
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        log.write ("cycles count=" + std::to_string (options.cycles) + " painted=" + std::to_string (painted)
                   + " seconds=" + number (seconds));
        return 0;
    }

    /** The windows at the top of the screen's tree, for telling whose a window is. */
    void logTopLevelWindows()
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        // XQueryTree returns 0 on failure; nothing is logged then.
        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes a {};
            XGetWindowAttributes (display, children[i], &a);
            Window r2 = 0, p2 = 0, *grand = nullptr;
            unsigned int n = 0;
            // Only the number of grandchildren is wanted; n stays 0 if this query fails.
            XQueryTree (display, children[i], &r2, &p2, &grand, &n);
            if (grand != nullptr)
                XFree (grand);
            log.write ("top-level window=" + hex (children[i]) + " width=" + std::to_string (a.width) + " height="
                       + std::to_string (a.height) + " mapped=" + std::to_string (a.map_state) + " children=" + std::to_string (n));
        }
        if (children != nullptr)
            XFree (children);
    }

    /** A few turns of the loop before a measurement: the plug-in's X connection has
        flushed the destruction of the last editor window by then (a window that stayed
        would stay for good, and one more with every cycle). */
    void settle()
    {
        // Twenty turns, each at least 10 ms, give roughly 200 ms of events, blocks and idle calls.
        for (int i = 0; i < 20; ++i)
            step();
    }

    static void writeFunction (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                               const void* buffer)
    {
        auto* host = static_cast<Host*> (controller);
        float value = 0.0f;
        // Only a float under protocol 0 is stored; any other write is still logged, with value 0.
        if (size == sizeof (float) && protocol == 0)
        {
            std::memcpy (&value, buffer, sizeof (float));
            // A parameter port maps to controls at port minus firstParameter; other ports are
            // logged but change nothing.
            if (port >= Lv2Contract::firstParameter && port < Lv2Contract::numPorts)
                host->controls[port - Lv2Contract::firstParameter] = value;
        }
        host->log.write ("write port=" + std::to_string (port) + " value=" + number (value) + " size="
                         + std::to_string (size) + " protocol=" + std::to_string (protocol) + " main-thread="
                         + (std::this_thread::get_id() == host->mainThread ? "1" : "0"));
    }

    static void touch (LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
    {
        auto* host = static_cast<Host*> (handle);
        host->log.write ("touch port=" + std::to_string (port) + " grabbed=" + (grabbed ? "1" : "0") + " main-thread="
                         + (std::this_thread::get_id() == host->mainThread ? "1" : "0"));
    }

    static int resize (LV2UI_Feature_Handle handle, int width, int height)
    {
        auto* host = static_cast<Host*> (handle);
        host->log.write ("resize width=" + std::to_string (width) + " height=" + std::to_string (height)
                         + " answer=" + (host->options.refuseResize ? "1" : "0"));
        // A non-zero answer refuses the size, and the host window keeps its size; with 0 the
        // window follows the UI's request.
        if (host->options.refuseResize)
            return 1;
        if (host->window != nullptr)
            host->window->resize (width, height);
        return 0;
    }

    const Options& options;
    qvhost::EventLog& log;
    // Captured when Host is constructed in main, so the main-thread fields in the log compare each
    // callback's thread with that one.
    const std::thread::id mainThread = std::this_thread::get_id();

    LilvWorld* world = nullptr;
    LilvInstance* instance = nullptr;
    std::string uiBinaryPath, uiBundlePath;
    void* uiLibrary = nullptr;
    const LV2UI_Descriptor* uiDescriptor = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    LV2UI_Handle ui = nullptr;
    unsigned long widget = 0;

    static constexpr uint32_t blockSize = 256;
    // Both audio buffer pairs are zero-initialised, which keeps the input silent.
    std::array<std::array<float, blockSize>, 2> inputs {}, outputs {};
    LV2_Atom_Sequence transport {};
    std::array<float, ParameterTable::numParameters> controls {};

    // The handle is null because mapUri uses the file's shared map; the plug-in and its UI get the
    // same ids.
    LV2_URID_Map map { nullptr, mapUri };
    LV2_Feature mapFeature { LV2_URID__map, &map };
    std::vector<const LV2_Feature*> features;

    // Both callbacks get this as their handle and cast it back to Host.
    LV2UI_Resize resizer { this, resize };
    LV2UI_Touch toucher { this, touch };
    LV2_Feature parentFeature {}, accessFeature {};
    LV2_Feature resizeFeature { LV2_UI__resize, &resizer };
    LV2_Feature touchFeature { LV2_UI__touch, &toucher };
    LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
    LV2_Options_Option scaleOption[2] {};
    // The feature's data is the two-entry scaleOption array that openUi fills.
    LV2_Feature optionsFeature { LV2_OPTIONS__options, scaleOption };
    float changedScale = 0.0f;
    std::vector<const LV2_Feature*> uiFeatures;

    Display* display = nullptr;
    std::unique_ptr<qvhost::HostWindow> window;
    // The byte offset just past the last complete command line read so far.
    std::streamoff commandOffset = 0;
    bool closeRequested = false;
};
}

int main (int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        // An option that needs a value but comes last falls through to the unknown-argument error.
        const bool hasValue = i + 1 < argc;
        if (a == "--bundle" && hasValue)
            options.bundle = argv[++i];
        else if (a == "--events" && hasValue)
            options.events = argv[++i];
        else if (a == "--commands" && hasValue)
            options.commands = argv[++i];
        else if (a == "--cycles" && hasValue)
            options.cycles = std::atoi (argv[++i]);
        else if (a == "--no-instance-access")
            options.instanceAccess = false;
        else if (a == "--no-idle")
            options.idle = false;
        else if (a == "--scale" && hasValue)
            options.scale = (float) std::atof (argv[++i]);
        else if (a == "--refuse-resize")
            options.refuseResize = true;
        else
        {
            std::fprintf (stderr, "qv-lv2-uihost: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (options.bundle.empty())
    {
        std::fprintf (stderr, "qv-lv2-uihost: --bundle DIR is needed\n");
        return 2;
    }

    // The log is opened before Host so every event from run, including failures, has somewhere to
    // go.
    qvhost::EventLog log (options.events);
    Host host (options, log);
    return host.run();
}
