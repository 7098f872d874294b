// qv-delaytx-ui.so: the LV2 UI binary. It holds no JUCE and draws nothing
// itself: the editor is made and hosted by the DSP binary (which has JUCE,
// the processor and the window hosting), and this side only drives it
// through Lv2EditorHost and turns the editor's gestures into port writes.
//
// Two ways to reach the DSP side:
// - instance access (what most hosts offer): the host hands over the DSP
//   instance's handle, which is a Lv2InstanceAccess*. The editor then shows
//   the very processor that runs the audio.
// - without it (hosts that keep the UI apart from the DSP instance): the
//   bundle's DSP binary is opened here and a private instance is made that
//   never processes audio; it only mirrors the parameter values the host
//   sends. That mirror knows nothing the host tells the running instance
//   beyond the parameter ports: no tempo or transport (the tempo display
//   stays at its idle state), no state or program restored outside the
//   ports. Gestures still become port writes, so the host and the real
//   instance hear of them as usual.
#include "lv2/Lv2Contract.h"

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <lv2/options/options.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#define QV_UI_EXPORT extern "C" __attribute__((visibility ("default")))

namespace
{
/** Opens the bundle's DSP binary for a private, non-processing instance. */
class MirrorInstance
{
public:
    MirrorInstance (const char* bundlePath, const LV2_Feature* const* features)
    {
        std::string path = bundlePath != nullptr ? bundlePath : "";

        if (! path.empty() && path.back() != '/')
            path += '/';

        path += Lv2Contract::dspBinary;

        // A host that runs the plug-in in this process has the binary open
        // already: the same copy (and JUCE) is used, not a second one.
        library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

        if (library == nullptr)
            return;

        using DescriptorFunction = const LV2_Descriptor* (*) (uint32_t);
        const auto getDescriptor = reinterpret_cast<DescriptorFunction> (dlsym (library, "lv2_descriptor"));

        for (uint32_t i = 0; getDescriptor != nullptr; ++i)
        {
            const LV2_Descriptor* d = getDescriptor (i);

            if (d == nullptr)
                break;

            if (std::strcmp (d->URI, Lv2Contract::pluginUri) == 0)
            {
                descriptor = d;
                break;
            }
        }

        // The host's features (urid:map above all) serve the mirror too; the
        // rate only matters for audio, which the mirror never runs.
        if (descriptor != nullptr)
            handle = descriptor->instantiate (descriptor, 48000.0, bundlePath, features);
    }

    ~MirrorInstance()
    {
        if (handle != nullptr && descriptor->cleanup != nullptr)
            descriptor->cleanup (handle);

        if (library != nullptr)
            dlclose (library);
    }

    Lv2InstanceAccess* access() const noexcept { return static_cast<Lv2InstanceAccess*> (handle); }

private:
    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
};

/** One UI: the editor shown in the host's window, its gestures sent as port writes. */
class Ui : public Lv2GestureSink
{
public:
    Ui (LV2UI_Write_Function writeFunction, LV2UI_Controller controllerToUse)
        : write (writeFunction), controller (controllerToUse)
    {
        touched.reserve ((size_t) HostParameterTable::count);
    }

    ~Ui() override
    {
        if (instance != nullptr)
            instance->editorHost().close();

        mirror.reset();
    }

    bool start (const char* bundlePath, const LV2_Feature* const* features, LV2UI_Widget* widget)
    {
        void* parent = nullptr;
        void* accessHandle = nullptr;
        const LV2_Options_Option* options = nullptr;

        for (int i = 0; features != nullptr && features[i] != nullptr; ++i)
        {
            const char* uri = features[i]->URI;

            if (std::strcmp (uri, LV2_UI__parent) == 0)
                parent = features[i]->data;
            else if (std::strcmp (uri, LV2_INSTANCE_ACCESS_URI) == 0)
                accessHandle = features[i]->data;
            else if (std::strcmp (uri, LV2_UI__resize) == 0)
                resize = static_cast<const LV2UI_Resize*> (features[i]->data);
            else if (std::strcmp (uri, LV2_UI__touch) == 0)
                touch = static_cast<const LV2UI_Touch*> (features[i]->data);
            else if (std::strcmp (uri, LV2_OPTIONS__options) == 0)
                options = static_cast<const LV2_Options_Option*> (features[i]->data);
            else if (std::strcmp (uri, LV2_URID__map) == 0)
            {
                if (auto* map = static_cast<const LV2_URID_Map*> (features[i]->data); map != nullptr && map->map != nullptr)
                {
                    scaleFactorUrid = map->map (map->handle, LV2_UI__scaleFactor);
                    floatUrid = map->map (map->handle, LV2_ATOM__Float);
                    doubleUrid = map->map (map->handle, LV2_ATOM__Double);
                }
            }
        }

        // An X11 UI lives inside the host's window; without one there is nowhere to draw.
        if (parent == nullptr)
            return false;

        if (accessHandle != nullptr)
        {
            instance = static_cast<Lv2InstanceAccess*> (accessHandle);
        }
        else
        {
            mirror.reset (new (std::nothrow) MirrorInstance (bundlePath, features));
            instance = mirror != nullptr ? mirror->access() : nullptr;
        }

        if (instance == nullptr)
            return false;

        auto& editor = instance->editorHost();
        editor.setHostScale (0.0);
        applyOptions (options);

        if (! editor.open ((unsigned long) reinterpret_cast<uintptr_t> (parent), *this))
        {
            instance = nullptr;
            return false;
        }

        int width = 0, height = 0;
        editor.getSize (width, height);

        if (resize != nullptr && resize->ui_resize != nullptr)
            resize->ui_resize (resize->handle, width, height);

        *widget = reinterpret_cast<LV2UI_Widget> ((uintptr_t) editor.window());
        return true;
    }

