// The CLAP module's face: the exported clap_entry, the plug-in factory with
// its one descriptor, and the records of operations the host calls, each of
// which finds its ClapInstance and keeps every exception on this side.
#include "clap/ClapAbi.h"
#include "clap/ClapEditor.h"
#include "clap/ClapPlugin.h"
#include "clap/ClapPresets.h"
#include "core/ProgramDocument.h"
#include "core/MessageThread.h"
#include "core/PluginIdentity.h"

#include <cstring>
#include <string>

using namespace clap;

namespace
{
    // Declared before descriptor in this translation unit, so it is initialized first and c_str()
    // points at built text for the module's life. Numbers 1, 2 and 3 give "1.2.3".
    const std::string versionText = std::to_string (PluginIdentity::versionMajor) + "."
                                  + std::to_string (PluginIdentity::versionMinor) + "."
                                  + std::to_string (PluginIdentity::versionPatch);

    // The nullptr ends the list the host reads.
    const char* const features[] = { "audio-effect", "delay", "stereo", nullptr };

    // The only descriptor the factory gives out. Its id is what factoryCreate compares and what
    // discovered presets name. The three empty strings fill url, manual_url and support_url, in
    // field order.
    const PluginDescriptor descriptor {
        interfaceVersion,
        "com.quarvel.qv-delay-tx",
        PluginIdentity::name,
        PluginIdentity::vendor,
        "",
        "",
        "",
        versionText.c_str(),
        "Stereo delay: two lines with pre-delay, feedback, tempo sync, ping-pong, filters and pan",
        features
    };

    /** Runs fn, answering fallback when it throws: nothing crosses into the host. */
    template <typename Result, typename Fn>
    Result guarded (Result fallback, Fn&& fn) noexcept
    {
        // Any exception of any type becomes fallback, so the C caller only ever sees a value.
        try { return fn(); }
        catch (...) { return fallback; }
    }

    // For operations that return nothing, the exception is dropped.
    template <typename Fn>
    void guarded (Fn&& fn) noexcept
    {
        try { fn(); }
        catch (...) {}
    }

    ClapInstance& instanceOf (const Plugin* plugin) noexcept { return ClapInstance::of (plugin); }

    //==========================================================================
    // audio-ports: one stereo input and one stereo output, processed in place if the host likes.
    uint32_t QV_CLAPCALL portCount (const Plugin*, bool) { return 1; }

    // Only index 0 exists in each direction. Zeroing first makes every field not set below zero,
    // and strncpy writes at most size − 1 chars, so the name stays terminated.
    bool QV_CLAPCALL portGet (const Plugin*, uint32_t index, bool isInput, AudioPortInfo* info)
    {
        if (index != 0 || info == nullptr)
            return false;

        std::memset (info, 0, sizeof *info);
        info->id = 0;
        std::strncpy (info->name, isInput ? "Stereo In" : "Stereo Out", sizeof info->name - 1);
        info->flags = audioPortIsMain;
        info->channel_count = 2;
        info->port_type = portStereo;
        info->in_place_pair = 0;
        return true;
    }

    // Positional: count, then get, as PluginAudioPorts orders them.
    const PluginAudioPorts audioPorts { portCount, portGet };

    //==========================================================================
    uint32_t QV_CLAPCALL paramCount (const Plugin*) { return (uint32_t) HostParameterTable::count; }

    // A null info is refused through && before the instance is reached.
    bool QV_CLAPCALL paramInfo (const Plugin* p, uint32_t index, ParamInfo* info)
    {
        return info != nullptr && guarded (false, [&] { return instanceOf (p).parameterInfo (index, *info); });
    }

    // Same pattern: a null out-pointer answers false without calling the instance.
    bool QV_CLAPCALL paramValue (const Plugin* p, Id id, double* value)
    {
        return value != nullptr && guarded (false, [&] { return instanceOf (p).parameterValue (id, *value); });
    }

    // buffer and capacity go to valueToText as given.
    bool QV_CLAPCALL paramValueToText (const Plugin* p, Id id, double value, char* buffer, uint32_t capacity)
    {
        return guarded (false, [&] { return instanceOf (p).valueToText (id, value, buffer, capacity); });
    }

