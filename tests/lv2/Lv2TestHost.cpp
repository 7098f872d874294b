/*
 * A small lilv host for the tests. Lv2World loads the plug-in from its built bundle and owns the
 * URID map and every URI node it creates. Lv2Instance instantiates the plug-in from that world,
 * wires fixed buffers and its own controls array to the ports, activates it, and runs it block by
 * block. A queued Transport is forged into the transport port as a time:Position at the start of
 * the next block only. State is reached two ways: directly through the plug-in's state interface
 * with store/retrieve callbacks, or through lilv's state functions, which read and write port
 * values through the portValue and setPortValue callbacks. Each instance does all of this through
 * the world it was made with: its plug-in, URID map and URI nodes.
 */
#include "tests/lv2/Lv2TestHost.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace qvlv2
{
namespace
{
    // Must match the URI in the bundle's description, or the world finds no plug-in.
    constexpr const char* pluginUri = "urn:quarvel:qv-delay-tx";

    // Port layout: audio in L/R, audio out L/R, transport, then the parameters.
    constexpr uint32_t inLeftPort = 0, inRightPort = 1, outLeftPort = 2, outRightPort = 3, transportPort = 4,
                       firstParameterPort = 5;
}

std::string bundlePath()
{
    // QV_BUILD_DIR in the environment overrides the build directory compiled in.
    const char* dir = std::getenv ("QV_BUILD_DIR");
    return std::string (dir != nullptr ? dir : QV_TEST_BUILD_DIR) + "/QV-DelayTX.lv2";
}

//==============================================================================
UridMap::UridMap()
{
    // The handles point at this object, so a UridMap must stay where it is once its features are
    // handed out. A copy would still send calls to the original.
    mapFeature.handle = this;
    mapFeature.map = [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); };
    unmapFeature.handle = this;
    unmapFeature.unmap = [] (LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridMap*> (h)->unmap (id); };
}

// Ids are 1-based positions in uris, so 0 is never returned. The search is linear. For example,
// the first URI mapped gets 1, a new second one gets 2, and mapping the first again returns 1.
LV2_URID UridMap::map (const char* uri)
{
    const auto found = std::find (uris.begin(), uris.end(), uri);
    if (found != uris.end())
        return (LV2_URID) (found - uris.begin()) + 1;
    uris.emplace_back (uri);
    return (LV2_URID) uris.size();
}

const char* UridMap::unmap (LV2_URID id) const
{
    // Any id outside 1..size, including 0, unmaps to nullptr.
    return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
}

//==============================================================================
Lv2World::Lv2World()
{
    world = lilv_world_new();
    // An absolute path with a trailing slash, because lilv treats a bundle URI as a directory.
    std::string bundle = std::filesystem::absolute (bundlePath()).string() + "/";
    LilvNode* bundleUri = lilv_new_file_uri (world, nullptr, bundle.c_str());
    lilv_world_load_bundle (world, bundleUri);
    lilv_node_free (bundleUri);
    // Stays nullptr if the bundle lacks the plug-in; the tests check this before going on.
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri (pluginUri));
}

Lv2World::~Lv2World()
{
    for (auto* n : nodes)
        lilv_node_free (n);
    lilv_world_free (world);
}

// Every call allocates a new node, even for text seen before. All of them are freed only when the
// world is destroyed.
const LilvNode* Lv2World::uri (const char* text)
{
    nodes.push_back (lilv_new_uri (world, text));
    return nodes.back();
}

