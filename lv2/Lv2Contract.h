#pragma once
#include <cstdint>
#include "processor/ParameterTable.h"

class DemoJuceFilter;

/** What the LV2 plug-in's two binaries (the DSP and the UI) agree on: the
    URIs, the file names in the bundle, the port layout, and what the UI finds
    behind the instance-access handle. */
namespace Lv2Contract
{
    inline constexpr const char* pluginUri = "urn:quarvel:qv-delay-tx";
    inline constexpr const char* uiUri = "urn:quarvel:qv-delay-tx#ui";

    inline constexpr const char* bundleName = "QV-DelayTX.lv2";
    inline constexpr const char* dspBinary = "qv-delaytx-dsp.so";
    inline constexpr const char* uiBinary = "qv-delaytx-ui.so";

    /** Audio first, then the transport (an atom sequence input), then the
        36 parameters in the VST module's index order. */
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

    inline constexpr uint32_t numPorts = firstParameter + (uint32_t) ParameterTable::numParameters;
}

/** Where an editor's gestures go in the LV2 UI: it turns them into port
    writes (and gesture brackets) on the host's UI thread. */
class Lv2GestureSink
{
public:
    virtual ~Lv2GestureSink() = default;
    virtual void parameterChanged (int parameterIndex, float value) = 0;
    virtual void gestureBegin() = 0;
    virtual void gestureEnd() = 0;
};

/** What the DSP instance's handle is, as the UI sees it through the
    instance-access feature. */
class Lv2InstanceAccess
{
public:
    virtual ~Lv2InstanceAccess() = default;

    /** The instance's processor (the editor is made from it). */
    virtual DemoJuceFilter& processor() noexcept = 0;

    /** The UI's sink for the editor's gestures while the UI is open; null when it closes. */
    virtual void setGestureSink (Lv2GestureSink* sink) noexcept = 0;
};
