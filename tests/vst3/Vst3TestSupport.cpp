/*
 * Provides the shared VST3 test helpers: loading the bundle through JUCE and pulling the VST3
 * interfaces out of the hosted instance, reading the text out of the module's chunks, running one
 * silent block straight into the processor, and wrapping a chunk in the bytes a VST 2 host keeps
 * as state. loadVst3 never returns null; a failure is reported through the error field, with
 * instance left null. The interfaces obtained through queryInterface are counted references that
 * ~LoadedVst3 releases; the component pointer itself is not.
 */
#include "tests/vst3/Vst3TestSupport.h"
#include "host/PresetFile.h"

namespace v3test
{
// Every failure path returns the object with error filled in, so a caller checks instance (or
// error) rather than the pointer.
std::unique_ptr<LoadedVst3> loadVst3 (double sampleRate, int blockSize)
{
    auto loaded = std::make_unique<LoadedVst3>();
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, QV_VST3_BUNDLE);
    // Zero or several types both fail, for example "found 2 plug-ins in the bundle".
    if (found.size() != 1)
    {
        loaded->error = "found " + juce::String (found.size()) + " plug-ins in the bundle";
        return loaded;
    }
    loaded->description = *found[0];
    // JUCE writes its own reason into error when it returns null.
    loaded->instance = format.createInstanceFromDescription (loaded->description, sampleRate, blockSize, loaded->error);
    if (loaded->instance == nullptr)
        return loaded;

    // JUCE hands out the component it holds; the controller, processor and unit
    // interfaces are asked of it as a host asks.
    struct ComponentOf : juce::ExtensionsVisitor
    {
        // Only a VST3 client triggers this visit; any other kind of instance leaves component
        // null.
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        void* component = nullptr;
    } visitor;
    loaded->instance->getExtensions (visitor);
    auto* unknown = static_cast<FUnknown*> (visitor.component);
    if (unknown == nullptr)
    {
        loaded->error = "JUCE gives no VST3 component";
        // Dropping the instance makes a null instance mean failure here as well.
        loaded->instance.reset();
        return loaded;
    }
    // A direct cast takes no reference, which is why the destructor releases only the three
    // queried interfaces.
    loaded->component = static_cast<Vst::IComponent*> (unknown);
    // Each interface the component supports is counted and later released; those it lacks stay
    // null and are skipped.
    unknown->queryInterface (Vst::IAudioProcessor_iid, (void**) &loaded->processor);
    unknown->queryInterface (Vst::IEditController_iid, (void**) &loaded->controller);
    unknown->queryInterface (Vst::IUnitInfo_iid, (void**) &loaded->units);
    return loaded;
}

std::string documentText (const std::vector<uint8_t>& chunk)
{
    // Anything shorter than the 8-byte envelope gives an empty string.
    if (chunk.size() < 8)
        return {};
    std::string text (chunk.begin() + 8, chunk.end());
    // Text stops at the first NUL; with none, find gives npos and the whole remainder is kept.
    return text.substr (0, text.find ('\0'));
}

std::string sessionText (const std::vector<uint8_t>& bankChunk, int currentProgram)
{
    std::string text = documentText (bankChunk);
    const std::string root = "<QV-DELAY_TX_BANK";
    // A document with any other root gives an empty string instead of a malformed insert.
    if (text.compare (0, root.size(), root) != 0)
        return {};
    // The attribute goes right after the root name, so "<QV-DELAY_TX_BANK ..." with program 3
    // becomes "<QV-DELAY_TX_BANK CurrentProgram="3" ...".
    return text.insert (root.size(), " CurrentProgram=\"" + std::to_string (currentProgram) + "\"");
}

tresult processSilence (Vst::IAudioProcessor& processor, int frames, Vst::IParameterChanges* changes,
                        Vst::IParameterChanges* outputChanges)
{
    // At least one sample each, so zero frames still hands over valid channel pointers.
    std::vector<float> left ((size_t) std::max (frames, 1)), right ((size_t) std::max (frames, 1));
    float* channels[2] = { left.data(), right.data() };
    Vst::AudioBusBuffers inputs, outputs;
    inputs.numChannels = outputs.numChannels = 2;
    // Input and output share the zeroed buffers, so the block is processed in place.
    inputs.channelBuffers32 = outputs.channelBuffers32 = channels;
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = frames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.inputParameterChanges = changes;
    data.outputParameterChanges = outputChanges;
    return processor.process (data);
}

namespace
{
    void putBigEndian (std::vector<uint8_t>& out, uint32_t v)
    {
        // Most significant byte first: 8 becomes 00 00 00 08.
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back ((uint8_t) (v >> shift));
    }

    void putText (std::vector<uint8_t>& out, const char* text, size_t size)
    {
        // Exactly size bytes, with no terminator, so "VstW" adds four bytes.
        for (size_t i = 0; i < size; ++i)
            out.push_back ((uint8_t) text[i]);
    }
}

std::vector<uint8_t> vst2HostState (const std::vector<uint8_t>& chunk, bool isBank, int32_t uniqueId, int32_t count)
{
    // The fxb/fxp bytes as the VST 2.4 host library writes preset files.
    const auto fx = (isBank ? qvhost::PresetFile::bank (uniqueId, 1, count, 0, chunk)
                            : qvhost::PresetFile::program (uniqueId, 1, count, "Program", chunk)).toBytes();
    // A 4-byte tag and three 32-bit words make a 16-byte prefix, after which the fx bytes begin.
    std::vector<uint8_t> state;
    putText (state, "VstW", 4);
    putBigEndian (state, 8);   // header size
    putBigEndian (state, 1);   // version
    putBigEndian (state, 0);   // bypass
    state.insert (state.end(), fx.begin(), fx.end());
    return state;
}
}
