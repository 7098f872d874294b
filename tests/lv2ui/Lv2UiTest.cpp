// The LV2 UI inside a host: qv-lv2-uihost loads the bundle with lilv, runs the plug-in and
// opens the UI binary in a window of its own, on an X server of the test's own; xdotool
// plays the user. Every way a host may offer the UI is covered: with instance access or
// without (the UI then mirrors the parameters in a private instance), with the idle
// interface driven by the host's loop or never called.
#include "tests/editorhost/EditorHostFixture.h"
#include "host/HostWindow.h"
#include "lv2/Lv2Contract.h"
#include "processor/ParameterTable.h"

#include <dlfcn.h>
#include <lv2/ui/ui.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

namespace edhost
{
namespace
{

/** The build's LV2 bundle. */
std::string bundlePath()
{
    return QV_LV2_BUNDLE;
}

/** One run of qv-lv2-uihost, its events read along, commands appended to its command file. */
class UiHostRun
{
public:
    UiHostRun (const XvfbServer& server, const std::vector<std::string>& options)
        : eventsPath (scratch.file ("events.txt")), commandsPath (scratch.file ("commands.txt"))
    {
        std::ofstream (commandsPath).flush();
        std::vector<std::string> arguments { "--bundle", bundlePath(), "--events", eventsPath, "--commands", commandsPath };
        arguments.insert (arguments.end(), options.begin(), options.end());
        process = std::make_unique<ChildProcess> (QV_LV2_UIHOST, arguments, std::vector<std::string> { server.environment() },
                                                  scratch.path());
    }

    std::vector<HostEvent> events() const
    {
        std::ifstream in (eventsPath);
        std::ostringstream text;
        text << in.rdbuf();
        std::string all = text.str();
        all.erase (all.find_last_of ('\n') == std::string::npos ? 0 : all.find_last_of ('\n') + 1);
        return HostEvent::parseAll (all);
    }

    std::optional<HostEvent> waitFor (const std::string& name, double seconds = 20.0,
                                      const std::function<bool (const HostEvent&)>& match = {})
    {
        return waitForEvent ([this] { return events(); }, [this] { return process->isRunning(); }, name, seconds, match);
    }

    void command (const std::string& line)
    {
        std::ofstream out (commandsPath, std::ios::app);
        out << line << '\n';
    }

    /** Asks the host to close the UI and end; true when it ended with status 0. */
    bool close()
    {
        command ("close");
        return process->waitFor (30.0) && process->exitCode() == 0;
    }

    ChildProcess& child() { return *process; }

    std::string outcome() const
    {
        std::ostringstream text;
        text << "exit " << process->exitCode();
        if (process->endSignal() != 0)
            text << " (signal " << process->endSignal() << ")";
        text << "; stderr: " << process->errors();
        return text.str();
    }

private:
    ScratchFolder scratch;
    std::string eventsPath, commandsPath;
    std::unique_ptr<ChildProcess> process;
};

struct HostKind
{
    const char* name;
    bool instanceAccess;
    bool idle;
};

// Named in test output by their names, not their bytes.
void PrintTo (const HostKind& kind, std::ostream* out)
{
    *out << kind.name;
}

std::vector<std::string> optionsFor (const HostKind& kind)
{
    std::vector<std::string> options;
    if (! kind.instanceAccess)
        options.push_back ("--no-instance-access");
    if (! kind.idle)
        options.push_back ("--no-idle");
    return options;
}

const HostKind hostKinds[] = {
    { "InstanceAccessAndIdle", true, true },
    { "InstanceAccessNoIdle", true, false },
    { "MirrorAndIdle", false, true },
    { "MirrorNoIdle", false, false },
};

class Lv2UiInHost : public EditorHostFixture,
                    public ::testing::WithParamInterface<HostKind>
{
protected:
    /** The editor in the host's window once it has painted. The UI is open when the host
        says ready, but its first paint comes a moment later, from the plug-in's message
        thread: until then the window shows its bare background, which can hold still
        long enough to look settled on a busy machine. So this waits for a picture that is
        not one plain colour, then for it to hold still; the deadline only ends a wait for
        an editor that never paints. */
    qvhost::WindowPicture paintedEditor (unsigned long parent, double seconds = 30.0) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
        qvhost::WindowPicture last = capture (parent);
        while ((last.isEmpty() || last.isBlank()) && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            last = capture (parent);
        }
        for (;;)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (60));
            qvhost::WindowPicture now = capture (parent);
            if (now == last || std::chrono::steady_clock::now() >= deadline)
                return now;
            last = std::move (now);
        }
    }
};

