// A stand-in for the LV2 DSP binary, for the UI tests of a build tree that has
// no LV2 DSP binary: the processor behind the Lv2InstanceAccess contract, its
// parameter ports read in run, and the editor host of qv_lv2_editor. It
// processes no audio and keeps no state; the real binary replaces it as soon
// as the build has one.
#include "lv2/Lv2Contract.h"
#include "plugin/FilterNativeCallbacks.h"
#include "plugin/MessageThread.h"
#include "processor/DemoJuceFilter.h"

#include <lv2/core/lv2.h>
#include <array>
#include <cstring>

namespace
{
class StubInstance : public Lv2InstanceAccess,
                     private FilterNativeCallbacks
{
public:
    StubInstance()
    {
        MessageThread::acquire();
        MessageThread::callSync ([this] { filter = std::make_unique<DemoJuceFilter>(); });
        filter->attachHost (this);
        lastSeen.fill (-1.0f);
    }

    ~StubInstance() override
    {
        editor.reset();
        MessageThread::callSync ([this] { filter.reset(); });
        MessageThread::release();
    }

    DemoJuceFilter& processor() noexcept override { return *filter; }
    void setGestureSink (Lv2GestureSink* s) noexcept override { sink = s; }
    void applyParameterValue (int index, float value) noexcept override
    {
        if (ParameterTable::isValidIndex (index))
            filter->setParameter (index, value);
    }

    Lv2EditorHost& editorHost() override
    {
        if (editor == nullptr)
            editor = makeLv2EditorHost (*this);
        return *editor;
    }

    void connect (uint32_t port, void* data)
    {
        if (port >= Lv2Contract::firstParameter && port < Lv2Contract::numPorts)
            controls[port - Lv2Contract::firstParameter] = static_cast<const float*> (data);
    }

    void run()
    {
        // A port whose value changed since the last block sets the parameter.
        for (int i = 0; i < ParameterTable::numParameters; ++i)
            if (controls[(size_t) i] != nullptr && *controls[(size_t) i] != lastSeen[(size_t) i])
            {
                lastSeen[(size_t) i] = *controls[(size_t) i];
                filter->setParameter (i, lastSeen[(size_t) i]);
            }
    }

private:
    bool queryHostPosition (HostPosition&) override { return false; }

    void reportParameterChange (int index, float value) override
    {
        filter->setParameter (index, value);
        if (sink != nullptr)
            sink->parameterChanged (index, value);
    }

    void beginParameterGesture() override
    {
        if (sink != nullptr)
            sink->gestureBegin();
    }

    void endParameterGesture() override
    {
        if (sink != nullptr)
            sink->gestureEnd();
    }

    std::unique_ptr<DemoJuceFilter> filter;
    std::unique_ptr<Lv2EditorHost> editor;
    Lv2GestureSink* sink = nullptr;
    std::array<const float*, ParameterTable::numParameters> controls {};
    std::array<float, ParameterTable::numParameters> lastSeen {};
};

LV2_Handle instantiate (const LV2_Descriptor*, double, const char*, const LV2_Feature* const*)
{
    return static_cast<Lv2InstanceAccess*> (new StubInstance());
}

StubInstance* stub (LV2_Handle h)
{
    return static_cast<StubInstance*> (static_cast<Lv2InstanceAccess*> (h));
}

void connectPort (LV2_Handle h, uint32_t port, void* data) { stub (h)->connect (port, data); }
void run (LV2_Handle h, uint32_t) { stub (h)->run(); }
void cleanup (LV2_Handle h) { delete stub (h); }
const void* extensionData (const char*) { return nullptr; }

const LV2_Descriptor descriptor { Lv2Contract::pluginUri, instantiate, connectPort, nullptr, run, nullptr, cleanup, extensionData };
}

extern "C" __attribute__((visibility ("default"))) const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
