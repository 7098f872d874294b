// The LV2 plug-in's DSP binary: one instance wraps the same processor the VST
// module wraps and drives it the same way (prepared under processLock on
// activation, one processBlock per run with the host's own channel arrays,
// transport from the host as the processor's host position), and keeps its
// program state through the LV2 state interface as the program chunk's text.
#include "lv2/Lv2Contract.h"
#include "lv2/Lv2Transport.h"
#include "core/BlockDriver.h"
#include "core/MessageThread.h"
#include "core/ProgramDocument.h"
#include "core/StateEnvelope.h"
#include "processor/DemoJuceFilter.h"
#include "processor/HostParameters.h"
#include "processor/PortValues.h"
#include "editor/ProductInstance.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>

namespace
{
    /** The key our program state is kept under. */
    constexpr const char* programStateKey = "urn:quarvel:qv-delay-tx#programState";
}

class Lv2Instance final : public Lv2InstanceAccess,
                          public FilterNativeCallbacks
{
public:
    /** uridMap may be null: the description requires it, and every host
        that sends transport or keeps state gives it, but lv2apply
        instantiates with no features at all. Without it the instance
        processes audio and takes port values; the transport port and the
        state interface do nothing. */
    Lv2Instance (double rate, const LV2_URID_Map* uridMap)
        : transport (transportIds), sampleRate (rate > 0.0 ? rate : 44100.0), hasUridMap (uridMap != nullptr)
    {
        if (hasUridMap)
        {
            transportIds.map (*uridMap);
            atomString = uridMap->map (uridMap->handle, LV2_ATOM__String);
            programStateUrid = uridMap->map (uridMap->handle, programStateKey);
        }

        // The ports declare their ranges: no value outside them is kept,
        // from ports, the UI or a state.
        filter->setValueRange (ValuePolicy::Range::declared);

        // The rate is fixed for the instance's life: the lines get their
        // length now, not on the audio thread.
        filter->reserveForSampleRate (sampleRate);
    }

    ~Lv2Instance() override
    {
        editor.reset();
    }

    //==============================================================================
    DemoJuceFilter& processor() noexcept override { return *filter; }

    void setGestureSink (Lv2GestureSink* sink) noexcept override
    {
        gestureSink.store (sink);
    }

    void applyParameterValue (int index, float value) noexcept override
    {
        // The UI hears of the host's port values too: the ports' rule keeps
        // a stale port value from overwriting a restored state through the UI.
        ports.fromHost (index, value);
    }

    Lv2EditorHost& editorHost() override
    {
        const std::lock_guard<std::mutex> lock (editorMutex);

        if (editor == nullptr)
            editor = makeLv2EditorHost (*this);

        return *editor;
    }

    //==============================================================================
    bool queryHostPosition (HostPosition& position) override
    {
        // Asked from processBlock, on the audio thread, like everything the
        // transport holds.
        return transport.toHostPosition (position, sampleRate);
    }

    void reportParameterChange (int index, float value) override
    {
        // The processor first, then the UI that turns it into a port write.
        // The host writes that value into the port next; counted as seen, it
        // is not applied a second time, and a host value that differs from
        // the gesture's (automation back to where the port was) still is.
        if (! HostParameters::isValidIndex (index))
            return;

        HostParameters::set (*filter, index, value);
        ports.fromEditor (index, value);

        if (auto* sink = gestureSink.load())
            sink->parameterChanged (index, value);
    }

    void reportTimeModeChoice (int mode) override
    {
        beginParameterGesture();
        reportParameterChange (HostParameters::timeMode, (float) mode);
        endParameterGesture();
    }

    void beginParameterGesture() override
    {
        if (auto* sink = gestureSink.load())
            sink->gestureBegin();
    }

    void endParameterGesture() override
    {
        if (auto* sink = gestureSink.load())
            sink->gestureEnd();
    }

    //==============================================================================
    void connectPort (uint32_t port, void* data) noexcept
    {
        switch (port)
        {
            case Lv2Contract::audioInLeft:    audioIn[0] = static_cast<float*> (data); return;
            case Lv2Contract::audioInRight:   audioIn[1] = static_cast<float*> (data); return;
            case Lv2Contract::audioOutLeft:   audioOut[0] = static_cast<float*> (data); return;
            case Lv2Contract::audioOutRight:  audioOut[1] = static_cast<float*> (data); return;
            case Lv2Contract::transport:      transportPort = static_cast<const LV2_Atom_Sequence*> (data); return;
            default: break;
        }

        if (port >= Lv2Contract::firstParameter && port < Lv2Contract::numPorts)
            ports.connect ((int) (port - Lv2Contract::firstParameter), static_cast<const float*> (data));
    }

    // The driver prepares and releases under the lock each block holds (a
    // host may activate or deactivate from another thread while a block
    // runs). An activation starts from silence (LV2 asks activate to reset
    // what depends on the signal's history): no echo of what ran before a
    // deactivate. The delay lines were sized for the rate at instantiation.
    void activate()    { driver->start (sampleRate, 0, BlockDriver::History::forget); }
    void deactivate()  { driver->stop(); }

    void run (uint32_t frames)
    {
        if (! driver->isProcessing())
            activate();

        if (transportPort != nullptr && hasUridMap)
            transport.readSequence (transportPort);

        // The port values are taken under the lock, so that a save on
        // another thread (which takes them too) never interleaves with it.
        driver->process (audioIn.data(), audioOut.data(), frames, sampleRate, 0, [this] { ports.takeAtBlock(); });

        transport.advance (frames, sampleRate);
    }

    //==============================================================================
    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle)
    {
        if (! hasUridMap)
            return LV2_STATE_ERR_NO_FEATURE;

        // Hosts keep their port values beside this state (lilv saves both at
        // once) and set both again on a restore. A value the host has put in
        // a port since the last block is the one it keeps, so it is taken
        // now, as that block would take it: otherwise the state would hold
        // the value before it, and after a restore the processor would hold
        // another value than the port the host reads back. Right after a
        // restore (no block yet) the ports' values are not new ones. Only
        // ports that changed since the last block count: a value that came
        // through the UI meanwhile is not undone by one the port had before.
        {
            const juce::ScopedLock sl (filter->processLock);
            ports.takeBeforeSave();
        }

        // The document with its terminating zero.
        const auto saved = ProgramDocument::save (*filter);

        if (! saved.ok())
            return LV2_STATE_ERR_UNKNOWN;

        return store (handle, programStateUrid, saved.data(), saved.size() + 1, atomString,
                      LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    }

    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
    {
        if (! hasUridMap)
            return LV2_STATE_ERR_NO_FEATURE;

        size_t size = 0;
        uint32_t type = 0, flags = 0;
        const void* value = retrieve (handle, programStateUrid, &size, &type, &flags);

        if (value == nullptr)
            return LV2_STATE_ERR_NO_PROPERTY;

        if (type != atomString)
            return LV2_STATE_ERR_BAD_TYPE;

        // The size is the host's word: nothing is read beyond it, and a size
        // no state of ours comes near is refused before a byte is read. The
        // flags say how the host may keep the value, not how to read it;
        // the text is copied before this returns.
        if (size == 0 || size > StateEnvelope::maxStateBytes)
            return LV2_STATE_ERR_UNKNOWN;

        const auto* text = static_cast<const char*> (value);
        const size_t length = strnlen (text, size);

        // What the processor refuses changes nothing here either (not even
        // which port values count as seen).
        if (length == 0 || ! ProgramDocument::loadProgram (*filter, text, length))
            return LV2_STATE_ERR_UNKNOWN;

        // The ports may still hold the values from before the restore: the
        // next block takes them as seen instead of applying them, so only
        // values the host sets after that change the restored state.
        ports.restored();
        return LV2_STATE_SUCCESS;
    }

private:
    Lv2Transport::Urids transportIds;
    Lv2Transport transport;
    LV2_URID atomString = 0, programStateUrid = 0;
    const double sampleRate;
    const bool hasUridMap;

    ProductInstance product { *this };
    DemoJuceFilter* const filter = &product.processor();
    BlockDriver* const driver = &product.driver();

    std::array<float*, 2> audioIn {}, audioOut {};
    const LV2_Atom_Sequence* transportPort = nullptr;
    PortValues ports { *filter };

    std::atomic<Lv2GestureSink*> gestureSink { nullptr };
    std::mutex editorMutex;
    std::unique_ptr<Lv2EditorHost> editor;
};