    bool QV_CLAPCALL paramTextToValue (const Plugin* p, Id id, const char* text, double* value)
    {
        return value != nullptr && guarded (false, [&] { return instanceOf (p).textToValue (id, text, *value); });
    }

    // flush answers nothing, so an exception simply ends the call.
    void QV_CLAPCALL paramFlush (const Plugin* p, const InputEvents* in, const OutputEvents* out)
    {
        guarded ([&] { instanceOf (p).flush (in, out); });
    }

    // Six functions in PluginParams' member order.
    const PluginParams params { paramCount, paramInfo, paramValue, paramValueToText, paramTextToValue, paramFlush };

    //==========================================================================
    bool QV_CLAPCALL stateSave (const Plugin* p, const OStream* stream)
    {
        // A null stream is false; otherwise the instance writes its state into it.
        return stream != nullptr && guarded (false, [&] { return instanceOf (p).saveState (*stream); });
    }

    bool QV_CLAPCALL stateLoad (const Plugin* p, const IStream* stream)
    {
        // Same for loading: false for a null stream or when loadState throws.
        return stream != nullptr && guarded (false, [&] { return instanceOf (p).loadState (*stream); });
    }

    const PluginState state { stateSave, stateLoad };

    //==========================================================================
    uint32_t QV_CLAPCALL latencyGet (const Plugin*) { return 0; }
    // Every instance reports 0 frames of latency.
    const PluginLatency latency { latencyGet };

    uint32_t QV_CLAPCALL tailGet (const Plugin* p)
    {
        // If tailFrames throws, the host is told there is no tail (0).
        return guarded ((uint32_t) 0, [&] { return instanceOf (p).tailFrames(); });
    }
    const PluginTail tail { tailGet };

    // Offline or in real time, the processing is the same.
    bool QV_CLAPCALL renderHasHardRealtimeRequirement (const Plugin*) { return false; }
    // The two known modes are accepted and nothing is stored; any other value is refused.
    bool QV_CLAPCALL renderSet (const Plugin*, RenderMode mode) { return mode == renderRealtime || mode == renderOffline; }
    const PluginRender render { renderHasHardRealtimeRequirement, renderSet };

    //==========================================================================
    // preset-load: the starter presets inside the plug-in, and program preset files.
    bool QV_CLAPCALL presetFromLocation (const Plugin* p, uint32_t kind, const char* location, const char* loadKey)
    {
        return guarded (false, [&]
        {
            // The load runs first; whatever the outcome, the host is told below where it offers a
            // listener.
            auto& instance = instanceOf (p);
            const bool loaded = instance.loadPreset (kind, location, loadKey);

            // The host hears how it went, where it listens (on this, its main thread).
            const Host* host = instance.host();
            // A null get_extension means no listener, and no report.
            const auto* listener = host->get_extension != nullptr
                                 ? static_cast<const HostPresetLoad*> (host->get_extension (host, extPresetLoad)) : nullptr;

            // At most one callback fires: loaded on success, on_error (code 0) on failure, each
            // only if the listener has it.
            if (listener != nullptr && loaded && listener->loaded != nullptr)
                listener->loaded (host, kind, location, loadKey);
            else if (listener != nullptr && ! loaded && listener->on_error != nullptr)
                listener->on_error (host, kind, location, loadKey, 0, "not a program preset of QV-Delay TX");

            return loaded;
        });
    }
    // pluginExtension registers this table under both the current and the compat preset-load id.
    const PluginPresetLoad presetLoad { presetFromLocation };

    //==========================================================================
    void QV_CLAPCALL timerFired (const Plugin* p, Id id)
    {
        guarded ([&]
        {
            // Before guiCreate or after guiDestroy there is no editor, and the timer event is
            // dropped.
            if (auto* editor = instanceOf (p).editor())
                editor->onTimer (id);
        });
    }
    const PluginTimerSupport timerSupport { timerFired };

