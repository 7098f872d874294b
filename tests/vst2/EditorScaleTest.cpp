// The editor's display scale through the VST 2.4 front door, in-process with a recording
// host: the host's scale ('PreS' / 'AeCs'), the user's choice remembered in the settings
// file for later editors and instances, and hosts that refuse to resize.
#include <gtest/gtest.h>
#include "vst2/JuceVSTWrapper.h"
#include "processor/DemoJuceFilter.h"
#include "editor/DemoEditorComponent.h"
#include "editor/EditorScale.h"
#include "controls/qGUIFilmStrip.h"
#include "tests/support/MessagePump.h"
#include <X11/Xlib.h>
#include <cstdlib>
#include <vector>

using namespace vst;

namespace
{
struct ScaleHost
{
    bool acceptsSizeWindow = true;
    std::vector<std::pair<int, int>> sizeRequests;
};

ScaleHost* currentHost = nullptr;

intptr_t QV_VSTCALL hostCallback (AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float)
{
    switch (opcode)
    {
        case audioMasterVersion: return 2400;
        case audioMasterCanDo:
            return (ptr != nullptr && std::string (static_cast<const char*> (ptr)) == "sizeWindow" && currentHost->acceptsSizeWindow) ? 1 : 0;
        case audioMasterSizeWindow:
            currentHost->sizeRequests.emplace_back (index, (int) value);
            return currentHost->acceptsSizeWindow ? 1 : 0;
        default: return 0;
    }
}

using Size = std::pair<int, int>;

/** One effect of the module's own classes and its editor in a host window. */
struct Effect
{
    Effect() : wrapper (new JuceVSTWrapper (hostCallback, std::make_unique<DemoJuceFilter> (&DemoEditorComponent::create)))
    {
        dispatch (effOpen);
    }

    ~Effect() { dispatch (effClose); }

    intptr_t dispatch (int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return wrapper->getAeffect()->dispatcher (wrapper->getAeffect(), opcode, index, value, ptr, opt);
    }

    intptr_t hostScale (float factor)
    {
        return dispatch (effVendorSpecific, fourCC ('P', 'r', 'e', 'S'), fourCC ('A', 'e', 'C', 's'), nullptr, factor);
    }

    Size rect()
    {
        ERect* r = nullptr;
        if (dispatch (effEditGetRect, 0, 0, &r) == 0 || r == nullptr)
            return { 0, 0 };
        return { r->right - r->left, r->bottom - r->top };
    }

    /** The host's turn: idle, which delivers what the editor asked of the host. */
    void idle()
    {
        qvtest::pumpMessages();
        dispatch (effEditIdle);
        qvtest::pumpMessages();
    }

    ScaledEditorWindow& window() { return *wrapper->getEditorWindow(); }

    JuceVSTWrapper* wrapper;   // deletes itself on effClose
};

class EditorScaleVst : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr || display == nullptr)
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";

        // A settings folder of the test's own, empty.
        config = juce::File::createTempFile ("qv-scale-config");
        config.createDirectory();
        ::setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
        currentHost = &host;
    }

    void TearDown() override
    {
        qvtest::pumpMessages();
        currentHost = nullptr;
        config.deleteRecursively();
        ::unsetenv ("XDG_CONFIG_HOME");
        if (display != nullptr)
            XCloseDisplay (display);
    }

    /** Opens the editor in a new host window of the size the effect asks for. */
    void open (Effect& e)
    {
        const auto [w, h] = e.rect();
        const Window parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, (unsigned) w, (unsigned) h, 0, 0, 0);
        XMapWindow (display, parent);
        XSync (display, False);
        ASSERT_EQ (e.dispatch (effEditOpen, 0, 0, (void*) (uintptr_t) parent), 1);
        qvtest::pumpMessages();
    }

    /** The size of the editor's own X window as the server has it. */
    Size xSize (Effect& e)
    {
        auto* peer = e.window().getPeer();
        if (peer == nullptr)
            return { 0, 0 };
        XSync (display, False);
        XWindowAttributes a {};
        XGetWindowAttributes (display, (Window) (uintptr_t) peer->getNativeHandle(), &a);
        return { a.width, a.height };
    }

    std::string settingsText() { return EditorScale::settingsFile().loadFileAsString().toStdString(); }

    juce::ScopedJuceInitialiser_GUI juce;
    Display* display = XOpenDisplay (nullptr);
    ScaleHost host;
    juce::File config;
};

