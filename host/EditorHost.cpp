/*
 * Opens the editors of one or more VST plug-in instances in X windows and drives them the way a
 * chosen host pattern does, logging what happens. The constructor installs a callback hook on each
 * instance; that hook runs on whatever thread the module calls from and only writes log lines or
 * leaves a size request in the editor's shared SizeRequests. run executes session either on the
 * caller's thread or on a new thread, and session opens the display, opens every editor, waits for
 * painting and then takes a screenshot, holds, or runs open/close cycles. serve is the loop behind
 * every wait: X events, queued size requests, effEditIdle at the pattern's interval, then a short
 * poll. The static stopFlag ends any of these waits early.
 */
#include "host/EditorHost.h"
#include "host/EventLog.h"
#include "host/HostError.h"
#include "host/PluginInstance.h"

#include <poll.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

namespace qvhost
{

// One flag shared by every EditorHost: run clears it, requestStop sets it from any thread, and
// serve, waitUntilPainted, session and the cycle loop read it to stop early without treating the
// stop as an error.
std::atomic<bool> EditorHost::stopFlag { false };

namespace
{
    // Steady-clock milliseconds as a double; only differences and deadlines built from it are
    // used, so the epoch does not matter.
    double nowMs()
    {
        using namespace std::chrono;
        return duration<double, std::milli> (steady_clock::now().time_since_epoch()).count();
    }

    // Formats X window ids for the log, e.g. 42 gives "0x2a".
    std::string hex (unsigned long value)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "0x%lx", value);
        return text;
    }

    // Fixed decimals for the log, e.g. number (3.14159, 2) gives "3.14".
    std::string number (double value, int decimals)
    {
        char text[64];
        std::snprintf (text, sizeof (text), "%.*f", decimals, value);
        return text;
    }

    constexpr int windowGap = 16;           // between the windows of several instances
    // Matches the "within 5 s" wording of the error thrown in openEditor.
    constexpr double mapTimeoutMs = 5000.0;
    // The pause between two captures in waitUntilPainted, so a still picture means unchanged for
    // at least this long.
    constexpr double paintPollMs = 30.0;
    constexpr double settleMs = 300.0;      // before a measurement: let the modules' threads finish
    constexpr int longestWaitMs = 20;       // the loop looks at the stop flag at least this often
}

/** What a module asks of the host from its own threads, kept until the window thread acts.
    Shared with the callback hook, which may still run a moment after the host is gone. */
struct SizeRequests
{
    std::mutex lock;
    // Holds only the newest request: a second size-window call before the window thread runs
    // overwrites the first.
    std::optional<std::pair<int, int>> pending;
};

// Per-instance state. placement is computed once (placed) and kept across open/close cycles, so a
// reopened editor returns to the same x and y; open, painted and lastPicture are reset on every
// open.
struct EditorHost::Editor
{
    int number = 0;
    PluginInstance* instance = nullptr;
    std::string title;
    HostWindow::Placement placement;
    bool placed = false;
    std::unique_ptr<HostWindow> window;
    bool open = false;
    bool painted = false;
    WindowPicture lastPicture;
    std::shared_ptr<SizeRequests> sizeRequests = std::make_shared<SizeRequests>();
};

//==============================================================================
void EditorHost::requestStop() noexcept
{
    stopFlag.store (true);
}

// These letters appear as "pattern=" in the log and are what patternForLetter parses; '?' is
// reached only for a value outside the four enumerators.
char EditorHost::letterOf (HostPattern pattern) noexcept
{
    switch (pattern)
    {
        case HostPattern::mainThread: return 'a';
        case HostPattern::hostThread: return 'b';
        case HostPattern::slowIdle:   return 'c';
        case HostPattern::noIdle:     return 'd';
    }
    return '?';
}

// Accepts exactly one character: "b" gives hostThread, while "" or "ab" give nullopt.
std::optional<HostPattern> EditorHost::patternForLetter (const std::string& letter)
{
    for (auto pattern : { HostPattern::mainThread, HostPattern::hostThread, HostPattern::slowIdle, HostPattern::noIdle })
        if (letter.size() == 1 && letter[0] == letterOf (pattern))
            return pattern;
    return std::nullopt;
}