    void QV_CLAPCALL fdReady (const Plugin* p, int fd, uint32_t flags)
    {
        guarded ([&]
        {
            // Descriptor events are dropped the same way when there is no editor.
            if (auto* editor = instanceOf (p).editor())
                editor->onFd (fd, flags);
        });
    }
    const PluginPosixFdSupport posixFdSupport { fdReady };

    //==========================================================================
    bool QV_CLAPCALL guiIsApiSupported (const Plugin*, const char* api, bool isFloating)
    {
        return ClapEditorHost::isApiSupported (api, isFloating);
    }

    bool QV_CLAPCALL guiPreferredApi (const Plugin*, const char** api, bool* isFloating)
    {
        // Either out-pointer may be null and is then skipped. The call answers true in every case.
        if (api != nullptr)
            *api = ClapEditorHost::preferredApi();
        if (isFloating != nullptr)
            *isFloating = false;
        return true;
    }

    bool QV_CLAPCALL guiCreate (const Plugin* p, const char* api, bool isFloating)
    {
        return guarded (false, [&]
        {
            auto& instance = instanceOf (p);

            // Refused for a foreign api, a floating window, or a call off the host's main thread.
            // The editor is created only on that thread.
            if (! ClapEditorHost::isApiSupported (api, isFloating) || ! instance.onHostMainThread())
                return false;

            return instance.createEditor();
        });
    }

    void QV_CLAPCALL guiDestroy (const Plugin* p)
    {
        guarded ([&] { instanceOf (p).destroyEditor(); });
    }

    // Shared by the gui calls that need an editor: false when there is none, when fn fails, or on
    // an exception.
    template <typename Fn>
    bool withEditor (const Plugin* p, Fn&& fn)
    {
        return guarded (false, [&]
        {
            auto* editor = instanceOf (p).editor();
            return editor != nullptr && fn (*editor);
        });
    }

    bool QV_CLAPCALL guiSetScale (const Plugin* p, double scale)
    {
        return withEditor (p, [&] (ClapEditorHost& e) { return e.setScale (scale); });
    }

    bool QV_CLAPCALL guiGetSize (const Plugin* p, uint32_t* width, uint32_t* height)
    {
        return width != nullptr && height != nullptr
            && withEditor (p, [&] (ClapEditorHost& e) { return e.getSize (*width, *height); });
    }

    // The size is fixed, matching setSize, which accepts only the current size.
    bool QV_CLAPCALL guiCanResize (const Plugin*) { return false; }

    bool QV_CLAPCALL guiResizeHints (const Plugin*, GuiResizeHints* hints)
    {
        // Hints come from the identity's fixed size, so they are given even before an editor
        // exists. In field order they refuse resizing both ways and keep the editorWidth :
        // editorHeight ratio.
        if (hints == nullptr)
            return false;

        *hints = { false, false, true, (uint32_t) PluginIdentity::editorWidth, (uint32_t) PluginIdentity::editorHeight };
        return true;
    }

    // Whatever the host proposes is overwritten with the editor's own size.
    bool QV_CLAPCALL guiAdjustSize (const Plugin* p, uint32_t* width, uint32_t* height)
    {
        // The one size there is.
        return width != nullptr && height != nullptr
            && withEditor (p, [&] (ClapEditorHost& e) { return e.getSize (*width, *height); });
    }

    bool QV_CLAPCALL guiSetSize (const Plugin* p, uint32_t width, uint32_t height)
    {
        return withEditor (p, [&] (ClapEditorHost& e) { return e.setSize (width, height); });
    }

    bool QV_CLAPCALL guiSetParent (const Plugin* p, const Window* window)
    {
        return window != nullptr && withEditor (p, [&] (ClapEditorHost& e) { return e.setParent (*window); });
    }

    // Transient parents are for floating windows, which are never offered, and a suggested title
    // is ignored.
    bool QV_CLAPCALL guiSetTransient (const Plugin*, const Window*) { return false; }
    void QV_CLAPCALL guiSuggestTitle (const Plugin*, const char*) {}

    bool QV_CLAPCALL guiShow (const Plugin* p)
    {
        return withEditor (p, [] (ClapEditorHost& e) { return e.show(); });
    }

