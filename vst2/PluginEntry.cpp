// The module's entry point, exported as VSTPluginMain and main, and its
// load/unload hooks.
#include "core/HostWindowOps.h"
#include "vst2/JuceVSTWrapper.h"
#include "core/MessageThread.h"
#include "processor/DemoJuceFilter.h"
#include "editor/DemoEditorComponent.h"

#if defined(_WIN32)
 #define QV_EXPORT extern "C" __declspec(dllexport)
#else
 #define QV_EXPORT extern "C" __attribute__((visibility ("default")))
#endif

QV_EXPORT vst::AEffect* QV_VSTCALL VSTPluginMain (vst::HostCallback hostCallback)
{
    try
    {
        // Counted as an instance from here on; JuceVSTWrapper::release ends it.
        MessageThread::acquire();

        try
        {
            if (hostCallback == nullptr || hostCallback (nullptr, vst::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
            {
                MessageThread::release();
                return nullptr;
            }

            auto processor = std::make_unique<DemoJuceFilter> (&DemoEditorComponent::create);
            auto* wrapper = new JuceVSTWrapper (hostCallback, std::move (processor));
            return wrapper->getAeffect();
        }
        catch (...)
        {
            MessageThread::release();
            return nullptr;
        }
    }
    catch (...)
    {
        return nullptr;
    }
}

#if ! defined(_WIN32)
// Older Linux hosts look for "main". Declaring a function of that name with
// this signature is what the VST convention asks for, not a program entry.
QV_EXPORT vst::AEffect* QV_VSTCALL qv_main_entry (vst::HostCallback hostCallback) __asm__ ("main");
QV_EXPORT vst::AEffect* QV_VSTCALL qv_main_entry (vst::HostCallback hostCallback)
{
    return VSTPluginMain (hostCallback);
}
#endif