//==============================================================================
Lv2Instance::Lv2Instance (Lv2World& w, double sampleRate, bool withUridMap, bool inPlace) : world (w)
{
    // In place, the outputs share the input buffers, so the plug-in writes over the input it
    // reads.
    outL = inPlace ? inL.data() : outBufferL.data();
    outR = inPlace ? inR.data() : outBufferR.data();

    // Without a plug-in, or when instantiation fails below, the constructor returns early and
    // leaves instance null.
    if (world.plugin == nullptr)
        return;

    const LV2_Feature mapFeature { LV2_URID__map, &world.urids.mapFeature };
    const LV2_Feature unmapFeature { LV2_URID__unmap, &world.urids.unmapFeature };
    // A null-terminated list. The structs are local, but the handles they point to live in
    // world.urids.
    const LV2_Feature* features[] = { &mapFeature, &unmapFeature, nullptr };
    // Without the URID map no features are passed at all, which is how lv2apply instantiates.
    instance = lilv_plugin_instantiate (world.plugin, sampleRate, withUridMap ? features : nullptr);

    if (instance == nullptr)
        return;

    // Defaults from the description, as hosts take them.
    std::vector<float> defaults (lilv_plugin_get_num_ports (world.plugin), 0.0f);
    // Defaults come from the description, as hosts take them. Only the parameter ports are copied,
    // shifted by firstParameterPort.
    lilv_plugin_get_port_ranges_float (world.plugin, nullptr, nullptr, defaults.data());
    for (int i = 0; i < numParameters; ++i)
        controls[(size_t) i] = defaults[firstParameterPort + (size_t) i];

    lilv_instance_connect_port (instance, inLeftPort, inL.data());
    lilv_instance_connect_port (instance, inRightPort, inR.data());
    lilv_instance_connect_port (instance, outLeftPort, outL);
    lilv_instance_connect_port (instance, outRightPort, outR);
    lilv_instance_connect_port (instance, transportPort, transportBuffer.data());
    // Each parameter port reads its own slot in controls, so a write there is seen by the plug-in
    // on the next run.
    for (int i = 0; i < numParameters; ++i)
        lilv_instance_connect_port (instance, firstParameterPort + (uint32_t) i, &controls[(size_t) i]);

    // Activated once here. The destructor deactivates before freeing, to keep the
    // activate/deactivate pairing.
    lilv_instance_activate (instance);
}

Lv2Instance::~Lv2Instance()
{
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

void Lv2Instance::deactivate()
{
    if (instance != nullptr)
        lilv_instance_deactivate (instance);
}

void Lv2Instance::activate()
{
    if (instance != nullptr)
        lilv_instance_activate (instance);
}

void Lv2Instance::sendTransport (const Transport& t)
{
    // Only queued here; run forges it into the next block.
    pending = t;
    transportPending = true;
}

void Lv2Instance::run (const float* inLeft, const float* inRight, float* outLeft, float* outRight, uint32_t frames)
{
    // Longer blocks would overflow the fixed port buffers.
    if (frames > inL.size())
        throw std::runtime_error ("block too long for the test host");

    auto& urids = world.urids;
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &urids.mapFeature);
    // The sequence is rebuilt in transportBuffer on every run. With nothing pending it stays
    // empty, so a position reaches the plug-in once, at frame 0 of one block.
    lv2_atom_forge_set_buffer (&forge, transportBuffer.data(), transportBuffer.size());
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);

    if (transportPending)
    {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time (&forge, 0);
        // A time:Position object with id 0, carrying frame, speed, bar, barBeat, beatUnit and
        // beatsPerBar. beatsPerMinute is added only when withTempo is set.
        lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_TIME__Position));
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__frame));
        lv2_atom_forge_long (&forge, pending.frame);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__speed));
        lv2_atom_forge_float (&forge, (float) pending.speed);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__bar));
        lv2_atom_forge_long (&forge, pending.bar);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__barBeat));
        lv2_atom_forge_float (&forge, (float) pending.barBeat);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beatUnit));
        lv2_atom_forge_int (&forge, pending.beatUnit);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beatsPerBar));
        lv2_atom_forge_float (&forge, pending.beatsPerBar);
        if (pending.withTempo)
        {
            lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beatsPerMinute));
            lv2_atom_forge_float (&forge, (float) pending.beatsPerMinute);
        }
        lv2_atom_forge_pop (&forge, &object);
        // Cleared so later blocks carry no position.
        transportPending = false;
    }

    lv2_atom_forge_pop (&forge, &sequence);

    // Inputs are copied into the connected buffers. In place, the plug-in's output then replaces
    // these copies.
    std::copy (inLeft, inLeft + frames, inL.begin());
    std::copy (inRight, inRight + frames, inR.begin());
    lilv_instance_run (instance, frames);
    std::copy (outL, outL + frames, outLeft);
    std::copy (outR, outR + frames, outRight);
}