    bool QV_CLAPCALL guiHide (const Plugin* p)
    {
        return withEditor (p, [] (ClapEditorHost& e) { return e.hide(); });
    }

    // Fifteen functions in PluginGui's member order, the count the layout check pins.
    const PluginGui gui { guiIsApiSupported, guiPreferredApi, guiCreate, guiDestroy, guiSetScale, guiGetSize,
                          guiCanResize, guiResizeHints, guiAdjustSize, guiSetSize, guiSetParent, guiSetTransient,
                          guiSuggestTitle, guiShow, guiHide };

    //==========================================================================
    // The plug-in record's operations.
    bool QV_CLAPCALL pluginInit (const Plugin* p)
    {
        return guarded (false, [&] { return instanceOf (p).init(); });
    }

    void QV_CLAPCALL pluginDestroy (const Plugin* p)
    {
        guarded ([&]
        {
            // Timers and change messages run on the message thread; deleting
            // there means none of them is running on this instance meanwhile.
            auto* instance = &instanceOf (p);
            // The editor is torn down first, on this thread, while the instance still exists.
            instance->destroyEditor();
            MessageThread::callSync ([instance] { delete instance; });
            // Balances the MessageThread::acquire made in factoryCreate for this instance.
            MessageThread::release();
        });
    }

    bool QV_CLAPCALL pluginActivate (const Plugin* p, double rate, uint32_t minFrames, uint32_t maxFrames)
    {
        return guarded (false, [&] { return instanceOf (p).activate (rate, minFrames, maxFrames); });
    }

    void QV_CLAPCALL pluginDeactivate (const Plugin* p)
    {
        guarded ([&] { instanceOf (p).deactivate(); });
    }

    bool QV_CLAPCALL pluginStartProcessing (const Plugin* p)
    {
        return guarded (false, [&] { return instanceOf (p).startProcessing(); });
    }

    void QV_CLAPCALL pluginStopProcessing (const Plugin* p)
    {
        guarded ([&] { instanceOf (p).stopProcessing(); });
    }

    void QV_CLAPCALL pluginReset (const Plugin* p)
    {
        guarded ([&] { instanceOf (p).reset(); });
    }

    ProcessStatus QV_CLAPCALL pluginProcess (const Plugin* p, const Process* process)
    {
        // A null process gives processError without reaching the instance, and so does any
        // exception.
        if (process == nullptr)
            return processError;

        return guarded (processError, [&] { return instanceOf (p).process (*process); });
    }

    const void* QV_CLAPCALL pluginExtension (const Plugin*, const char* id)
    {
        if (id == nullptr)
            return nullptr;

        struct Entry { const char* id; const void* table; };
        // Built once, on the first call. Lookup is a linear strcmp scan, and an unknown id gives
        // nullptr. preset-load appears twice so both of its ids return the same table, and
        // posix-fd-support is offered only outside Windows.
        static const Entry entries[] = {
            { extAudioPorts, &audioPorts }, { extParams, &params }, { extState, &state },
            { extLatency, &latency }, { extTail, &tail }, { extRender, &render },
            { extTimerSupport, &timerSupport }, { extGui, &gui },
#if ! defined(_WIN32)
            { extPosixFdSupport, &posixFdSupport },
#endif
            { extPresetLoad, &presetLoad }, { extPresetLoadCompat, &presetLoad }
        };

        for (const auto& e : entries)
            if (std::strcmp (id, e.id) == 0)
                return e.table;

        return nullptr;
    }

    void QV_CLAPCALL pluginOnMainThread (const Plugin* p)
    {
        guarded ([&] { instanceOf (p).onMainThread(); });
    }

    //==========================================================================
    uint32_t QV_CLAPCALL factoryCount (const PluginFactory*) { return 1; }

    // Any index but 0 gives nullptr.
    const PluginDescriptor* QV_CLAPCALL factoryDescriptor (const PluginFactory*, uint32_t index)
    {
        return index == 0 ? &descriptor : nullptr;
    }