// Milliseconds between effEditIdle calls in serve; 0 (noIdle) means serve never sends idle.
// slowIdle's 66 ms is about 15 idles per second.
int EditorHost::idleIntervalMs (HostPattern pattern) noexcept
{
    switch (pattern)
    {
        case HostPattern::mainThread: return 5;
        case HostPattern::hostThread: return 40;
        case HostPattern::slowIdle:   return 66;
        case HostPattern::noIdle:     return 0;
    }
    return 0;
}

//==============================================================================
EditorHost::EditorHost (std::vector<PluginInstance*> instances, EditorSessionOptions sessionOptions, EventLog& log)
    : options (std::move (sessionOptions)), events (log)
{
    for (size_t i = 0; i < instances.size(); ++i)
    {
        auto editor = std::make_unique<Editor>();
        // Numbers are zero-based in log lines, but the title suffix is one-based and only added
        // for several instances, e.g. "qvhost: Name (2)".
        editor->number = (int) i;
        editor->instance = instances[i];
        editor->title = "qvhost: " + instances[i]->effectName();
        if (instances.size() > 1)
            editor->title += " (" + std::to_string (i + 1) + ")";

        if (options.declineSizeWindow)
            instances[i]->setHostCanDo ("sizeWindow", 0);

        // Runs on the thread the module calls from: it only writes a line (saying whether the
        // call came on the window thread, as hosts such as Carla insist) or leaves a request
        // for the window thread, never touches X itself.
        EventLog* eventLog = &events;
        const bool decline = options.declineSizeWindow;
        const std::string who = "instance=" + std::to_string (i);
        // The hook holds its own shared pointer to the request slot, so the slot stays valid even
        // if the hook runs after this host is gone.
        auto requests = editor->sizeRequests;
        // A copy of the handle to the slot that session fills in, so the hook compares against the
        // window thread chosen at run time, not at construction.
        auto hostThread = windowThread;
        instances[i]->setCallbackHook ([eventLog, decline, who, requests, hostThread] (PluginInstance&, int32_t opcode,
                                                                                       int32_t index, intptr_t value,
                                                                                       void* ptr, float opt)
                                           -> std::optional<intptr_t>
        {
            const std::string from = who + (std::this_thread::get_id() == hostThread->load() ? " thread=window" : " thread=other");

            switch (opcode)
            {
                case vst::audioMasterAutomate:
                    eventLog->write ("automate " + from + " index=" + std::to_string (index) + " value=" + number (opt, 6));
                    return std::nullopt;
                case vst::audioMasterBeginEdit:
                    eventLog->write ("begin-edit " + from + " index=" + std::to_string (index));
                    return std::nullopt;
                case vst::audioMasterEndEdit:
                    eventLog->write ("end-edit " + from + " index=" + std::to_string (index));
                    return std::nullopt;
                case vst::audioMasterCanDo:
                    eventLog->write ("can-do " + from + " text=" + (ptr != nullptr ? static_cast<const char*> (ptr) : ""));
                    return std::nullopt;
                case vst::audioMasterIdle:
                    eventLog->write ("idle " + from + " ms=" + number (eventLog->elapsedMs(), 1));
                    return std::nullopt;
                case vst::audioMasterSizeWindow:
                    eventLog->write ("size-window " + from + " width=" + std::to_string (index) + " height="
                                     + std::to_string (value) + " answer=" + (decline ? "0" : "1"));
                    // Declining answers 0; accepting answers 1 even for non-positive sizes, but
                    // only a positive width and height is queued for the window thread.
                    if (decline)
                        return 0;
                    if (index > 0 && value > 0)
                    {
                        std::lock_guard<std::mutex> guard (requests->lock);
                        requests->pending = std::make_pair ((int) index, (int) value);
                    }
                    return 1;
                default:
                    // The hook gives no answer for any other opcode.
                    return std::nullopt;
            }
        });
        editors.push_back (std::move (editor));
    }
}

// Detaches every hook so later module calls stop reaching this host's log and requests.
EditorHost::~EditorHost()
{
    for (auto& editor : editors)
        editor->instance->setCallbackHook ({});
}

void EditorHost::log (const std::string& line)
{
    events.write (line);
}

//==============================================================================
void EditorHost::run()
{
    // Cleared at each run, so a stop requested before run starts has no effect on it.
    stopFlag.store (false);

    if (options.pattern != HostPattern::hostThread)
    {
        session();
        return;
    }

    // Like Ardour: the editor lives on a host thread of its own, which also makes its own
    // X connection; the caller's thread keeps the entry, effOpen and effClose.
    std::exception_ptr failure;
    // The thread's exception is kept and rethrown on the caller after join; join also orders the
    // write to failure before the read.
    std::thread editorThread ([this, &failure]
    {
        try
        {
            session();
        }
        catch (...)
        {
            failure = std::current_exception();
        }
    });
    editorThread.join();
    if (failure)
        std::rethrow_exception (failure);
}