void Lv2Instance::render (const std::vector<float>& left, const std::vector<float>& right,
                          std::vector<float>& outLeft, std::vector<float>& outRight, uint32_t block)
{
    outLeft.assign (left.size(), 0.0f);
    outRight.assign (right.size(), 0.0f);

    // Cuts the signal into blocks with a shorter last one. For example, 22050 frames at 4096 run
    // as five blocks of 4096 and then 1570. The right channel is assumed to be as long as the
    // left.
    for (size_t start = 0; start < left.size(); start += block)
    {
        const auto n = (uint32_t) std::min<size_t> (block, left.size() - start);
        run (left.data() + start, right.data() + start, outLeft.data() + start, outRight.data() + start, n);
    }
}

//==============================================================================
namespace
{
    const LV2_State_Interface* stateInterface (LilvInstance* instance)
    {
        // Null when the plug-in offers no state interface; saveDirect and restoreDirect both test
        // for it.
        return static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    }

    // What the retrieve callback hands to the plug-in for the one key being restored.
    struct RestoreSource
    {
        UridMap* urids;
        LV2_URID key, type;
        const std::vector<uint8_t>* bytes;
        // Can differ from bytes->size(), so a test can claim zero or huge sizes while passing the
        // same bytes.
        size_t reportedSize;
    };
}

