/*
 * Declares, as plain structs of data and function pointers, the records a CLAP host and plug-in
 * hand each other. A host reads the exported PluginEntry, calls its init, asks get_factory for
 * pluginFactoryId, lists descriptors through the PluginFactory and gets a Plugin from
 * create_plugin. Further features are fetched on either side by passing an extension identifier to
 * get_extension and casting the untyped pointer back to the record declared in that identifier's
 * section. Each block of audio and events travels in one Process record: buffers through
 * AudioBuffer, and events as records that begin with an EventHeader, read through InputEvents and
 * written through OutputEvents.
 */
#pragma once
// The CLAP binary interface (version 1.x) as hosts and plug-ins exchange it:
// the entry, the plug-in factory, the plug-in and host records, the process
// record and its events, and the extensions this project uses on either side.
// Declared by the project from the published layouts and identifiers; every
// record keeps its fields' sizes and order, so this header is the contract
// with real hosts. Plain C layouts, usable from C++ on both sides.

#include <cstddef>
#include <cstdint>

namespace clap
{

#if defined(_WIN32) && ! defined(_WIN64)
 // Only 32-bit Windows has several calling conventions for C functions, so only there does every
 // function pointer name one explicitly; elsewhere the macro expands to nothing and the platform
 // default applies.
 #define QV_CLAPCALL __cdecl
#else
 #define QV_CLAPCALL
#endif

// Sizes of the fixed text buffers in the records.
constexpr size_t nameSize = 256;
// Used for ParamInfo::module, which holds a path rather than a short name and so gets the larger
// buffer.
constexpr size_t pathSize = 1024;

using Id = uint32_t;
// The largest 32-bit value marks a field that names no id, for example an
// AudioPortInfo::in_place_pair when the port has no partner.
constexpr Id invalidId = UINT32_MAX;

struct Version
{
    // Three 32-bit fields in this order; compatibility is decided by major alone, so minor and
    // revision never block a connection.
    uint32_t major, minor, revision;
};

/** The interface version this side was written against. */
constexpr Version interfaceVersion { 1, 2, 0 };

/** A host or plug-in of another 1.x (or any later) interface version can talk to this one. */
constexpr bool versionIsCompatible (const Version& v) noexcept { return v.major >= 1; }

// Declared ahead so any record may refer to either by pointer before its full definition.
struct Host;
struct Plugin;

//==============================================================================
// Events
constexpr uint16_t coreEventSpace = 0;

// These numbers mean these kinds only when the header's space_id equals coreEventSpace; a reader
// checks the space before switching on type.
enum EventType : uint16_t
{
    eventNoteOn = 0,
    eventNoteOff = 1,
    eventNoteChoke = 2,
    eventNoteEnd = 3,
    eventNoteExpression = 4,
    eventParamValue = 5,
    eventParamMod = 6,
    eventParamGestureBegin = 7,
    eventParamGestureEnd = 8,
    eventTransport = 9,
    eventMidi = 10,
    eventMidiSysex = 11,
    eventMidi2 = 12
};

// Bits for EventHeader::flags, combined with bitwise or.
enum EventFlags : uint32_t
{
    eventIsLive = 1u << 0,
    eventDontRecord = 1u << 1
};

// A reader casts the header pointer to the full record chosen by type, so the header must stay the
// first member of every event record.
struct EventHeader
{
    uint32_t size;       // of the whole event, header included
    uint32_t time;       // sample offset within the block
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
};

// The value is in the parameter's own range, from ParamInfo::min_value to max_value, and cookie
// carries back the one the plug-in put in that parameter's ParamInfo.
struct EventParamValue
{
    EventHeader header;
    Id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
};

// Sent in pairs, begin then end, around one continuous edit of param_id, so a host can record the
// edit as a single change.
struct EventParamGesture
{
    EventHeader header;
    Id param_id;
};

// Fixed-point positions: beats and seconds times 2^31.
using BeatTime = int64_t;
using SecTime = int64_t;
// For example, 1.5 beats is stored as 1.5 × 2147483648 = 3221225472, and a stored value is divided
// by the same factor to get beats back.
constexpr double beatTimeFactor = 2147483648.0;
constexpr double secTimeFactor = 2147483648.0;

// Each bit says which fields of EventTransport carry meaning; a reader ignores tempo, for
// instance, unless transportHasTempo is set.
enum TransportFlags : uint32_t
{
    transportHasTempo = 1u << 0,
    transportHasBeatsTimeline = 1u << 1,
    transportHasSecondsTimeline = 1u << 2,
    transportHasTimeSignature = 1u << 3,
    transportIsPlaying = 1u << 4,
    transportIsRecording = 1u << 5,
    transportIsLoopActive = 1u << 6,
    transportIsWithinPreRoll = 1u << 7
};

// Beat positions use BeatTime and second positions SecTime, both scaled by the factors above;
// bar_start is a beat position, bar_number a plain count.
struct EventTransport
{
    EventHeader header;
    uint32_t flags;
    BeatTime song_pos_beats;
    SecTime song_pos_seconds;
    double tempo;
    double tempo_inc;
    BeatTime loop_start_beats;
    BeatTime loop_end_beats;
    SecTime loop_start_seconds;
    SecTime loop_end_seconds;
    BeatTime bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
};

// A reader calls size once and then get with indices from 0 to size - 1; ctx belongs to whoever
// built the list and is passed back through the list pointer.
struct InputEvents
{
    void* ctx;
    uint32_t (QV_CLAPCALL* size) (const InputEvents* list);
    const EventHeader* (QV_CLAPCALL* get) (const InputEvents* list, uint32_t index);
};

// try_push reports whether the list took the event; a false return means the event was not
// delivered.
struct OutputEvents
{
    void* ctx;
    bool (QV_CLAPCALL* try_push) (const OutputEvents* list, const EventHeader* event);
};

//==============================================================================
// Processing
struct AudioBuffer
{
    // A block uses data32 or data64, each an array of channel_count channel pointers, every
    // channel holding frames_count samples of the Process record.
    float** data32;
    double** data64;
    uint32_t channel_count;
    // Frames of delay the port adds.
    uint32_t latency;
    // Bit i set means channel i holds one value throughout the block; a mask of 2 (binary 10)
    // marks channel 1 only.
    uint64_t constant_mask;
};

using ProcessStatus = int32_t;
// Returned by process: an error, go on, go on only while output is not quiet, go on while a tail
// sounds, or stop calling until something new arrives.
constexpr ProcessStatus processError = 0;
constexpr ProcessStatus processContinue = 1;
constexpr ProcessStatus processContinueIfNotQuiet = 2;
constexpr ProcessStatus processTail = 3;
constexpr ProcessStatus processSleep = 4;

// One record per block: every audio buffer holds frames_count frames, and event time offsets count
// from the block's first frame.
struct Process
{
    // A running frame count across blocks, or -1 when the host keeps none.
    int64_t steady_time;
    uint32_t frames_count;
    const EventTransport* transport;
    const AudioBuffer* audio_inputs;
    AudioBuffer* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const InputEvents* in_events;
    const OutputEvents* out_events;
};

//==============================================================================
// Host, plug-in, factory, entry
struct Host
{
    // host_data belongs to the host; a plug-in passes the Host pointer back unchanged on every
    // call so the host can find its own data.
    Version clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // Returns null for an identifier the host does not provide, otherwise a pointer the plug-in
    // casts to the matching Host record, such as HostParams for extParams.
    const void* (QV_CLAPCALL* get_extension) (const Host* host, const char* extension_id);
    void (QV_CLAPCALL* request_restart) (const Host* host);
    void (QV_CLAPCALL* request_process) (const Host* host);
    // Asks the host to call the plug-in's on_main_thread later on the main thread.
    void (QV_CLAPCALL* request_callback) (const Host* host);
};

struct PluginDescriptor
{
    Version clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features;   // null-terminated
};

// A host drives the record in order: init once, activate with rate and frame bounds,
// start_processing, then process for each block, and the reverse steps before destroy.
struct Plugin
{
    const PluginDescriptor* desc;
    void* plugin_data;
    bool (QV_CLAPCALL* init) (const Plugin* plugin);
    void (QV_CLAPCALL* destroy) (const Plugin* plugin);
    // The frames_count of every later Process record lies between min_frames_count and
    // max_frames_count.
    bool (QV_CLAPCALL* activate) (const Plugin* plugin, double sample_rate, uint32_t min_frames_count, uint32_t max_frames_count);
    void (QV_CLAPCALL* deactivate) (const Plugin* plugin);
    bool (QV_CLAPCALL* start_processing) (const Plugin* plugin);
    void (QV_CLAPCALL* stop_processing) (const Plugin* plugin);
    void (QV_CLAPCALL* reset) (const Plugin* plugin);
    ProcessStatus (QV_CLAPCALL* process) (const Plugin* plugin, const Process* process);
    const void* (QV_CLAPCALL* get_extension) (const Plugin* plugin, const char* id);
    void (QV_CLAPCALL* on_main_thread) (const Plugin* plugin);
};

// Passed to PluginEntry::get_factory to receive a PluginFactory.
constexpr const char* pluginFactoryId = "clap.plugin-factory";

// Descriptors are read by index from 0 to get_plugin_count - 1, and create_plugin takes the id
// from one of them.
struct PluginFactory
{
    uint32_t (QV_CLAPCALL* get_plugin_count) (const PluginFactory* factory);
    const PluginDescriptor* (QV_CLAPCALL* get_plugin_descriptor) (const PluginFactory* factory, uint32_t index);
    const Plugin* (QV_CLAPCALL* create_plugin) (const PluginFactory* factory, const Host* host, const char* plugin_id);
};

/** What the exported data symbol "clap_entry" holds. */
struct PluginEntry
{
    // init is called once with the module's path before get_factory, and deinit once after the
    // last use.
    Version clap_version;
    bool (QV_CLAPCALL* init) (const char* plugin_path);
    void (QV_CLAPCALL* deinit) ();
    const void* (QV_CLAPCALL* get_factory) (const char* factory_id);
};

// The name a host looks up in the loaded module; the symbol is data, so its address is cast to a
// pointer to PluginEntry, not called.
constexpr const char* entrySymbol = "clap_entry";

//==============================================================================
// Extensions: identifiers
constexpr const char* extAudioPorts = "clap.audio-ports";
// Each identifier goes to a get_extension call; a plug-in answers with its Plugin record of that
// section, a host with its Host record, both cast from the returned untyped pointer.
constexpr const char* extParams = "clap.params";
constexpr const char* extState = "clap.state";
constexpr const char* extLatency = "clap.latency";
constexpr const char* extTail = "clap.tail";
constexpr const char* extRender = "clap.render";
constexpr const char* extThreadCheck = "clap.thread-check";
constexpr const char* extTimerSupport = "clap.timer-support";
constexpr const char* extPosixFdSupport = "clap.posix-fd-support";
constexpr const char* extGui = "clap.gui";

//==============================================================================
// audio-ports
constexpr const char* portStereo = "stereo";

enum AudioPortFlags : uint32_t
{
    // The main port is the one a host connects by default.
    audioPortIsMain = 1u << 0,
    audioPortSupports64Bits = 1u << 1,
    audioPortPrefers64Bits = 1u << 2,
    audioPortRequiresCommonSampleSize = 1u << 3
};

struct AudioPortInfo
{
    Id id;
    char name[nameSize];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    // The id of the port on the other side that may share this port's buffer, or invalidId when
    // none does.
    Id in_place_pair;
};

struct PluginAudioPorts
{
    // The count is asked separately for inputs and outputs, and get takes an index below the count
    // for the same direction.
    uint32_t (QV_CLAPCALL* count) (const Plugin* plugin, bool is_input);
    bool (QV_CLAPCALL* get) (const Plugin* plugin, uint32_t index, bool is_input, AudioPortInfo* info);
};

//==============================================================================
// params
enum ParamInfoFlags : uint32_t
{
    // Bits for ParamInfo::flags; a stepped parameter takes only whole values between its bounds.
    paramIsStepped = 1u << 0,
    paramIsPeriodic = 1u << 1,
    paramIsHidden = 1u << 2,
    paramIsReadonly = 1u << 3,
    paramIsBypass = 1u << 4,
    paramIsAutomatable = 1u << 5,
    paramIsAutomatablePerNoteId = 1u << 6,
    paramIsAutomatablePerKey = 1u << 7,
    paramIsAutomatablePerChannel = 1u << 8,
    paramIsAutomatablePerPort = 1u << 9,
    paramIsModulatable = 1u << 10,
    paramIsModulatablePerNoteId = 1u << 11,
    paramIsModulatablePerKey = 1u << 12,
    paramIsModulatablePerChannel = 1u << 13,
    paramIsModulatablePerPort = 1u << 14,
    paramRequiresProcess = 1u << 15,
    paramIsEnum = 1u << 16
};

// min_value, max_value and default_value share the units of EventParamValue::value, and cookie is
// handed back unchanged in that parameter's value events.
struct ParamInfo
{
    Id id;
    uint32_t flags;
    void* cookie;
    char name[nameSize];
    char module[pathSize];
    double min_value;
    double max_value;
    double default_value;
};

struct PluginParams
{
    uint32_t (QV_CLAPCALL* count) (const Plugin* plugin);
    bool (QV_CLAPCALL* get_info) (const Plugin* plugin, uint32_t param_index, ParamInfo* param_info);
    bool (QV_CLAPCALL* get_value) (const Plugin* plugin, Id param_id, double* out_value);
    // The text written, terminator included, must fit within out_buffer_capacity bytes.
    bool (QV_CLAPCALL* value_to_text) (const Plugin* plugin, Id param_id, double value, char* out_buffer, uint32_t out_buffer_capacity);
    bool (QV_CLAPCALL* text_to_value) (const Plugin* plugin, Id param_id, const char* param_value_text, double* out_value);
    // Takes parameter events while process is not being called, with the same lists a Process
    // record carries.
    void (QV_CLAPCALL* flush) (const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};

enum ParamRescanFlags : uint32_t
{
    // Bits passed to HostParams::rescan, telling the host which of its cached parameter data to
    // read again.
    paramRescanValues = 1u << 0,
    paramRescanText = 1u << 1,
    paramRescanInfo = 1u << 2,
    paramRescanAll = 1u << 3
};

struct HostParams
{
    void (QV_CLAPCALL* rescan) (const Host* host, uint32_t flags);
    void (QV_CLAPCALL* clear) (const Host* host, Id param_id, uint32_t flags);
    void (QV_CLAPCALL* request_flush) (const Host* host);
};

//==============================================================================
// state
struct OStream
{
    void* ctx;
    // A write may take fewer bytes than offered, so a saver repeats with the remainder until all
    // are written or -1 comes back.
    int64_t (QV_CLAPCALL* write) (const OStream* stream, const void* buffer, uint64_t size);   // bytes written, -1 error
};

struct IStream
{
    void* ctx;
    // A loader repeats until 0 marks the end, since one read may return fewer bytes than asked.
    int64_t (QV_CLAPCALL* read) (const IStream* stream, void* buffer, uint64_t size);   // bytes read, 0 at the end, -1 error
};

struct PluginState
{
    bool (QV_CLAPCALL* save) (const Plugin* plugin, const OStream* stream);
    bool (QV_CLAPCALL* load) (const Plugin* plugin, const IStream* stream);
};

struct HostState
{
    // Tells the host its saved state no longer matches the plug-in's.
    void (QV_CLAPCALL* mark_dirty) (const Host* host);
};

//==============================================================================
// latency, tail, render
struct PluginLatency
{
    // The latency in frames.
    uint32_t (QV_CLAPCALL* get) (const Plugin* plugin);
};

struct HostLatency
{
    // Asks the host to query the latency again.
    void (QV_CLAPCALL* changed) (const Host* host);
};

/** A tail of INT32_MAX frames or more counts as infinite. */
struct PluginTail
{
    // A value of 0 means the plug-in has no tail.
    uint32_t (QV_CLAPCALL* get) (const Plugin* plugin);
};

struct HostTail
{
    void (QV_CLAPCALL* changed) (const Host* host);
};

using RenderMode = int32_t;
// Real time means each block must be ready in time; offline lets processing take longer than the
// audio lasts.
constexpr RenderMode renderRealtime = 0;
constexpr RenderMode renderOffline = 1;

struct PluginRender
{
    bool (QV_CLAPCALL* has_hard_realtime_requirement) (const Plugin* plugin);
    bool (QV_CLAPCALL* set) (const Plugin* plugin, RenderMode mode);
};

//==============================================================================
// thread-check, timer-support, posix-fd-support
struct HostThreadCheck
{
    // Lets a plug-in ask which thread it is on, since several calls are limited to the main or the
    // audio thread.
    bool (QV_CLAPCALL* is_main_thread) (const Host* host);
    bool (QV_CLAPCALL* is_audio_thread) (const Host* host);
};

struct PluginTimerSupport
{
    // timer_id is the id register_timer wrote for that timer.
    void (QV_CLAPCALL* on_timer) (const Plugin* plugin, Id timer_id);
};

struct HostTimerSupport
{
    // Returns false when the host cannot create the timer; otherwise its id is written to
    // timer_id.
    bool (QV_CLAPCALL* register_timer) (const Host* host, uint32_t period_ms, Id* timer_id);
    bool (QV_CLAPCALL* unregister_timer) (const Host* host, Id timer_id);
};

enum PosixFdFlags : uint32_t
{
    // Bits combined with bitwise or, both in registration and in on_fd.
    fdRead = 1u << 0,
    fdWrite = 1u << 1,
    fdError = 1u << 2
};

struct PluginPosixFdSupport
{
    void (QV_CLAPCALL* on_fd) (const Plugin* plugin, int fd, uint32_t flags);
};

struct HostPosixFdSupport
{
    bool (QV_CLAPCALL* register_fd) (const Host* host, int fd, uint32_t flags);
    bool (QV_CLAPCALL* modify_fd) (const Host* host, int fd, uint32_t flags);
    bool (QV_CLAPCALL* unregister_fd) (const Host* host, int fd);
};

//==============================================================================
// gui
constexpr const char* windowApiX11 = "x11";
constexpr const char* windowApiWin32 = "win32";
constexpr const char* windowApiCocoa = "cocoa";
constexpr const char* windowApiWayland = "wayland";

struct Window
{
    // api selects the union member: for windowApiX11 the window is the number in x11, for the
    // others a pointer.
    const char* api;
    union
    {
        void* cocoa;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};

struct GuiResizeHints
{
    // The aspect fields matter only when preserve_aspect_ratio is set, as width to height, for
    // example 16 and 9.
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};

struct PluginGui
{
    // Usual order: is_api_supported, create, set_scale, get_size, set_parent (or set_transient
    // when floating), then show; destroy ends it.
    bool (QV_CLAPCALL* is_api_supported) (const Plugin* plugin, const char* api, bool is_floating);
    bool (QV_CLAPCALL* get_preferred_api) (const Plugin* plugin, const char** api, bool* is_floating);
    bool (QV_CLAPCALL* create) (const Plugin* plugin, const char* api, bool is_floating);
    void (QV_CLAPCALL* destroy) (const Plugin* plugin);
    bool (QV_CLAPCALL* set_scale) (const Plugin* plugin, double scale);
    bool (QV_CLAPCALL* get_size) (const Plugin* plugin, uint32_t* width, uint32_t* height);
    bool (QV_CLAPCALL* can_resize) (const Plugin* plugin);
    bool (QV_CLAPCALL* get_resize_hints) (const Plugin* plugin, GuiResizeHints* hints);
    bool (QV_CLAPCALL* adjust_size) (const Plugin* plugin, uint32_t* width, uint32_t* height);
    bool (QV_CLAPCALL* set_size) (const Plugin* plugin, uint32_t width, uint32_t height);
    bool (QV_CLAPCALL* set_parent) (const Plugin* plugin, const Window* window);
    bool (QV_CLAPCALL* set_transient) (const Plugin* plugin, const Window* window);
    void (QV_CLAPCALL* suggest_title) (const Plugin* plugin, const char* title);
    bool (QV_CLAPCALL* show) (const Plugin* plugin);
    bool (QV_CLAPCALL* hide) (const Plugin* plugin);
};

struct HostGui
{
    void (QV_CLAPCALL* resize_hints_changed) (const Host* host);
    // Returns whether the host accepted the new size.
    bool (QV_CLAPCALL* request_resize) (const Host* host, uint32_t width, uint32_t height);
    bool (QV_CLAPCALL* request_show) (const Host* host);
    bool (QV_CLAPCALL* request_hide) (const Host* host);
    void (QV_CLAPCALL* closed) (const Host* host, bool was_destroyed);
};

//==============================================================================
// preset-load (plug-in extension) and the preset discovery factory
constexpr const char* extPresetLoad = "clap.preset-load/2";
// The identifier under which the same extension went while still a draft.
constexpr const char* extPresetLoadCompat = "clap.preset-load.draft/2";

// With presetLocationFile the location is a file path; with presetLocationPlugin it is null.
constexpr uint32_t presetLocationFile = 0;
constexpr uint32_t presetLocationPlugin = 1;

enum PresetFlags : uint32_t
{
    // Bits combined with bitwise or, used by PresetLocation, PresetSoundpack and
    // PresetMetadataReceiver::set_flags.
    presetIsFactoryContent = 1u << 0,
    presetIsUserContent = 1u << 1,
    presetIsDemoContent = 1u << 2,
    presetIsFavorite = 1u << 3
};

struct PluginPresetLoad
{
    // location_kind and location pick the place, load_key the preset within it, as reported by the
    // metadata receiver.
    bool (QV_CLAPCALL* from_location) (const Plugin* plugin, uint32_t location_kind, const char* location, const char* load_key);
};

struct HostPresetLoad
{
    void (QV_CLAPCALL* on_error) (const Host* host, uint32_t location_kind, const char* location, const char* load_key,
                                  int32_t os_error, const char* msg);
    // Reports a completed load with the same three values the request carried.
    void (QV_CLAPCALL* loaded) (const Host* host, uint32_t location_kind, const char* location, const char* load_key);
};

constexpr const char* presetDiscoveryFactoryId = "clap.preset-discovery-factory/2";
// The draft-stage identifier of the same factory.
constexpr const char* presetDiscoveryFactoryIdCompat = "clap.preset-discovery-factory/draft-2";

using Timestamp = uint64_t;   // seconds since 1970; 0 for unknown

struct UniversalPluginId
{
    const char* abi;   // "clap" for CLAP plug-ins
    const char* id;
};

struct PresetMetadataReceiver
{
    void* receiver_data;
    void (QV_CLAPCALL* on_error) (const PresetMetadataReceiver* receiver, int32_t os_error, const char* error_message);
    // Calls after begin_preset describe that preset until the next begin_preset.
    bool (QV_CLAPCALL* begin_preset) (const PresetMetadataReceiver* receiver, const char* name, const char* load_key);
    void (QV_CLAPCALL* add_plugin_id) (const PresetMetadataReceiver* receiver, const UniversalPluginId* plugin_id);
    void (QV_CLAPCALL* set_soundpack_id) (const PresetMetadataReceiver* receiver, const char* soundpack_id);
    void (QV_CLAPCALL* set_flags) (const PresetMetadataReceiver* receiver, uint32_t flags);
    void (QV_CLAPCALL* add_creator) (const PresetMetadataReceiver* receiver, const char* creator);
    void (QV_CLAPCALL* set_description) (const PresetMetadataReceiver* receiver, const char* description);
    void (QV_CLAPCALL* set_timestamps) (const PresetMetadataReceiver* receiver, Timestamp creation_time, Timestamp modification_time);
    void (QV_CLAPCALL* add_feature) (const PresetMetadataReceiver* receiver, const char* feature);
    void (QV_CLAPCALL* add_extra_info) (const PresetMetadataReceiver* receiver, const char* key, const char* value);
};

struct PresetFiletype
{
    const char* name;
    const char* description;
    const char* file_extension;
};

struct PresetLocation
{
    // Bits from PresetFlags.
    uint32_t flags;
    const char* name;
    uint32_t kind;
    const char* location;   // null for presets inside the plug-in
};

struct PresetSoundpack
{
    uint32_t flags;
    const char* id;
    const char* name;
    const char* description;
    const char* homepage_url;
    const char* vendor;
    const char* image_path;
    Timestamp release_timestamp;
};

struct PresetProviderDescriptor
{
    Version clap_version;
    const char* id;
    const char* name;
    const char* vendor;
};

// The provider's lifecycle mirrors a plug-in's: init once after create, get_metadata as often as
// needed, destroy last.
struct PresetProvider
{
    const PresetProviderDescriptor* desc;
    void* provider_data;
    bool (QV_CLAPCALL* init) (const PresetProvider* provider);
    void (QV_CLAPCALL* destroy) (const PresetProvider* provider);
    // Reports the presets found at one place through the receiver's callbacks and returns whether
    // that succeeded.
    bool (QV_CLAPCALL* get_metadata) (const PresetProvider* provider, uint32_t location_kind, const char* location,
                                      const PresetMetadataReceiver* metadata_receiver);
    const void* (QV_CLAPCALL* get_extension) (const PresetProvider* provider, const char* extension_id);
};

struct PresetIndexer
{
    Version clap_version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    void* indexer_data;
    // A provider declares its file types, locations and soundpacks through these during init.
    bool (QV_CLAPCALL* declare_filetype) (const PresetIndexer* indexer, const PresetFiletype* filetype);
    bool (QV_CLAPCALL* declare_location) (const PresetIndexer* indexer, const PresetLocation* location);
    bool (QV_CLAPCALL* declare_soundpack) (const PresetIndexer* indexer, const PresetSoundpack* soundpack);
    const void* (QV_CLAPCALL* get_extension) (const PresetIndexer* indexer, const char* extension_id);
};

struct PresetDiscoveryFactory
{
    // Descriptors are read by index from 0 to count - 1, and create takes the id from one of them
    // together with the indexer.
    uint32_t (QV_CLAPCALL* count) (const PresetDiscoveryFactory* factory);
    const PresetProviderDescriptor* (QV_CLAPCALL* get_descriptor) (const PresetDiscoveryFactory* factory, uint32_t index);
    const PresetProvider* (QV_CLAPCALL* create) (const PresetDiscoveryFactory* factory, const PresetIndexer* indexer,
                                                 const char* provider_id);
};

} // namespace clap

// Every record above, checked against the interface's published layout.
#include "clap/ClapAbiLayout.h"
