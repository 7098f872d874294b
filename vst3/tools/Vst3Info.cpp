// Shows what a host sees of a VST3 bundle: loads its Linux module through
// the entry points, asks the factory for its classes and one instance for
// its buses, parameters and program list, and prints them.
//
//   qv-vst3-info BUNDLE.vst3
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <dlfcn.h>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace Steinberg;

namespace
{
    std::string narrow (const Vst::TChar* text)
    {
        std::string out;
        for (; *text != 0; ++text)
            out += *text < 128 ? (char) *text : '?';
        return out;
    }

    std::string idText (const TUID id)
    {
        std::string text;
        char hex[3];
        // The 16 bytes become 32 upper-case hex digits in byte order; hex holds two digits and the
        // terminator.
        for (int i = 0; i < 16; ++i)
        {
            std::snprintf (hex, sizeof hex, "%02X", (unsigned) (uint8) id[i]);
            text += hex;
        }
        return text;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: qv-vst3-info BUNDLE.vst3\n");
        // Exit status 2 is wrong usage; 1 is a module that cannot be loaded or a class that gives
        // no instance.
        return 2;
    }

    const std::filesystem::path bundle = argv[1];
    // The module name is the bundle's stem: Foo.vst3 gives Foo.vst3/Contents/x86_64-linux/Foo.so.
    const auto module = bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so");
    // RTLD_NOW resolves every symbol while loading, so a module with unresolved symbols fails here
    // rather than mid-listing.
    void* handle = dlopen (module.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        std::fprintf (stderr, "qv-vst3-info: %s\n", dlerror());
        return 1;
    }

    auto moduleEntry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry"));
    auto moduleExit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()> (dlsym (handle, "GetPluginFactory"));

    // ModuleEntry runs only once all three symbols are found, and its false answer counts as a
    // missing entry point.
    if (moduleEntry == nullptr || moduleExit == nullptr || getFactory == nullptr || ! moduleEntry (handle))
    {
        std::fprintf (stderr, "qv-vst3-info: %s lacks the VST3 entry points\n", module.c_str());
        return 1;
    }

    // Set to 1 when a class gives no instance, while the other classes are still listed.
    int status = 0;
    IPluginFactory* factory = getFactory();
    PFactoryInfo factoryInfo;
    factory->getFactoryInfo (&factoryInfo);
    std::printf ("Module:      %s\nVendor:      %s\n", module.c_str(), factoryInfo.vendor);

    for (int32 c = 0; c < factory->countClasses(); ++c)
    {
        PClassInfo info;
        factory->getClassInfo (c, &info);
        std::printf ("Class:       %s (%s)\nClass ID:    %s\n", info.name, info.category, idText (info.cid).c_str());

        void* obj = nullptr;
        if (factory->createInstance (info.cid, Vst::IComponent_iid, &obj) != kResultOk || obj == nullptr)
        {
            std::printf ("             (no instance)\n");
            status = 1;
            continue;
        }

        auto* component = static_cast<Vst::IComponent*> (obj);
        // Initialised with no host context, as a host that offers none would.
        component->initialize (nullptr);
        std::printf ("Audio buses: %d in, %d out\n", component->getBusCount (Vst::kAudio, Vst::kInput),
                     component->getBusCount (Vst::kAudio, Vst::kOutput));

        Vst::IEditController* controller = nullptr;
        // The controller is asked of the component itself, so parameters show only for a component
        // that is also its own controller.
        if (component->queryInterface (Vst::IEditController_iid, (void**) &controller) == kResultOk && controller != nullptr)
        {
            std::printf ("Parameters:  %d\n", controller->getParameterCount());
            for (int32 i = 0; i < controller->getParameterCount(); ++i)
            {
                Vst::ParameterInfo p;
                controller->getParameterInfo (i, p);
                Vst::String128 text;
                // The default is printed as the plug-in's own display text for its normalized
                // default value.
                controller->getParamStringByValue (p.id, p.defaultNormalizedValue, text);
                std::printf ("  %4u  %-24s %-22s default %s%s\n", p.id, narrow (p.title).c_str(), narrow (p.shortTitle).c_str(),
                             narrow (text).c_str(), (p.flags & Vst::ParameterInfo::kIsProgramChange) != 0 ? "  (program change)" : "");
            }
            Vst::IUnitInfo* units = nullptr;
            if (component->queryInterface (Vst::IUnitInfo_iid, (void**) &units) == kResultOk && units != nullptr)
            {
                Vst::ProgramListInfo list;
                // Only the first program list is shown.
                if (units->getProgramListCount() > 0 && units->getProgramListInfo (0, list) == kResultOk)
                    std::printf ("Programs:    %d in the list \"%s\"\n", list.programCount, narrow (list.name).c_str());
                units->release();
            }
            // References go in reverse order of taking: units, controller, then the component
            // after terminate.
            controller->release();
        }

        component->terminate();
        component->release();
    }

    // The factory goes before ModuleExit and dlclose, so no plug-in object is used after the
    // module is unloaded.
    factory->release();
    moduleExit();
    dlclose (handle);
    return status;
}
