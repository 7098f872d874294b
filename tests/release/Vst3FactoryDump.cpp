// Prints, as JSON, what a VST3 bundle's factory tells a host once its Linux
// module is loaded: the factory info and every class with its PClassInfo2
// fields. The module-info test compares the bundle's moduleinfo.json with it.
//
//   qv_vst3_factory_dump BUNDLE.vst3
#include "pluginterfaces/base/ipluginbase.h"

#include <dlfcn.h>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace Steinberg;

namespace
{
    std::string quoted (const char* text)
    {
        std::string out = "\"";
        for (const char* c = text; *c != 0; ++c)
        {
            if (*c == '"' || *c == '\\')
                out += '\\';
            if ((unsigned char) *c < 0x20)
            {
                char escape[8];
                // The eight-byte buffer holds the six characters of the escape plus the
                // terminating nul.
                std::snprintf (escape, sizeof escape, "\\u%04x", (unsigned) (unsigned char) *c);
                out += escape;
                continue;
            }
            out += *c;
        }
        return out + "\"";
    }

    // The sixteen TUID bytes become 32 uppercase hex digits with no separators; the uint8 cast
    // keeps a signed char from sign-extending, so each byte prints as 00 to FF, and hex holds two
    // digits plus the nul.
    std::string idText (const TUID id)
    {
        std::string text;
        char hex[3];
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
    // Exit status 2 means bad usage; every loading or factory failure below returns 1.
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: qv_vst3_factory_dump BUNDLE.vst3\n");
        return 2;
    }

    const std::filesystem::path bundle = argv[1];
    // Only the x86_64-linux module is tried, named after the bundle's stem, so Foo.vst3 gives
    // Contents/x86_64-linux/Foo.so.
    const auto module = bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so");
    // RTLD_NOW resolves every symbol at load time, so an unresolved dependency fails here and
    // dlerror says why.
    void* handle = dlopen (module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        std::fprintf (stderr, "qv_vst3_factory_dump: %s\n", dlerror());
        return 1;
    }

    auto moduleEntry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry"));
    auto moduleExit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()> (dlsym (handle, "GetPluginFactory"));
    // Short-circuiting calls ModuleEntry only once all three symbols are found, and a false return
    // from it also counts as failure.
    if (moduleEntry == nullptr || moduleExit == nullptr || getFactory == nullptr || ! moduleEntry (handle))
    {
        std::fprintf (stderr, "qv_vst3_factory_dump: %s lacks the VST3 entry points\n", module.c_str());
        return 1;
    }

    IPluginFactory* factory = getFactory();
    PFactoryInfo factoryInfo {};
    if (factory == nullptr || factory->getFactoryInfo (&factoryInfo) != kResultOk)
    {
        std::fprintf (stderr, "qv_vst3_factory_dump: no factory info\n");
        return 1;
    }

    // factory2 stays null when the factory lacks IPluginFactory2; every class is then reported on
    // stderr instead of printed.
    IPluginFactory2* factory2 = nullptr;
    factory->queryInterface (IPluginFactory2_iid, reinterpret_cast<void**> (&factory2));

    std::printf ("{\n  \"vendor\": %s,\n  \"url\": %s,\n  \"email\": %s,\n  \"flags\": %d,\n  \"classes\": [",
                 quoted (factoryInfo.vendor).c_str(), quoted (factoryInfo.url).c_str(), quoted (factoryInfo.email).c_str(),
                 (int) factoryInfo.flags);

    // A class without PClassInfo2 does not stop the dump: it is reported, skipped, and makes the
    // exit status 1.
    int status = 0;
    for (int32 c = 0; c < factory->countClasses(); ++c)
    {
        PClassInfo2 info {};
        if (factory2 == nullptr || factory2->getClassInfo2 (c, &info) != kResultOk)
        {
            std::fprintf (stderr, "qv_vst3_factory_dump: class %d has no PClassInfo2\n", (int) c);
            status = 1;
            continue;
        }
        // The leading comma goes before every class whose index is above zero.
        std::printf ("%s\n    {\"cid\": \"%s\", \"category\": %s, \"name\": %s, \"vendor\": %s, \"version\": %s, "
                     "\"sdkVersion\": %s, \"subCategories\": %s, \"classFlags\": %u, \"cardinality\": %d}",
                     c > 0 ? "," : "", idText (info.cid).c_str(), quoted (info.category).c_str(), quoted (info.name).c_str(),
                     quoted (info.vendor).c_str(), quoted (info.version).c_str(), quoted (info.sdkVersion).c_str(),
                     quoted (info.subCategories).c_str(), (unsigned) info.classFlags, (int) info.cardinality);
    }
    std::printf ("\n  ]\n}\n");

    // The interface from queryInterface is released, then the factory, and ModuleExit runs before
    // dlclose so the module tears down while its code is still mapped.
    if (factory2 != nullptr)
        factory2->release();
    factory->release();
    moduleExit();
    dlclose (handle);
    return status;
}