TEST_F (EditorScaleVst, TheHostsScaleSizesTheEditorBeforeAndWhileItIsOpen)
{
    Effect e;
    EXPECT_EQ (e.hostScale (2.0f), 1) << "answered as handled";
    EXPECT_EQ (e.rect(), Size (1050, 624));
    open (e);
    EXPECT_EQ (xSize (e), Size (1050, 624));
    EXPECT_EQ (e.window().getEditor()->getWidth(), 525) << "the editor keeps its size in logical units";
    EXPECT_TRUE (host.sizeRequests.empty()) << "opened at the size the host asked for: nothing to resize";

    // A new scale while open goes through audioMasterSizeWindow first.
    EXPECT_EQ (e.hostScale (1.5f), 1);
    e.idle();
    ASSERT_FALSE (host.sizeRequests.empty());
    EXPECT_EQ (host.sizeRequests.back(), Size (788, 468));
    EXPECT_EQ (xSize (e), Size (788, 468));
    EXPECT_EQ (e.rect(), Size (788, 468));

    // Factors between steps take the nearest; other vendor calls are not ours.
    EXPECT_EQ (e.hostScale (1.3f), 1);
    e.idle();
    EXPECT_EQ (e.rect(), Size (656, 390));
    EXPECT_EQ (e.dispatch (effVendorSpecific, fourCC ('P', 'r', 'e', 'S'), 0, nullptr, 2.0f), 0);
    EXPECT_EQ (e.hostScale (0.0f), 0);
    EXPECT_EQ (e.rect(), Size (656, 390));

    // The host's scale is the host's: nothing of it is remembered for the user.
    EXPECT_FALSE (EditorScale::settingsFile().exists());
}

TEST_F (EditorScaleVst, TheUsersChoiceIsRememberedForLaterEditorsAndInstances)
{
    {
        Effect e;
        EXPECT_EQ (e.rect(), Size (525, 312)) << "no host scale, no choice, no desktop hint: 100 %";
        open (e);
        e.window().chooseScale (200);
        e.idle();
        ASSERT_FALSE (host.sizeRequests.empty());
        EXPECT_EQ (host.sizeRequests.back(), Size (1050, 624));
        EXPECT_EQ (xSize (e), Size (1050, 624));
        EXPECT_TRUE (settingsText().find ("editor-scale=200") != std::string::npos) << settingsText();

        // Closed and opened again.
        e.dispatch (effEditClose);
        EXPECT_EQ (e.rect(), Size (1050, 624));
    }

    // Another instance, later.
    Effect other;
    EXPECT_EQ (other.rect(), Size (1050, 624));

    // A host's scale comes first when an editor opens; a choice in the menu still
    // applies to the open editor.
    other.hostScale (1.0f);
    EXPECT_EQ (other.rect(), Size (525, 312));
    open (other);
    EXPECT_EQ (xSize (other), Size (525, 312));
    other.window().chooseScale (150);
    other.idle();
    EXPECT_EQ (xSize (other), Size (788, 468));
    EXPECT_TRUE (settingsText().find ("editor-scale=150") != std::string::npos);
}

TEST_F (EditorScaleVst, AHostThatRefusesTheResizeKeepsAWorkingEditorAtTheOldSize)
{
    host.acceptsSizeWindow = false;
    Effect e;
    open (e);
    auto* editor = e.window().getEditor();
    e.window().chooseScale (200);
    e.idle();
    EXPECT_EQ (xSize (e), Size (525, 312));
    EXPECT_EQ (e.rect(), Size (525, 312));
    EXPECT_TRUE (editor->getTransform().isIdentity()) << "nothing drawn at the new scale";
    EXPECT_EQ (e.window().getScaleStep(), 100);

    // Still the whole editor, working: a host change reaches it.
    auto* feedback = dynamic_cast<qGUIFilmStrip*> (editor->findChildWithID ("fFeedbackLeft"));
    ASSERT_NE (feedback, nullptr);
    const int frameBefore = feedback->getFrameIndex();
    e.wrapper->getAeffect()->setParameter (e.wrapper->getAeffect(), 14, 0.75f);
    qvtest::pumpMessagesFor (200);
    EXPECT_NE (feedback->getFrameIndex(), frameBefore);

    // The same with a host that can resize but says no. (The choice above was
    // remembered: this editor opens at 200 %.)
    host.acceptsSizeWindow = true;
    Effect accepting;
    open (accepting);
    EXPECT_EQ (xSize (accepting), Size (1050, 624));
    host.acceptsSizeWindow = false;
    accepting.window().chooseScale (175);
    accepting.idle();
    EXPECT_EQ (xSize (accepting), Size (1050, 624));
    EXPECT_EQ (accepting.window().getScaleStep(), 200);
}

TEST_F (EditorScaleVst, ABadSettingsFileIsIgnoredAndReplacedOnlyByAChoice)
{
    EditorScale::settingsFile().getParentDirectory().createDirectory();
    EditorScale::settingsFile().replaceWithText ("theme=dark\neditor-scale=300\n", false, false, "\n");
    Effect e;
    EXPECT_EQ (e.rect(), Size (525, 312));
    EXPECT_EQ (settingsText(), "theme=dark\neditor-scale=300\n") << "left as it was";

    open (e);
    e.window().chooseScale (125);
    e.idle();
    EXPECT_EQ (xSize (e), Size (656, 390));
    EXPECT_EQ (settingsText(), "theme=dark\neditor-scale=125\n") << "other lines kept";
}
}