    void portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        if (format != 0 || size != sizeof (float) || buffer == nullptr || port < Lv2Contract::firstParameter
            || port >= Lv2Contract::numPorts)
            return;

        float value;
        std::memcpy (&value, buffer, sizeof (float));

        // With instance access the DSP's run sets the same value as well; the
        // editor follows the processor either way.
        instance->applyParameterValue ((int) (port - Lv2Contract::firstParameter), value);
    }

    /** The host's options: ui:scaleFactor sets the editor's scale. */
    uint32_t applyOptions (const LV2_Options_Option* options)
    {
        for (auto* o = options; o != nullptr && o->key != 0; ++o)
        {
            if (o->key != scaleFactorUrid || scaleFactorUrid == 0 || o->value == nullptr)
                continue;

            double factor = 0.0;

            if (o->type == floatUrid && o->size == sizeof (float))
            {
                float f;
                std::memcpy (&f, o->value, sizeof f);
                factor = f;
            }
            else if (o->type == doubleUrid && o->size == sizeof (double))
                std::memcpy (&factor, o->value, sizeof factor);
            else
                return LV2_OPTIONS_ERR_BAD_VALUE;

            if (instance != nullptr)
                instance->editorHost().setHostScale (factor);
        }

        return LV2_OPTIONS_SUCCESS;
    }

    bool resizeWindow (int width, int height) override
    {
        // LV2 says 0 for success.
        return resize != nullptr && resize->ui_resize != nullptr
               && resize->ui_resize (resize->handle, width, height) == 0;
    }

    int idle()
    {
        instance->editorHost().idle();
        return 0;
    }

    // Lv2GestureSink: on a thread the host calls the UI on (or the plug-in's
    // message thread for a host that never calls idle).
    void parameterChanged (int parameterIndex, float value) override
    {
        if (! HostParameterTable::isValidIndex (parameterIndex))
            return;

        const uint32_t port = Lv2Contract::parameterPort (parameterIndex);

        // Each parameter a gesture moves is grabbed once, before its first value.
        if (gestureDepth > 0 && std::find (touched.begin(), touched.end(), port) == touched.end())
        {
            touched.push_back (port);

            if (touch != nullptr && touch->touch != nullptr)
                touch->touch (touch->handle, port, true);
        }

        write (controller, port, sizeof (float), 0, &value);
    }

    void gestureBegin() override { ++gestureDepth; }

    void gestureEnd() override
    {
        if (gestureDepth == 0 || --gestureDepth > 0)
            return;

        if (touch != nullptr && touch->touch != nullptr)
            for (const auto port : touched)
                touch->touch (touch->handle, port, false);

        touched.clear();
    }

private:
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Touch* touch = nullptr;
    const LV2UI_Resize* resize = nullptr;
    LV2_URID scaleFactorUrid = 0, floatUrid = 0, doubleUrid = 0;

    Lv2InstanceAccess* instance = nullptr;
    std::unique_ptr<MirrorInstance> mirror;

    int gestureDepth = 0;
    std::vector<uint32_t> touched;   // ports grabbed by the open gesture, in order
};

LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                          LV2UI_Write_Function writeFunction, LV2UI_Controller controller,
                          LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    if (pluginUri == nullptr || std::strcmp (pluginUri, Lv2Contract::pluginUri) != 0 || writeFunction == nullptr
        || widget == nullptr)
        return nullptr;

    try
    {
        auto ui = std::make_unique<Ui> (writeFunction, controller);

        if (! ui->start (bundlePath, features, widget))
            return nullptr;

        return ui.release();
    }
    catch (...)
    {
        return nullptr;
    }
}

void cleanup (LV2UI_Handle handle)
{
    delete static_cast<Ui*> (handle);
}

void portEvent (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    static_cast<Ui*> (handle)->portEvent (port, size, format, buffer);
}

uint32_t getOptions (LV2_Handle, LV2_Options_Option*)
{
    return LV2_OPTIONS_ERR_UNKNOWN;
}

uint32_t setOptions (LV2_Handle handle, const LV2_Options_Option* options)
{
    try
    {
        return static_cast<Ui*> (handle)->applyOptions (options);
    }
    catch (...)
    {
        return LV2_OPTIONS_ERR_UNKNOWN;
    }
}

int idle (LV2UI_Handle handle)
{
    return static_cast<Ui*> (handle)->idle();
}

const void* extensionData (const char* uri)
{
    static const LV2UI_Idle_Interface idleInterface { idle };

    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idleInterface;

    static const LV2_Options_Interface optionsInterface { getOptions, setOptions };

    if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
        return &optionsInterface;

    return nullptr;
}

const LV2UI_Descriptor descriptor { Lv2Contract::uiUri, instantiate, cleanup, portEvent, extensionData };
}

QV_UI_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