constexpr uint32_t feedbackPort = Lv2Contract::parameterPort (Layout::fFeedbackLeft);

/** The touch and write events of one port as "[", "w" and "]". */
std::string bracketsOf (const std::vector<HostEvent>& events, uint32_t port)
{
    std::string shape;
    for (const auto& e : events)
        if (e.has ("port") && (uint32_t) e.whole ("port") == port)
        {
            if (e.name == "touch")
                shape += e.whole ("grabbed") == 1 ? '[' : ']';
            else if (e.name == "write")
                shape += 'w';
        }
    // Runs of writes as one.
    shape.erase (std::unique (shape.begin(), shape.end(), [] (char a, char b) { return a == 'w' && b == 'w'; }), shape.end());
    return shape;
}

TEST_P (Lv2UiInHost, PaintsTheEditorAndTurnsAKnobDragIntoPortWritesBracketedByTouch)
{
    const HostKind kind = GetParam();
    UiHostRun host (*server, optionsFor (kind));

    const auto ready = host.waitFor ("ready");
    ASSERT_TRUE (ready) << host.outcome();
    EXPECT_EQ (ready->whole ("instance-access"), kind.instanceAccess ? 1 : 0);
    EXPECT_NE (ready->whole ("widget"), 0) << "the UI gives its editor window back as the widget";

    const auto resize = host.waitFor ("resize", 1.0);
    ASSERT_TRUE (resize) << "the UI asks for its size through ui:resize";
    EXPECT_EQ (resize->whole ("width"), Layout::editor.width);
    EXPECT_EQ (resize->whole ("height"), Layout::editor.height);

    // The host's window shows the whole editor, pixel for pixel as the VST module's editor
    // paints with the default values.
    const unsigned long parent = (unsigned long) ready->whole ("parent");
    const qvhost::WindowPicture shown = paintedEditor (parent);
    ASSERT_EQ (shown.width(), Layout::editor.width);
    ASSERT_EQ (shown.height(), Layout::editor.height);
    ASSERT_FALSE (shown.isBlank());
    EXPECT_TRUE (qvhost::WindowPicture::loadPng (std::string (QV_TEST_SOURCE_DIR) + "/docs/editor-default.png") == shown);
    if (kind.instanceAccess && kind.idle)
        shown.savePng (buildDir() + "/lv2-editor-in-host.png");

    // Opening wrote nothing: the values the host sent came back to no port.
    EXPECT_TRUE (named (host.events(), "write").empty());

    // The left feedback knob, turned all the way up.
    const auto& knob = Layout::feedbackKnob;
    pointer->drag (parent, { { knob.x + 2, knob.y + 15 }, { knob.x + 16, knob.y }, { knob.x + 31, knob.y + 30 } }, 0.25);
    ASSERT_TRUE (host.waitFor ("touch", 15.0, [] (const HostEvent& e)
                               { return (uint32_t) e.whole ("port") == feedbackPort && e.whole ("grabbed") == 0; }))
        << host.outcome();

    const auto events = host.events();
    const auto writes = named (events, "write");
    ASSERT_FALSE (writes.empty());
    for (const auto& w : writes)
    {
        EXPECT_EQ ((uint32_t) w.whole ("port"), feedbackPort) << "only the dragged knob's port is written";
        EXPECT_EQ (w.whole ("size"), (long) sizeof (float));
        EXPECT_EQ (w.whole ("protocol"), 0);
        // A host that calls idle gets the writes on its own thread; one that never does
        // gets them from the plug-in's message thread once the grace period is over.
        EXPECT_EQ (w.whole ("main-thread"), kind.idle ? 1 : 0);
    }
    EXPECT_EQ (writes.back().number ("value"), 1.0);
    EXPECT_TRUE (std::any_of (writes.begin(), writes.end(),
                              [] (const HostEvent& e) { return std::abs (e.number ("value") - 0.5) < 0.02; }))
        << "the top of the turn is half way";
    EXPECT_EQ (bracketsOf (events, feedbackPort), "[w]") << "one touch bracket around the writes";

    // The editor shows the turned knob.
    const qvhost::WindowPicture turned = settledPictureAfter (parent, shown);
    EXPECT_GT (countInside (changedPixels (shown, turned), Layout::feedbackKnob), 0u);

    // The host takes the knob back to where it started (automation, an undo): the editor
    // follows, though the value is the one the UI opened with.
    host.command ("set " + std::to_string (feedbackPort) + " " + std::to_string (ParameterTable::defaults[Layout::fFeedbackLeft]));
    ASSERT_TRUE (host.waitFor ("set")) << host.outcome();
    const qvhost::WindowPicture back = settledPictureAfter (parent, turned);
    EXPECT_EQ (countOutside (changedPixels (shown, back), { Layout::feedbackValue }), 0u);

    // The power switch (parameter 0, the first parameter port): one click, off.
    constexpr uint32_t powerPort = Lv2Contract::parameterPort (Layout::fOnButton);
    pointer->click (parent, Layout::powerSwitch.centre());
    ASSERT_TRUE (host.waitFor ("touch", 15.0, [] (const HostEvent& e)
                               { return (uint32_t) e.whole ("port") == powerPort && e.whole ("grabbed") == 0; }))
        << host.outcome();
    const auto afterClick = host.events();
    EXPECT_EQ (bracketsOf (afterClick, powerPort), "[w]");
    const auto clickWrites = named (afterClick, "write");
    ASSERT_GT (clickWrites.size(), writes.size());
    EXPECT_EQ ((uint32_t) clickWrites.back().whole ("port"), powerPort);
    EXPECT_EQ (clickWrites.back().number ("value"), 0.0);

    EXPECT_TRUE (host.close()) << host.outcome();
    EXPECT_TRUE (host.waitFor ("closed", 1.0));
}