void EditorHost::session()
{
    // Stored before any editor opens, so every hook call made during the session is tagged window
    // or other correctly.
    windowThread->store (std::this_thread::get_id());
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
        throw HostError ("cannot open the X display '" + std::string (XDisplayName (nullptr))
                         + "': set DISPLAY, or run under 'xvfb-run -a'");

    try
    {
        for (auto& editor : editors)
            openEditor (*editor);

        // holdStill: the first wait requires a picture that stays unchanged between two captures,
        // not just any drawn one.
        waitUntilPainted (true);
        if (! stopFlag.load())
            log ("ready");

        // Steps run in this order: screenshot, timed hold, hold until every window is closed, then
        // open/close cycles.
        if (! options.screenshotPath.empty() && ! stopFlag.load())
            saveScreenshot();
        if (options.holdSeconds > 0.0)
            serve (options.holdSeconds * 1000.0);
        // With an infinite deadline serve returns only when every editor has closed or a stop is
        // requested.
        if (options.untilClosed)
            serve (INFINITY);
        if (options.openCloseCycles > 0 && ! stopFlag.load())
            runCycles();
    }
    catch (...)
    {
        // Windows belong to this connection, so editors are closed and windows destroyed before
        // the display is closed, on the error path as well.
        closeAll();
        XCloseDisplay (display);
        display = nullptr;
        throw;
    }

    closeAll();
    XCloseDisplay (display);
    display = nullptr;
}

