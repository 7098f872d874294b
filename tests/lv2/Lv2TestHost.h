#pragma once
#include <lilv/lilv.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A small LV2 host on lilv for the tests: loads the built bundle alone, runs
// one instance of the plug-in with the ports wired to its own buffers, sends
// it transport, and saves and restores its state the ways real hosts do.
namespace qvlv2
{

/** The build's bundle folder (QV_BUILD_DIR/QV-DelayTX.lv2). */
std::string bundlePath();

/** A URI map that lives as long as the world using it. */
class UridMap
{
public:
    UridMap();
    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID id) const;

    LV2_URID_Map mapFeature {};
    LV2_URID_Unmap unmapFeature {};

private:
    std::vector<std::string> uris;
};

/** lilv's view of the bundle. */
class Lv2World
{
public:
    Lv2World();
    ~Lv2World();

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    UridMap urids;

    /** A node for a URI, freed with the world. */
    const LilvNode* uri (const char* text);

private:
    std::vector<LilvNode*> nodes;
};

/** A time:Position as hosts send it. */
struct Transport
{
    double beatsPerMinute = 120.0;
    bool withTempo = true;          // false: no time:beatsPerMinute (a transport with no tempo source)
    double speed = 1.0;
    int64_t frame = 0;
    int64_t bar = 0;
    double barBeat = 0.0;
    float beatsPerBar = 4.0f;
    int32_t beatUnit = 4;
};

/** One instance of the plug-in. */
class Lv2Instance
{
public:
    /** The 36 parameters and the time mode after them. */
    static constexpr int numParameters = 37;

    /** withUridMap false: instantiated with no features at all, as lv2apply does.
        inPlace: the outputs share the inputs' buffers, as many hosts connect them. */
    Lv2Instance (Lv2World& world, double sampleRate, bool withUridMap = true, bool inPlace = false);
    ~Lv2Instance();

    bool valid() const noexcept { return instance != nullptr; }

    /** The plug-in's handle (what a UI gets through instance access). */
    void* handle() const { return lilv_instance_get_handle (instance); }

    /** The control port values the next run hands over (parameter index order). */
    std::array<float, numParameters> controls {};

    /** The host stopping and starting the instance (a device change, a
        transport restart): lilv's deactivate and activate. */
    void deactivate();
    void activate();

    /** Sends this position with the next run (and nothing after it). */
    void sendTransport (const Transport& t);

    /** Runs one block; in and out are (left, right), out sized by the caller. */
    void run (const float* inLeft, const float* inRight, float* outLeft, float* outRight, uint32_t frames);

    /** Runs a whole stereo signal in blocks of `block` frames. */
    void render (const std::vector<float>& left, const std::vector<float>& right,
                 std::vector<float>& outLeft, std::vector<float>& outRight, uint32_t block);

    /** Through the state interface itself: what save stores (empty key when none). */
    struct SavedValue
    {
        std::string key;
        std::string type;
        uint32_t flags = 0;
        std::vector<uint8_t> bytes;
        LV2_State_Status status = LV2_STATE_ERR_UNKNOWN;
    };
    SavedValue saveDirect();

    /** Restores one value under `key` with `type`. */
    LV2_State_Status restoreDirect (const std::string& key, const std::string& type, const std::vector<uint8_t>& bytes);
    /** The same with a size of the host's own, whatever the bytes are (a host that lies). */
    LV2_State_Status restoreDirect (const std::string& key, const std::string& type, const std::vector<uint8_t>& bytes,
                                    size_t reportedSize);

    /** The program state text, as save stores it (without the terminating zero). */
    std::string programStateText();

    /** The way hosts on lilv keep state: a lilv state (port values and the
        plug-in's own) written as Turtle, and restored from such text. */
    std::string saveLilvState();
    bool restoreLilvState (const std::string& turtle);

    /** Loads a preset by URI with lilv (ports set through the host callback). */
    bool loadPreset (const std::string& presetUri);

private:
    static const void* portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type);
    static void setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type);

    Lv2World& world;
    LilvInstance* instance = nullptr;
    std::array<float, 8192> inL {}, inR {}, outBufferL {}, outBufferR {};
    float* outL = nullptr;
    float* outR = nullptr;
    alignas (8) std::array<uint8_t, 4096> transportBuffer {};
    bool transportPending = false;
    Transport pending;
};

} // namespace qvlv2