TEST_P (Lv2UiInHost, AHostChangeOfAPortMovesTheEditorWithoutAWriteBack)
{
    UiHostRun host (*server, optionsFor (GetParam()));
    const auto ready = host.waitFor ("ready");
    ASSERT_TRUE (ready) << host.outcome();
    const unsigned long parent = (unsigned long) ready->whole ("parent");
    const qvhost::WindowPicture shown = paintedEditor (parent);
    ASSERT_FALSE (shown.isBlank());

    // Automation from the host: the left feedback all the way up.
    host.command ("set " + std::to_string (feedbackPort) + " 1");
    ASSERT_TRUE (host.waitFor ("set")) << host.outcome();
    const qvhost::WindowPicture moved = settledPictureAfter (parent, shown);
    const auto changes = changedPixels (shown, moved);
    EXPECT_GT (countInside (changes, Layout::feedbackKnob), 0u);
    EXPECT_GT (countInside (changes, Layout::feedbackValue), 0u);
    EXPECT_EQ (countOutside (changes, { Layout::feedbackKnob, Layout::feedbackValue, Layout::feedbackIcon }), 0u);

    // And back: the knob is where it started (the value under it is written with a space
    // before the % sign once it has changed, as in the VST module's editor).
    host.command ("set " + std::to_string (feedbackPort) + " " + std::to_string (ParameterTable::defaults[Layout::fFeedbackLeft]));
    const qvhost::WindowPicture back = settledPictureAfter (parent, moved);
    EXPECT_EQ (countOutside (changedPixels (shown, back), { Layout::feedbackValue }), 0u);

    EXPECT_TRUE (named (host.events(), "write").empty()) << "a value from the host is not written back to it";
    EXPECT_TRUE (host.close()) << host.outcome();
}

TEST_P (Lv2UiInHost, AHostThatDestroysItsWindowFirstStillClosesTheUiCleanly)
{
    UiHostRun host (*server, optionsFor (GetParam()));
    const auto ready = host.waitFor ("ready");
    ASSERT_TRUE (ready) << host.outcome();
    ASSERT_FALSE (paintedEditor ((unsigned long) ready->whole ("parent")).isBlank());

    host.command ("destroy-parent");
    ASSERT_TRUE (host.waitFor ("parent-destroyed")) << host.outcome();
    // The X errors the editor's window meets now are the plug-in's to swallow; the host
    // (whose Xlib handler would end the process) hears of none.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_TRUE (host.close()) << host.outcome();
    EXPECT_TRUE (host.waitFor ("closed", 1.0));
}

INSTANTIATE_TEST_SUITE_P (HostKinds, Lv2UiInHost, ::testing::ValuesIn (hostKinds),
                          [] (const ::testing::TestParamInfo<HostKind>& info) { return std::string (info.param.name); });

/** The editor's display scale in an LV2 host: ui:scaleFactor at instantiation and through
    the options interface, the user's remembered choice, and a host that refuses ui:resize.
    Each run has a settings folder of its own. */