//==============================================================================
void EditorHost::openEditor (Editor& editor)
{
    PluginInstance& instance = *editor.instance;
    // A module without the editor flag fails at once, before any window is made.
    if (! instance.hasFlag (vst::effFlagsHasEditor))
        throw HostError ("'" + instance.module().path() + "' has no editor (effFlagsHasEditor is clear)");

    // The display scale as hosts tell it, before the size is asked for.
    if (options.scale > 0.0f)
        instance.dispatch (vst::effVendorSpecific, (int32_t) vst::fourCC ('P', 'r', 'e', 'S'),
                           (intptr_t) vst::fourCC ('A', 'e', 'C', 's'), nullptr, options.scale);

    // The size first, so the window starts right; some modules know it only once open.
    const auto editorSize = [&instance]() -> std::pair<int, int>
    {
        // effEditGetRect returns a pointer to the module's rectangle through ptr; an answer of 0
        // or a null pointer yields {0, 0}, which becomes 400x300 below.
        vst::ERect* rect = nullptr;
        if (instance.dispatch (vst::effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
            return { 0, 0 };
        return { rect->right - rect->left, rect->bottom - rect->top };
    };
    auto [width, height] = editorSize();
    if (width <= 0 || height <= 0)
    {
        width = 400;
        height = 300;
    }

    if (! editor.placed)
    {
        // Side by side from the top left corner, in rows as wide as the screen: the host
        // can read only the pixels of a window that is wholly on the screen.
        int x = 0, y = 0, rowBottom = 0;
        // x follows the last editor before this one and rowBottom is the lowest edge so far, e.g.
        // one 500-wide window at 0 puts the next at x=516, or at x=0 and y=rowBottom when 516 plus
        // its width passes the screen width.
        for (auto& other : editors)
        {
            if (other.get() == &editor)
                break;
            x = other->placement.x + other->placement.width + windowGap;
            y = other->placement.y;
            rowBottom = std::max (rowBottom, other->placement.y + other->placement.height + windowGap);
        }
        // x > 0 keeps the first window of a row in place even when it is wider than the screen.
        if (x > 0 && x + width > DisplayWidth (display, DefaultScreen (display)))
        {
            x = 0;
            y = rowBottom;
        }
        editor.placement = { x, y, width, height };
        editor.placed = true;
    }
    // Width and height are refreshed on every open while x and y stay as first placed.
    editor.placement.width = width;
    editor.placement.height = height;

    editor.window = std::make_unique<HostWindow> (display, editor.title, editor.placement, options.bareWindows);
    editor.window->show();
    // A stop during the wait ends it without an error; only a real timeout throws.
    if (! serve (mapTimeoutMs, [&editor] { return editor.window->isMapped(); }) && ! stopFlag.load())
        throw HostError ("the X server did not show the host window within 5 s");

    // Qtractor passes no display; the others pass the connection the window belongs to.
    const intptr_t value = options.pattern == HostPattern::slowIdle ? 0 : (intptr_t) display;
    if (instance.dispatch (vst::effEditOpen, 0, value, (void*) (uintptr_t) editor.window->id()) == 0)
        throw HostError ("'" + instance.module().path() + "' did not open its editor (effEditOpen answered 0)");
    editor.open = true;
    editor.painted = false;
    editor.lastPicture = {};

    // Asked again after effEditOpen, and the window follows when the size changed.
    const auto [openWidth, openHeight] = editorSize();
    if (openWidth > 0 && openHeight > 0 && (openWidth != width || openHeight != height))
    {
        editor.placement.width = openWidth;
        editor.placement.height = openHeight;
        editor.window->resize (openWidth, openHeight);
    }

    log ("open instance=" + std::to_string (editor.number) + " window=" + hex (editor.window->id())
         + " x=" + std::to_string (editor.placement.x) + " y=" + std::to_string (editor.placement.y)
         + " width=" + std::to_string (editor.placement.width) + " height=" + std::to_string (editor.placement.height)
         + " pattern=" + letterOf (options.pattern));
}

void EditorHost::closeEditor (Editor& editor)
{
    // Clearing open first makes a second call a no-op, so closeAll after a close-requested or
    // destroyed window does nothing more.
    if (! editor.open)
        return;
    editor.open = false;
    const std::string who = "instance=" + std::to_string (editor.number);

    // With destroyParentFirst the module's parent window is already gone when effEditClose
    // arrives.
    if (options.destroyParentFirst && editor.window && editor.window->exists())
    {
        editor.window->destroy();
        log ("parent-destroyed " + who);
    }

    editor.instance->dispatch (vst::effEditClose);
    editor.window.reset();
    log ("closed " + who);
}

void EditorHost::closeAll() noexcept
{
    // Errors are swallowed so every editor is closed and every window released before the display
    // closes.
    for (auto& editor : editors)
    {
        try
        {
            closeEditor (*editor);
        }
        catch (...)
        {
        }
        // Also the window of an editor that never opened: the connection goes next.
        editor->window.reset();
    }
}

bool EditorHost::anyOpen() const
{
    return std::any_of (editors.begin(), editors.end(), [] (const auto& e) { return e->open; });
}

//==============================================================================
bool EditorHost::serve (double milliseconds, const std::function<bool()>& done)
{
    // Returns true only when done becomes true; without done it also ends once no editor is open,
    // and returns false on deadline or stop.
    const double deadline = nowMs() + milliseconds;
    const int idleInterval = idleIntervalMs (options.pattern);

    for (;;)
    {
        handleEvents();
        applySizeRequests();
        if (idleInterval > 0 && nowMs() >= nextIdleMs)
        {
            sendIdle();
            // Taking the later of the schedule and now avoids a burst after a stall: interval 40,
            // next 100 and now 250 give next 250, not 140.
            nextIdleMs = std::max (nextIdleMs + idleInterval, nowMs());
        }

        if (done && done())
            return true;
        if (stopFlag.load() || (! done && ! anyOpen()))
            return false;

        const double now = nowMs();
        if (now >= deadline)
            return false;

        // At most 20 ms, never past the deadline or the next idle; poll wakes early when X input
        // arrives, and ceil turns a 0.3 ms wait into 1 ms instead of a busy loop.
        double wait = std::min ((double) longestWaitMs, deadline - now);
        if (idleInterval > 0)
            wait = std::min (wait, nextIdleMs - now);

        pollfd connection { ConnectionNumber (display), POLLIN, 0 };
        ::poll (&connection, 1, std::max (0, (int) std::ceil (wait)));
    }
}

void EditorHost::handleEvents()
{
    while (XPending (display) > 0)
    {
        XEvent event {};
        XNextEvent (display, &event);

        // Each event is offered to every editor that still has a window, and what that window
        // reports decides the log line and any close.
        for (auto& editor : editors)
        {
            if (! editor->window)
                continue;

            const std::string who = "instance=" + std::to_string (editor->number);
            switch (editor->window->handleEvent (event))
            {
                case HostWindow::Change::resized:
                    log ("configure " + who + " width=" + std::to_string (editor->window->width())
                         + " height=" + std::to_string (editor->window->height()));
                    break;
                case HostWindow::Change::closeRequested:
                    log ("close-requested " + who);
                    closeEditor (*editor);
                    break;
                case HostWindow::Change::destroyed:
                    // Someone else destroyed the parent: the editor is closed after the fact,
                    // which a module has to survive.
                    log ("parent-destroyed " + who);
                    closeEditor (*editor);
                    break;
                case HostWindow::Change::none:
                    break;
            }
        }
    }
}

void EditorHost::applySizeRequests()
{
    for (auto& editor : editors)
    {
        std::optional<std::pair<int, int>> request;
        {
            std::lock_guard<std::mutex> guard (editor->sizeRequests->lock);
            // The swap empties the slot under the lock; the resize itself happens outside it, so
            // the hook never waits on X calls.
            request.swap (editor->sizeRequests->pending);
        }
        // A request for a closed editor is dropped, since it was already taken from the slot.
        if (request && editor->open && editor->window)
        {
            editor->placement.width = request->first;
            editor->placement.height = request->second;
            editor->window->resize (request->first, request->second);
        }
    }
}

void EditorHost::sendIdle()
{
    for (auto& editor : editors)
        if (editor->open)
            editor->instance->dispatch (vst::effEditIdle);
}

//==============================================================================
void EditorHost::waitUntilPainted (bool holdStill)
{
    // With holdStill an editor counts as painted only when a non-blank capture equals the previous
    // one; without it the first non-blank capture is enough. lastPicture is updated on every pass
    // either way.
    const double start = nowMs();
    for (;;)
    {
        bool allPainted = true;
        for (auto& editor : editors)
        {
            if (! editor->open || editor->painted)
                continue;

            WindowPicture picture = editor->window->capture();
            const bool drawn = ! picture.isEmpty() && ! picture.isBlank();
            if (drawn && (! holdStill || picture == editor->lastPicture))
            {
                editor->painted = true;
                log ("painted instance=" + std::to_string (editor->number) + " ms=" + number (nowMs() - start, 0));
            }
            else
            {
                allPainted = false;
            }
            editor->lastPicture = std::move (picture);
        }

        if (allPainted || stopFlag.load())
            return;

        if (nowMs() - start > options.paintTimeoutSeconds * 1000.0)
        {
            // Throws for the first unpainted editor: an empty last picture means its pixels could
            // not be read, anything else means it never drew.
            for (auto& editor : editors)
                if (editor->open && ! editor->painted)
                    throw HostError (editor->lastPicture.isEmpty()
                                         ? "cannot read the pixels of host window " + std::to_string (editor->number + 1)
                                               + ": it is not wholly on the screen"
                                         : "the editor of '" + editor->instance->module().path() + "' did not paint within "
                                               + number (options.paintTimeoutSeconds, 0) + " s");
        }

        // Keeps events, size requests and idle running between captures.
        serve (paintPollMs);
    }
}

void EditorHost::saveScreenshot()
{
    // Only the first editor is captured, and nothing is saved if it has already closed.
    Editor& first = *editors.front();
    if (! first.open)
        return;
    const WindowPicture picture = first.window->capture();
    if (picture.isEmpty())
        throw HostError ("cannot read the host window's pixels (it is not wholly on the screen)");
    picture.savePng (options.screenshotPath);
    log ("screenshot file=" + options.screenshotPath + " width=" + std::to_string (picture.width())
         + " height=" + std::to_string (picture.height()));
}

void EditorHost::runCycles()
{
    // Both measurements follow a settle period; each cycle closes every editor, reopens them all
    // and waits for a first drawn picture without requiring it to hold still.
    CycleReport report;
    serve (settleMs);
    report.before = ResourceMeter::measure (display);

    const double start = nowMs();
    for (int cycle = 0; cycle < options.openCloseCycles && ! stopFlag.load(); ++cycle)
    {
        for (auto& editor : editors)
            closeEditor (*editor);
        for (auto& editor : editors)
            openEditor (*editor);
        waitUntilPainted (false);
        ++report.cycles;
    }
    report.seconds = (nowMs() - start) / 1000.0;

    serve (settleMs);
    report.after = ResourceMeter::measure (display);
    log ("cycles count=" + std::to_string (report.cycles) + " seconds=" + number (report.seconds, 2));
    log ("resources when=before " + report.before.describe());
    log ("resources when=after " + report.after.describe());
    cycles = report;
}

} // namespace qvhost
