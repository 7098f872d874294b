// The module's entry points: the plug-in factory (GetPluginFactory) with the
// one processor component class, and the load and unload hooks hosts call
// (ModuleEntry/ModuleExit on Linux, InitDll/ExitDll on Windows).
#include "vst3/Vst3Base.h"
#include "vst3/Vst3Identity.h"
#include "vst3/Vst3Plugin.h"
#include "core/PluginIdentity.h"

#include <cstdio>

using namespace Steinberg;

namespace
{
    const TUID processorClassId = INLINE_UID (Vst3Identity::replacementIdWord (0), Vst3Identity::replacementIdWord (1),
                                              Vst3Identity::replacementIdWord (2), Vst3Identity::replacementIdWord (3));

    // snprintf with "%s" copies at most N - 1 characters and always zero-terminates, and the text
    // is never read as a format.
    template <size_t N>
    void copyAscii (char8 (&destination)[N], const char* text) noexcept
    {
        std::snprintf (destination, N, "%s", text);
    }

    /** The factory lives as long as the module; its count only follows the host's calls. */
    class Factory final : public IPluginFactory2
    {
    public:
        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (obj == nullptr)
                return kInvalidArgument;

            // All three ids get the same pointer, because IPluginFactory2 extends the other two.
            if (vst3::isIid (iid, FUnknown_iid) || vst3::isIid (iid, IPluginFactory_iid) || vst3::isIid (iid, IPluginFactory2_iid))
            {
                *obj = static_cast<IPluginFactory2*> (this);
                // Each successful query adds one reference, which the caller's release later
                // balances.
                addRef();
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

        // The count is only tracked: nothing is deleted at zero, because the factory is the static
        // in factory().
        uint32 PLUGIN_API addRef() override { return refCount.add(); }
        uint32 PLUGIN_API release() override { return refCount.remove(); }

        tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override
        {
            if (info == nullptr)
                return kInvalidArgument;

            *info = std::remove_pointer_t<decltype (info)> ();
            copyAscii (info->vendor, PluginIdentity::vendor);
            copyAscii (info->url, Vst3Identity::vendorUrl);
            info->flags = PFactoryInfo::kNoFlags;
            return kResultOk;
        }

        // Only index 0 exists, which the index checks in getClassInfo and getClassInfo2 also
        // enforce.
        int32 PLUGIN_API countClasses() override { return 1; }

        tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override
        {
            if (index != 0 || info == nullptr)
                return kInvalidArgument;

            *info = std::remove_pointer_t<decltype (info)> ();
            std::memcpy (info->cid, processorClassId, sizeof (TUID));
            // The host may create any number of instances of the class.
            info->cardinality = PClassInfo::kManyInstances;
            copyAscii (info->category, kVstAudioEffectClass);
            copyAscii (info->name, PluginIdentity::name);
            return kResultOk;
        }

        tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
        {
            if (index != 0 || info == nullptr)
                return kInvalidArgument;

            *info = std::remove_pointer_t<decltype (info)> ();
            std::memcpy (info->cid, processorClassId, sizeof (TUID));
            info->cardinality = PClassInfo::kManyInstances;
            copyAscii (info->category, kVstAudioEffectClass);
            copyAscii (info->name, PluginIdentity::name);
            info->classFlags = 0;
            copyAscii (info->subCategories, Vst3Identity::category);
            copyAscii (info->vendor, PluginIdentity::vendor);
            char version[64];
            // For example, major 1, minor 2 and patch 3 give "1.2.3".
            std::snprintf (version, sizeof version, "%d.%d.%d", PluginIdentity::versionMajor,
                           PluginIdentity::versionMinor, PluginIdentity::versionPatch);
            copyAscii (info->version, version);
            copyAscii (info->sdkVersion, kVstVersionString);
            return kResultOk;
        }

        // Unlike a wrong cid, which answers kResultFalse, a null obj answers kInvalidArgument.
        // Apart from that one case, obj is cleared before any other return.
        tresult PLUGIN_API createInstance (FIDString cid, FIDString iid, void** obj) override
        {
            if (obj == nullptr)
                return kInvalidArgument;

            *obj = nullptr;

            if (cid == nullptr || std::memcmp (cid, processorClassId, sizeof (TUID)) != 0)
                return kResultFalse;

            // The new instance starts with one reference, its creator's.
            FUnknown* instance = Vst3Plugin::create();

            if (instance == nullptr)
                return kOutOfMemory;

            // The creator's reference goes once the host holds its own.
            const tresult result = instance->queryInterface (iid, obj);
            // If the query succeeded, the count went 1 to 2 and now drops back to 1, held by the
            // host. If it failed, it drops to 0 and Vst3Plugin::release deletes the instance.
            instance->release();
            // Any failed query is reported as kNoInterface.
            return result == kResultOk ? kResultOk : kNoInterface;
        }

    private:
        vst3::RefCount refCount;
    };

    // A function-local static is built on the first call and lives until the module unloads.
    Factory& factory()
    {
        static Factory instance;
        return instance;
    }
}

#if defined(_WIN32)
 // Exported by name through the .def file only: the 32-bit stdcall
 // GetPluginFactory gets no second, decorated export.
 #define QV_EXPORT extern "C"
#else
 #define QV_EXPORT extern "C" __attribute__((visibility ("default")))
#endif

QV_EXPORT IPluginFactory* PLUGIN_API GetPluginFactory()
{
    auto& f = factory();
    // One reference for each call, which the host's release on the returned pointer balances.
    f.addRef();
    return &f;
}

#if defined(_WIN32)
// Nothing is prepared per module: each instance acquires the message thread in Vst3Plugin::create,
// so these hooks only report success.
QV_EXPORT bool InitDll()
{
    return true;
}

QV_EXPORT bool ExitDll()
{
    return true;
}
#else
// Same as the Windows hooks: the per-instance setup happens in Vst3Plugin::create, and the module
// pointer is unused.
QV_EXPORT bool ModuleEntry (void*)
{
    return true;
}

QV_EXPORT bool ModuleExit()
{
    return true;
}
#endif