class Lv2UiScale : public Lv2UiInHost
{
protected:
    void SetUp() override
    {
        Lv2UiInHost::SetUp();
        if (scratch != nullptr)
            ::setenv ("XDG_CONFIG_HOME", scratch->path().c_str(), 1);
    }

    void TearDown() override
    {
        ::unsetenv ("XDG_CONFIG_HOME");
        Lv2UiInHost::TearDown();
    }

    /** The editor's own window once it has painted at width x height. */
    qvhost::WindowPicture editorAt (const HostEvent& ready, int width, int height)
    {
        const auto widget = (unsigned long) ready.whole ("widget");
        qvhost::WindowPicture shown;
        for (int tries = 0; tries < 100; ++tries)
        {
            shown = paintedEditor (widget, 5.0);
            if (shown.width() == width && shown.height() == height && ! shown.isBlank())
                break;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        return shown;
    }

    static bool resizedTo (const HostEvent& e, int width, int height)
    {
        return e.whole ("width") == width && e.whole ("height") == height;
    }
};

TEST_F (Lv2UiScale, TheHostsScaleFactorSizesTheEditorAtOpeningAndLater)
{
    UiHostRun host (*server, { "--scale", "2" });
    const auto ready = host.waitFor ("ready");
    ASSERT_TRUE (ready) << host.outcome();
    EXPECT_TRUE (host.waitFor ("resize", 1.0, [] (const HostEvent& e) { return resizedTo (e, 1050, 624); }));
    EXPECT_EQ (editorAt (*ready, 1050, 624).width(), 1050);

    // A new factor while open: the UI asks for room, then shows the new scale.
    host.command ("scale 1.5");
    ASSERT_TRUE (host.waitFor ("scale")) << host.outcome();
    EXPECT_EQ (host.waitFor ("scale")->whole ("answer"), 0);
    EXPECT_TRUE (host.waitFor ("resize", 5.0, [] (const HostEvent& e) { return resizedTo (e, 788, 468); }));
    EXPECT_EQ (editorAt (*ready, 788, 468).height(), 468);
    EXPECT_TRUE (host.close()) << host.outcome();
}

TEST_F (Lv2UiScale, TheUsersRememberedChoiceOpensTheEditorAtItsSize)
{
    std::filesystem::create_directories (scratch->path() + "/Quarvel");
    std::ofstream (scratch->path() + "/Quarvel/QV-DelayTX.settings") << "editor-scale=200\n";
    UiHostRun host (*server, {});
    const auto ready = host.waitFor ("ready");
    ASSERT_TRUE (ready) << host.outcome();
    EXPECT_TRUE (host.waitFor ("resize", 1.0, [] (const HostEvent& e) { return resizedTo (e, 1050, 624); }));
    EXPECT_EQ (editorAt (*ready, 1050, 624).width(), 1050);
    EXPECT_TRUE (host.close()) << host.outcome();
}

TEST_F (Lv2UiScale, AHostThatRefusesTheResizeKeepsTheEditorWholeAtTheOldSize)
{
    UiHostRun host (*server, { "--refuse-resize" });
    const auto ready = host.waitFor ("ready");
    ASSERT_TRUE (ready) << host.outcome();

    host.command ("scale 2");
    ASSERT_TRUE (host.waitFor ("resize", 5.0, [] (const HostEvent& e) { return resizedTo (e, 1050, 624); }))
        << "asked, and refused";
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    const auto shown = editorAt (*ready, 525, 312);
    EXPECT_TRUE (qvhost::WindowPicture::loadPng (std::string (QV_TEST_SOURCE_DIR) + "/docs/editor-default.png") == shown)
        << "the whole editor at 100 %, nothing of the new scale drawn";

    // Still working: a knob turns and reports.
    const auto& knob = Layout::feedbackKnob;
    pointer->drag ((unsigned long) ready->whole ("widget"), { { knob.x + 2, knob.y + 15 }, { knob.x + 31, knob.y + 30 } }, 0.25);
    EXPECT_TRUE (host.waitFor ("write", 10.0, [] (const HostEvent& e)
                               { return (uint32_t) e.whole ("port") == feedbackPort && e.number ("value") == 1.0f; }))
        << host.outcome();
    EXPECT_TRUE (host.close()) << host.outcome();
}

using Lv2UiCycles = EditorHostFixture;

TEST_F (Lv2UiCycles, OpenCloseCyclesKeepMemoryAndXResources)
{
    const int cycles = cycleCount ("QV_LV2_UI_CYCLES", 200);
    UiHostRun host (*server, { "--cycles", std::to_string (cycles) });
    ASSERT_TRUE (host.child().waitFor (600.0)) << "the host did not finish";
    ASSERT_EQ (host.child().exitCode(), 0) << host.outcome();

    const auto events = host.events();
    const auto done = named (events, "cycles");
    ASSERT_EQ (done.size(), 1u);
    EXPECT_EQ (done[0].whole ("painted"), cycles + 1) << "every UI opened has painted";

    const CycleResources figures = cycleResources (events);
    ASSERT_TRUE (figures.complete());
    figures.report ("LV2 UI open/close", cycles, done[0].number ("seconds"));
    const HostEvent& before = figures.before;
    const HostEvent& after = figures.after;

    std::string topLevel;
    for (const auto& e : named (events, "top-level"))
        topLevel += "\n  " + e.text ("window") + " " + e.text ("width") + "x" + e.text ("height") + " mapped="
                    + e.text ("mapped") + " children=" + e.text ("children");
    // A window left behind by each cycle would make hundreds. One more at the end has been
    // seen in about one run of thirty, while this process's own X resources stayed the same
    // (so not a window of the host or the plug-in); it is tolerated, and the window list
    // is printed when it happens.
    EXPECT_LE (after.whole ("windows") - before.whole ("windows"), 1) << "top-level windows at the end:" << topLevel;
    if (after.whole ("windows") != before.whole ("windows"))
        std::printf ("windows: %ld before, %ld after; top-level at the end:%s\n", before.whole ("windows"),
                     after.whole ("windows"), topLevel.c_str());
    if (before.whole ("x-resources") >= 0)
    {
        EXPECT_EQ (after.whole ("x-connections"), before.whole ("x-connections"));
        EXPECT_LE (after.whole ("x-resources") - before.whole ("x-resources"), 8);
    }
    // A whole editor lost on every opening would be far above this.
    EXPECT_LE (after.whole ("rss-kb") - before.whole ("rss-kb"), 16 * 1024);
}

} // namespace
} // namespace edhost