Lv2Instance::SavedValue Lv2Instance::saveDirect()
{
    SavedValue saved;
    const auto* iface = stateInterface (instance);
    if (iface == nullptr)
        return saved;

    struct Sink
    {
        SavedValue* saved;
        UridMap* urids;
    } sink { &saved, &world.urids };

    // A captureless lambda, so it converts to the C function pointer. Each stored value replaces
    // the previous one, and key and type are unmapped back to URI strings.
    const auto store = [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t flags)
    {
        auto& s = *static_cast<Sink*> (h);
        s.saved->key = s.urids->unmap (key);
        s.saved->type = s.urids->unmap (type);
        s.saved->flags = flags;
        const auto* bytes = static_cast<const uint8_t*> (value);
        s.saved->bytes.assign (bytes, bytes + size);
        return LV2_STATE_SUCCESS;
    };

    const LV2_Feature mapFeature { LV2_URID__map, &world.urids.mapFeature };
    const LV2_Feature* features[] = { &mapFeature, nullptr };
    // The plug-in is asked for a POD, portable value and is given only the map feature.
    saved.status = iface->save (lilv_instance_get_handle (instance), store, &sink,
                                LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
    return saved;
}

LV2_State_Status Lv2Instance::restoreDirect (const std::string& key, const std::string& type, const std::vector<uint8_t>& bytes)
{
    return restoreDirect (key, type, bytes, bytes.size());
}

LV2_State_Status Lv2Instance::restoreDirect (const std::string& key, const std::string& type, const std::vector<uint8_t>& bytes,
                                             size_t reportedSize)
{
    const auto* iface = stateInterface (instance);
    if (iface == nullptr)
        return LV2_STATE_ERR_UNKNOWN;

    RestoreSource source { &world.urids, world.urids.map (key.c_str()), world.urids.map (type.c_str()), &bytes, reportedSize };

    // Answers only the one key it holds. Any other key gets nullptr, which is how the plug-in
    // learns a property is absent.
    const auto retrieve = [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
    {
        auto& s = *static_cast<RestoreSource*> (h);
        if (key != s.key)
            return nullptr;
        *size = s.reportedSize;
        *type = s.type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return s.bytes->data();
    };

    const LV2_Feature mapFeature { LV2_URID__map, &world.urids.mapFeature };
    const LV2_Feature* features[] = { &mapFeature, nullptr };
    // Flags 0; only the URID map goes along as a feature.
    return iface->restore (lilv_instance_get_handle (instance), retrieve, &source, 0, features);
}

std::string Lv2Instance::programStateText()
{
    // Saves afresh on every call, so the text always shows what the processor holds now.
    const auto saved = saveDirect();
    std::string text (saved.bytes.begin(), saved.bytes.end());
    // The terminating zero of the atom:String is dropped so the text compares equal to plain
    // strings.
    if (! text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

//==============================================================================
const void* Lv2Instance::portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type)
{
    // Called by lilv while saving: it finds the port by symbol and answers only parameter ports,
    // as a float pointing into controls.
    auto& host = *static_cast<Lv2Instance*> (self);
    LilvNode* name = lilv_new_string (host.world.world, symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol (host.world.plugin, name);
    lilv_node_free (name);

    if (port == nullptr)
        return nullptr;

    const uint32_t index = lilv_port_get_index (host.world.plugin, port);
    if (index < firstParameterPort || index >= firstParameterPort + numParameters)
        return nullptr;

    *size = sizeof (float);
    *type = host.world.urids.map (LV2_ATOM__Float);
    return &host.controls[index - firstParameterPort];
}

void Lv2Instance::setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
{
    auto& host = *static_cast<Lv2Instance*> (self);
    LilvNode* name = lilv_new_string (host.world.world, symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol (host.world.plugin, name);
    lilv_node_free (name);

    // Values that are not a single atom:Float are ignored. Otherwise the value lands in controls
    // and takes effect on the next run.
    if (port == nullptr || size != sizeof (float) || type != host.world.urids.map (LV2_ATOM__Float))
        return;

    const uint32_t index = lilv_port_get_index (host.world.plugin, port);
    if (index >= firstParameterPort && index < firstParameterPort + numParameters)
        std::memcpy (&host.controls[index - firstParameterPort], value, sizeof (float));
}

std::string Lv2Instance::saveLilvState()
{
    const LV2_Feature mapFeature { LV2_URID__map, &world.urids.mapFeature };
    const LV2_Feature* features[] = { &mapFeature, nullptr };
    // The state gathers the port values from portValue and whatever the plug-in stores through its
    // state interface; no directory paths are given.
    LilvState* state = lilv_state_new_from_instance (world.plugin, instance, &world.urids.mapFeature, nullptr, nullptr,
                                                     nullptr, nullptr, portValue, this,
                                                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
    if (state == nullptr)
        return {};

    // Serialised to Turtle under a fixed state URI, so the text can be restored into any instance.
    char* text = lilv_state_to_string (world.world, &world.urids.mapFeature, &world.urids.unmapFeature, state,
                                       "urn:qvtest:state", nullptr);
    std::string result = text != nullptr ? text : "";
    lilv_free (text);
    lilv_state_free (state);
    return result;
}

bool Lv2Instance::restoreLilvState (const std::string& turtle)
{
    LilvState* state = lilv_state_new_from_string (world.world, &world.urids.mapFeature, turtle.c_str());
    if (state == nullptr)
        return false;

    const LV2_Feature mapFeature { LV2_URID__map, &world.urids.mapFeature };
    const LV2_Feature* features[] = { &mapFeature, nullptr };
    // lilv sets the ports through setPortValue and calls the plug-in's restore. The true returned
    // means only that the text parsed.
    lilv_state_restore (state, instance, setPortValue, this, 0, features);
    lilv_state_free (state);
    return true;
}

bool Lv2Instance::loadPreset (const std::string& presetUri)
{
    // The node comes from world.uri, so it lives as long as the world does.
    const LilvNode* preset = world.uri (presetUri.c_str());
    lilv_world_load_resource (world.world, preset);
    LilvState* state = lilv_state_new_from_world (world.world, &world.urids.mapFeature, preset);
    if (state == nullptr)
        return false;

    // Unlike restoreLilvState, no features are passed to this restore.
    lilv_state_restore (state, instance, setPortValue, this, 0, nullptr);
    lilv_state_free (state);
    return true;
}

} // namespace qvlv2
