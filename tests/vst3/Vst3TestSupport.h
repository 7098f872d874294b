#pragma once
// What the VST3 tests share: the bundle loaded through JUCE's VST3 hosting, the VST 2.4
// module through qv_hostlib for comparison, and small host-side objects (a memory stream,
// parameter change queues) for driving the component directly.
#include <juce_audio_processors/juce_audio_processors.h>
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace v3test
{
using namespace Steinberg;

/** An object the test owns on its stack: the host's reference counting does nothing. */
template <typename Interface>
struct Unowned : Interface
{
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (std::memcmp (iid, FUnknown_iid, sizeof (TUID)) == 0 || std::memcmp (iid, ownIid(), sizeof (TUID)) == 0)
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    /** The interface's own ID. */
    virtual const int8* ownIid() const = 0;
};

/** A stream over bytes in memory, as hosts hand state in and out. */
struct MemoryStream final : Unowned<IBStream>
{
    const int8* ownIid() const override { return IBStream_iid; }

    std::vector<uint8_t> bytes;
    size_t position = 0;

    MemoryStream() = default;
    explicit MemoryStream (std::vector<uint8_t> content) : bytes (std::move (content)) {}
    explicit MemoryStream (const std::string& text) : bytes (text.begin(), text.end()) {}

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const size_t n = position < bytes.size() ? std::min ((size_t) std::max (0, numBytes), bytes.size() - position) : 0;
        if (n > 0)
            std::memcpy (buffer, bytes.data() + position, n);
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = (int32) n;
        return kResultOk;
    }
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        const auto* p = static_cast<const uint8_t*> (buffer);
        if (numBytes <= 0)
            numBytes = 0;
        else if (position + (size_t) numBytes > bytes.size())
            bytes.resize (position + (size_t) numBytes);
        if (numBytes > 0)
            std::memcpy (bytes.data() + position, p, (size_t) numBytes);
        position += (size_t) numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? (int64) position : (int64) bytes.size();
        if (base + pos < 0)
            return kResultFalse;
        position = (size_t) (base + pos);
        if (result != nullptr)
            *result = (int64) position;
        return kResultOk;
    }
    tresult PLUGIN_API tell (int64* pos) override
    {
        *pos = (int64) position;
        return kResultOk;
    }
    std::string text() const { return std::string (bytes.begin(), bytes.end()); }
};

struct ParamQueue final : Unowned<Vst::IParamValueQueue>
{
    const int8* ownIid() const override { return Vst::IParamValueQueue_iid; }

    Vst::ParamID id = 0;
    std::vector<std::pair<int32, double>> points;

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }
    tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= (int32) points.size())
            return kResultFalse;
        offset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint (int32 offset, Vst::ParamValue value, int32& index) override
    {
        index = (int32) points.size();
        points.emplace_back (offset, value);
        return kResultOk;
    }
};

/** The changes of one block, queue by queue in the order they were first used. */
struct ParamChanges final : Unowned<Vst::IParameterChanges>
{
    const int8* ownIid() const override { return Vst::IParameterChanges_iid; }

    std::vector<std::unique_ptr<ParamQueue>> queues;

    void add (Vst::ParamID id, int32 offset, double value)
    {
        for (auto& q : queues)
            if (q->id == id)
            {
                q->points.emplace_back (offset, value);
                return;
            }
        queues.push_back (std::make_unique<ParamQueue>());
        queues.back()->id = id;
        queues.back()->points.emplace_back (offset, value);
    }
    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < (int32) queues.size() ? queues[(size_t) index].get() : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        index = (int32) queues.size();
        queues.push_back (std::make_unique<ParamQueue>());
        queues.back()->id = id;
        return queues.back().get();
    }
};

/** The bundle loaded by JUCE's VST3 hosting, with the plug-in's own interfaces beside it. */
struct LoadedVst3
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IUnitInfo* units = nullptr;
    juce::PluginDescription description;
    juce::String error;

    ~LoadedVst3()
    {
        for (FUnknown* i : { (FUnknown*) processor, (FUnknown*) controller, (FUnknown*) units })
            if (i != nullptr)
                i->release();
        instance.reset();
    }
};

std::unique_ptr<LoadedVst3> loadVst3 (double sampleRate = 48000.0, int blockSize = 512);

/** The VST 2.4 module's program chunk document text (the chunk without its envelope). */
std::string documentText (const std::vector<uint8_t>& chunk);

/** The VST3 state a session keeps: the VST 2.4 module's bank chunk document with the
    chosen program's number as the root's CurrentProgram attribute. */
std::string sessionText (const std::vector<uint8_t>& bankChunk, int currentProgram);

/** One block of silence straight into the component, with these changes (and a place for
    the changes the plug-in reports back). */
tresult processSilence (Vst::IAudioProcessor& processor, int frames, Vst::IParameterChanges* changes,
                        Vst::IParameterChanges* outputChanges = nullptr);

/** A state as hosts keep it from a VST 2 plug-in: 'VstW', its header, then an fxb bank
    chunk or an fxp program chunk around the module's chunk. */
std::vector<uint8_t> vst2HostState (const std::vector<uint8_t>& chunk, bool isBank, int32_t uniqueId, int32_t numPrograms);
}