namespace edhost
{
namespace
{

// The UI binary refuses, and cleanly, what it cannot show: each case instantiates it
// without an X server and must get no UI back (and no crash, no window).
struct Refusal
{
    const char* name;
    const char* pluginUri;
    bool parent;
    const char* bundle;   // null: the bundle under test
};

void PrintTo (const Refusal& r, std::ostream* out)
{
    *out << r.name;
}

class Lv2UiRefuses : public ::testing::TestWithParam<Refusal>
{
};

void ignoreWrite (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}

TEST_P (Lv2UiRefuses, ReturnsNoUi)
{
    const Refusal r = GetParam();
    const std::string bundle = r.bundle != nullptr ? std::string (r.bundle) : bundlePath();
    void* library = dlopen ((bundlePath() + "/" + Lv2Contract::uiBinary).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << dlerror();
    using Get = const LV2UI_Descriptor* (*) (uint32_t);
    auto get = reinterpret_cast<Get> (dlsym (library, "lv2ui_descriptor"));
    ASSERT_NE (get, nullptr);
    const LV2UI_Descriptor* d = get (0);
    ASSERT_NE (d, nullptr);
    EXPECT_STREQ (d->URI, Lv2Contract::uiUri);
    EXPECT_EQ (get (1), nullptr);

    // A parent window that does not exist: it is never reached, as every case fails earlier.
    LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> ((uintptr_t) 0x1234567) };
    std::vector<const LV2_Feature*> features;
    if (r.parent)
        features.push_back (&parentFeature);
    features.push_back (nullptr);

    LV2UI_Widget widget = nullptr;
    EXPECT_EQ (d->instantiate (d, r.pluginUri, bundle.c_str(), ignoreWrite, nullptr, &widget, features.data()), nullptr);
    EXPECT_EQ (widget, nullptr);
    dlclose (library);
}

const Refusal refusals[] = {
    { "OtherPlugin", "urn:example:another-plugin", true, nullptr },
    { "NoParentWindow", Lv2Contract::pluginUri, false, nullptr },
    { "NoDspBinaryForAMirror", Lv2Contract::pluginUri, true, "/nonexistent/QV-DelayTX.lv2" },
};

INSTANTIATE_TEST_SUITE_P (Cases, Lv2UiRefuses, ::testing::ValuesIn (refusals),
                          [] (const ::testing::TestParamInfo<Refusal>& info) { return std::string (info.param.name); });

} // namespace
} // namespace edhost