    const Plugin* QV_CLAPCALL factoryCreate (const PluginFactory*, const Host* host, const char* pluginId)
    {
        // Nothing is created for a null host or id, an id other than descriptor.id, or a host
        // version that versionIsCompatible rejects.
        if (host == nullptr || pluginId == nullptr || std::strcmp (pluginId, descriptor.id) != 0
            || ! versionIsCompatible (host->clap_version))
            return nullptr;

        try
        {
            // Counted as an instance from here on; destroy ends it.
            MessageThread::acquire();

            // The inner try releases what acquire took if construction fails. A throw from acquire
            // itself reaches the outer catch with nothing to release.
            try
            {
                auto* instance = new ClapInstance (host, &descriptor);
                // The instance holds its Plugin record. The const is cast away to point its ten
                // operations at the guarded wrappers above.
                auto* record = const_cast<Plugin*> (instance->plugin());
                record->init = pluginInit;
                record->destroy = pluginDestroy;
                record->activate = pluginActivate;
                record->deactivate = pluginDeactivate;
                record->start_processing = pluginStartProcessing;
                record->stop_processing = pluginStopProcessing;
                record->reset = pluginReset;
                record->process = pluginProcess;
                record->get_extension = pluginExtension;
                record->on_main_thread = pluginOnMainThread;
                return record;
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

    // Three functions in PluginFactory's order: count, descriptor, create.
    const PluginFactory factory { factoryCount, factoryDescriptor, factoryCreate };

    //==========================================================================
    // The preset discovery factory: one provider, which tells the host of the
    // starter presets inside the plug-in and reads program preset files.
    const PresetProviderDescriptor presetProviderDescriptor {
        interfaceVersion, "com.quarvel.qv-delay-tx.presets", "QV-Delay TX presets", PluginIdentity::vendor
    };

    // The abi "clap" and the plug-in's id tell the host which plug-in loads the presets found.
    const UniversalPluginId presetPluginId { "clap", descriptor.id };

    // Each receiver call is optional and skipped when null. Only factory content names the vendor
    // as creator.
    void describePreset (const PresetMetadataReceiver& receiver, uint32_t flags)
    {
        if (receiver.add_plugin_id != nullptr)
            receiver.add_plugin_id (&receiver, &presetPluginId);
        if (receiver.set_flags != nullptr)
            receiver.set_flags (&receiver, flags);
        if (receiver.add_creator != nullptr && (flags & presetIsFactoryContent) != 0)
            receiver.add_creator (&receiver, PluginIdentity::vendor);
    }

    bool QV_CLAPCALL providerInit (const PresetProvider* provider)
    {
        return guarded (false, [&]
        {
            // provider_data is the indexer that presetFactoryCreate stored.
            const auto* indexer = static_cast<const PresetIndexer*> (provider->provider_data);

            if (indexer->declare_filetype != nullptr)
            {
                const PresetFiletype fxp { "QV-Delay TX program", "A program preset file (.fxp) of QV-Delay TX", "fxp" };
                indexer->declare_filetype (indexer, &fxp);
            }

            // Without declare_location the starter presets cannot be listed, so init fails, even
            // if the filetype was already declared.
            if (indexer->declare_location == nullptr)
                return false;

            // Fields are flags, name, kind and location. A location inside the plug-in has no
            // path, hence nullptr.
            const PresetLocation starters { presetIsFactoryContent, "QV-Delay TX starter presets", presetLocationPlugin, nullptr };
            return indexer->declare_location (indexer, &starters);
        });
    }

    void QV_CLAPCALL providerDestroy (const PresetProvider* provider)
    {
        // Deletes the provider that presetFactoryCreate made with new.
        delete provider;
    }

    bool QV_CLAPCALL providerMetadata (const PresetProvider*, uint32_t kind, const char* location,
                                       const PresetMetadataReceiver* receiver)
    {
        // begin_preset is required, since without it no preset can be reported.
        if (receiver == nullptr || receiver->begin_preset == nullptr)
            return false;

        return guarded (false, [&]
        {
            std::string name;
            const uint8_t* chunk = nullptr;
            size_t chunkSize = 0;

            if (kind == presetLocationPlugin)
            {
                // Each embedded file that parses as a program, and that the receiver begins with
                // its stem as load key, gets metadata. A file that fails is skipped, and the call
                // still answers true.
                for (size_t i = 0; i < ClapPresets::count(); ++i)
                {
                    const auto& preset = ClapPresets::file (i);

                    if (ProgramDocument::readProgramFile (preset.bytes, preset.size, name, chunk, chunkSize)
                        && receiver->begin_preset (receiver, name.c_str(), preset.stem))
                        describePreset (*receiver, presetIsFactoryContent);
                }

                return true;
            }

            // One preset per file, loaded without a key.
            juce::MemoryBlock bytes;

            // Any other kind, or a file readProgramFile rejects under the maxStateBytes limit it
            // is given, is reported through on_error (code 0) when offered.
            if (kind != presetLocationFile
                || ! ProgramDocument::readProgramFile (location, ClapInstance::maxStateBytes, bytes, name, chunk, chunkSize))
            {
                if (receiver->on_error != nullptr)
                    receiver->on_error (receiver, 0, "not a program preset file of QV-Delay TX");
                return false;
            }

            // No load key, since a file location holds one preset.
            if (receiver->begin_preset (receiver, name.c_str(), nullptr))
                describePreset (*receiver, presetIsUserContent);
            return true;
        });
    }

    // The provider offers no extensions.
    const void* QV_CLAPCALL providerExtension (const PresetProvider*, const char*) { return nullptr; }

    uint32_t QV_CLAPCALL presetFactoryCount (const PresetDiscoveryFactory*) { return 1; }

    const PresetProviderDescriptor* QV_CLAPCALL presetFactoryDescriptor (const PresetDiscoveryFactory*, uint32_t index)
    {
        return index == 0 ? &presetProviderDescriptor : nullptr;
    }

    const PresetProvider* QV_CLAPCALL presetFactoryCreate (const PresetDiscoveryFactory*, const PresetIndexer* indexer,
                                                           const char* providerId)
    {
        // Only this file's one provider id is created.
        if (indexer == nullptr || providerId == nullptr || std::strcmp (providerId, presetProviderDescriptor.id) != 0)
            return nullptr;

        try
        {
            // Fields are descriptor, provider_data, init, destroy, get_metadata and get_extension.
            // The cast drops const to fit the indexer into provider_data.
            return new PresetProvider { &presetProviderDescriptor, const_cast<PresetIndexer*> (indexer), providerInit,
                                        providerDestroy, providerMetadata, providerExtension };
        }
        catch (...)
        {
            // A failed allocation gives the host nullptr.
            return nullptr;
        }
    }

    const PresetDiscoveryFactory presetFactory { presetFactoryCount, presetFactoryDescriptor, presetFactoryCreate };

    //==========================================================================
    bool QV_CLAPCALL entryInit (const char*) { return true; }

    // Instances stop the message thread when the last one goes; an unload
    // with instances still open is handled where the module is unloaded.
    void QV_CLAPCALL entryDeinit() {}

    // The plug-in factory, or for either preset-discovery id the preset factory. A null or unknown
    // id gives nullptr.
    const void* QV_CLAPCALL entryFactory (const char* id)
    {
        if (id == nullptr)
            return nullptr;

        if (std::strcmp (id, pluginFactoryId) == 0)
            return &factory;

        if (std::strcmp (id, presetDiscoveryFactoryId) == 0 || std::strcmp (id, presetDiscoveryFactoryIdCompat) == 0)
            return &presetFactory;

        return nullptr;
    }
}

#if defined(_WIN32)
 // extern "C" keeps the name clap_entry unmangled, and the export attribute makes the symbol
 // visible outside the module.
 #define QV_CLAP_EXPORT extern "C" __declspec(dllexport)
#else
 #define QV_CLAP_EXPORT extern "C" __attribute__((visibility ("default")))
#endif

// The one exported symbol. Its fields follow PluginEntry: version, init, deinit, get_factory.
QV_CLAP_EXPORT const PluginEntry clap_entry { interfaceVersion, entryInit, entryDeinit, entryFactory };
