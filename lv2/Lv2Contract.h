#pragma once
#include <cstdint>
#include <memory>
#include "core/PluginIdentity.h"
#include "processor/HostParameterTable.h"

class DemoJuceFilter;

/** What the LV2 plug-in's two binaries (the DSP and the UI) agree on: the
    URIs, the file names in the bundle, the port layout, and what the UI finds
    behind the instance-access handle. */
namespace Lv2Contract
{
    inline constexpr const char* pluginUri = "urn:quarvel:qv-delay-tx";
    inline constexpr const char* uiUri = "urn:quarvel:qv-delay-tx#ui";

    /** The bundle's version as LV2 has it: lv2:minorVersion.lv2:microVersion
        (the major version is the URI's). LV2 takes an odd minor version, and
        0, for a development build that hosts may hide, so a release has an
        even one. Made from the plug-in's version so that it grows with it:
        100 x major + 2 x minor, then the patch (1.1.0 gives 102.0). */
    inline constexpr int minorVersion = 100 * PluginIdentity::versionMajor + 2 * PluginIdentity::versionMinor;
    inline constexpr int microVersion = PluginIdentity::versionPatch;
    static_assert (PluginIdentity::versionMinor >= 0 && PluginIdentity::versionMinor < 50,
                   "a minor version of 50 would give the next major version's LV2 version");

    inline constexpr const char* bundleName = "QV-DelayTX.lv2";
    inline constexpr const char* dspBinary = "qv-delaytx-dsp.so";
    inline constexpr const char* uiBinary = "qv-delaytx-ui.so";

    /** Audio first, then the transport (an atom sequence input), then the
        36 parameters in the VST module's index order, then the time mode
        (HostParameterTable: the parameters added after the 36). */
    enum Port : uint32_t
    {
        audioInLeft,
        audioInRight,
        audioOutLeft,
        audioOutRight,
        transport,
        firstParameter
    };

    constexpr uint32_t parameterPort (int parameterIndex) noexcept
    {
        return firstParameter + (uint32_t) parameterIndex;
    }

    inline constexpr uint32_t numPorts = firstParameter + (uint32_t) HostParameterTable::count;
}

/** Where an editor's gestures go while an LV2 UI is open: the UI turns them
    into port writes (and touch brackets) on the host's UI thread. */
class Lv2GestureSink
{
public:
    virtual ~Lv2GestureSink() = default;
    virtual void parameterChanged (int parameterIndex, float value) = 0;
    virtual void gestureBegin() = 0;
    virtual void gestureEnd() = 0;
    /** The editor wants its window to be width x height (a new scale):
        true when the host made it so. */
    virtual bool resizeWindow (int, int) { return false; }
};

/** The editor of one instance, shown inside an LV2 host's window. It lives in
    the DSP binary (which holds JUCE, the processor and the window hosting);
    the UI binary only calls these operations, all on the host's UI thread. */
class Lv2EditorHost
{
public:
    virtual ~Lv2EditorHost() = default;

    /** Opens the editor inside the host's parent window (an X11 Window);
        false when it cannot. Until close, the editor's gestures reach sink,
        always on a thread the host calls the UI on (open, idle, close). */
    virtual bool open (unsigned long parentWindow, Lv2GestureSink& sink) = 0;

    /** The host's display scale (ui:scaleFactor, 1.0 = 100 %), before or
        after open; 0 withdraws it. */
    virtual void setHostScale (double factor) = 0;

    /** The editor window (an X11 Window), 0 when closed. */
    virtual unsigned long window() const = 0;

    virtual void getSize (int& width, int& height) const = 0;

    /** The host's UI thread lends itself: pending gestures and a wanted
        resize are delivered. */
    virtual void idle() = 0;

    virtual void close() = 0;
};

/** What the DSP instance's handle is, as the UI sees it through the
    instance-access feature: the LV2_Handle that instantiate returns is
    exactly a Lv2InstanceAccess* (converted to the interface before it is
    made a void*), so the UI converts the feature's pointer straight back. */
class Lv2InstanceAccess
{
public:
    virtual ~Lv2InstanceAccess() = default;

    /** The instance's processor (what the editor is made from). */
    virtual DemoJuceFilter& processor() noexcept = 0;

    /** Where the processor's reports of user gestures go while a UI is open
        (null when none is); reportParameterChange, begin and end are
        forwarded to it after the processor has the value. */
    virtual void setGestureSink (Lv2GestureSink* sink) noexcept = 0;

    /** A value the host sent the UI for a parameter port: the processor takes it. */
    virtual void applyParameterValue (int parameterIndex, float value) noexcept = 0;

    /** The instance's editor host (made on first use, kept until the instance goes). */
    virtual Lv2EditorHost& editorHost() = 0;
};

/** Made by the editor side (lv2/ui, library qv_lv2_editor) for an instance. */
std::unique_ptr<Lv2EditorHost> makeLv2EditorHost (Lv2InstanceAccess& instance);