//==============================================================================
namespace
{
    // The handle is the instance as an Lv2InstanceAccess (what the UI finds
    // behind instance-access), converted back the same way.
    LV2_Handle toHandle (Lv2Instance* instance) noexcept
    {
        return static_cast<Lv2InstanceAccess*> (instance);
    }

    Lv2Instance& fromHandle (LV2_Handle handle) noexcept
    {
        return *static_cast<Lv2Instance*> (static_cast<Lv2InstanceAccess*> (handle));
    }

    LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
    {
        const LV2_URID_Map* map = nullptr;

        for (auto f = features; f != nullptr && *f != nullptr; ++f)
            if (std::strcmp ((*f)->URI, LV2_URID__map) == 0)
                map = static_cast<const LV2_URID_Map*> ((*f)->data);

        if (map != nullptr && map->map == nullptr)
            map = nullptr;

        try
        {
            // The processor's timer and change messages (what an open editor
            // follows) need JUCE's message thread, which nothing in an LV2
            // host runs for us: the binary runs its own, as the VST module
            // does, started with the first instance. Counted as an instance
            // from here on; cleanup ends it.
            MessageThread::acquire();

            try
            {
                return toHandle (new Lv2Instance (rate, map));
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

    void connectPort (LV2_Handle handle, uint32_t port, void* data)
    {
        fromHandle (handle).connectPort (port, data);
    }

    void activate (LV2_Handle handle)
    {
        try { fromHandle (handle).activate(); }
        catch (...) {}
    }

    void run (LV2_Handle handle, uint32_t frames)
    {
        try { fromHandle (handle).run (frames); }
        catch (...) {}
    }

    void deactivate (LV2_Handle handle)
    {
        try { fromHandle (handle).deactivate(); }
        catch (...) {}
    }

    void cleanup (LV2_Handle handle)
    {
        try
        {
            // Timers fire on the message thread; deleting there means none of
            // them can be running on this instance while it goes away.
            auto* instance = &fromHandle (handle);
            MessageThread::callSync ([instance] { delete instance; });
            MessageThread::release();
        }
        catch (...)
        {
        }
    }

    LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle stateHandle,
                                uint32_t, const LV2_Feature* const*)
    {
        try { return fromHandle (handle).save (store, stateHandle); }
        catch (...) { return LV2_STATE_ERR_UNKNOWN; }
    }

    LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle stateHandle,
                                   uint32_t, const LV2_Feature* const*)
    {
        try { return fromHandle (handle).restore (retrieve, stateHandle); }
        catch (...) { return LV2_STATE_ERR_UNKNOWN; }
    }

    const LV2_State_Interface stateInterface { saveState, restoreState };

    const void* extensionData (const char* uri)
    {
        if (uri != nullptr && std::strcmp (uri, LV2_STATE__interface) == 0)
            return &stateInterface;

        return nullptr;
    }

    const LV2_Descriptor descriptor {
        Lv2Contract::pluginUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData
    };
}

extern "C" __attribute__((visibility ("default"))) const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
