#pragma once
#include "vst3/Vst3Base.h"
#include "vst3/Vst3View.h"
#include "core/AudioFilterBase.h"
#include "core/BlockDriver.h"
#include "core/FilterNativeCallbacks.h"
#include "core/GestureTracker.h"
#include "core/HostPosition.h"
#include "processor/HostValueMirror.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

class DemoJuceFilter;

/** The plug-in as one VST3 component that is its own edit controller: the
    host finds IEditController on the component and asks for no separate
    controller class, so there is one processor, one set of values and no
    messages between two halves to keep in step.

    Audio: the host's blocks go through the block driver; parameter changes
    inside a block cut it at their sample offsets, so each takes effect on
    its sample. The process context becomes the processor's host position;
    without one the processor hears what a VST 2.4 host without time
    information tells it.

    Values: parameter IDs 0 to 35 are the VST 2.4 module's indices and carry
    the same 0...1 values (normalised and plain are the same); ID 36, listed
    last, is the time mode (plain 0 ... 2, normalised in halves). What the host
    tells the controller (setParamNormalized) is what it shows; the
    processor takes values from the process call's changes, from state and
    programs, and from the editor (as the VST 2.4 module does). ID 1000
    selects a program from the program list of 128.

    Values a host sets (setParamNormalized) are what it shows; those no
    block has carried yet go to the processor when the state is saved, so a
    save right after an edit keeps it. Values that are not finite are
    refused, others held to 0 ... 1.

    State: the bank chunk's document text with the chosen program's number
    (CurrentProgram), so a session keeps all 128 programs, their names and
    the choice; a program document (what earlier versions saved, and the
    .vstpreset files) loads into the current program; a VST 2 state
    ('VstW') loads as the VST 2.4 module's effSetChunk would. A state that
    does not load is refused and changes nothing.

    Programs: the host's choice (setParamNormalized) selects at once; one in
    a block is handed to the message thread (the audio thread copies no
    program) and announced on the host's thread.

    Threads: the host's calls come on its threads as VST3 defines them;
    calls this plug-in makes to the host because of the editor (begin, perform
    and end of an edit, restarts) are queued on the module's message thread
    and made by the view from the host's run loop (Linux) or on the host's
    window thread (Windows), where the host calls the controller. */
class Vst3Plugin final : public Steinberg::Vst::IComponent,
                         public Steinberg::Vst::IAudioProcessor,
                         public Steinberg::Vst::IEditController,
                         public Steinberg::Vst::IUnitInfo,
                         public FilterNativeCallbacks,
                         private GestureTracker::Sink,
                         private Vst3ViewOwner
{
public:
    Vst3Plugin();
    ~Vst3Plugin();

    static Steinberg::FUnknown* create();

    // FUnknown
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IPluginBase (both IComponent's and IEditController's)
    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    // IComponent
    Steinberg::tresult PLUGIN_API getControllerClassId (Steinberg::TUID classId) override;
    Steinberg::tresult PLUGIN_API setIoMode (Steinberg::Vst::IoMode mode) override;
    Steinberg::int32 PLUGIN_API getBusCount (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
    Steinberg::tresult PLUGIN_API getBusInfo (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                              Steinberg::int32 index, Steinberg::Vst::BusInfo& bus) override;
    Steinberg::tresult PLUGIN_API getRoutingInfo (Steinberg::Vst::RoutingInfo& inInfo, Steinberg::Vst::RoutingInfo& outInfo) override;
    Steinberg::tresult PLUGIN_API activateBus (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                               Steinberg::int32 index, Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setActive (Steinberg::TBool state) override;
    /** The component's state and the controller's are the same state. */
    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override;

    // IAudioProcessor
    Steinberg::tresult PLUGIN_API setBusArrangements (Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                      Steinberg::Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API getBusArrangement (Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                     Steinberg::Vst::SpeakerArrangement& arr) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize (Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override { return 0; }
    Steinberg::tresult PLUGIN_API setupProcessing (Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process (Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

    // IEditController
    Steinberg::tresult PLUGIN_API setComponentState (Steinberg::IBStream* state) override;
    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::tresult PLUGIN_API getParameterInfo (Steinberg::int32 paramIndex, Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized,
                                                         Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API getParamValueByString (Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* string,
                                                         Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue plainValue) override;
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API setParamNormalized (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API setComponentHandler (Steinberg::Vst::IComponentHandler* handler) override;
    Steinberg::IPlugView* PLUGIN_API createView (Steinberg::FIDString name) override;

    // IUnitInfo: one unit with the program list.
    Steinberg::int32 PLUGIN_API getUnitCount() override { return 1; }
    Steinberg::tresult PLUGIN_API getUnitInfo (Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
    Steinberg::int32 PLUGIN_API getProgramListCount() override { return 1; }
    Steinberg::tresult PLUGIN_API getProgramListInfo (Steinberg::int32 listIndex, Steinberg::Vst::ProgramListInfo& info) override;
    Steinberg::tresult PLUGIN_API getProgramName (Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                                  Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API getProgramInfo (Steinberg::Vst::ProgramListID, Steinberg::int32, Steinberg::Vst::CString,
                                                  Steinberg::Vst::String128) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API hasProgramPitchNames (Steinberg::Vst::ProgramListID, Steinberg::int32) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API getProgramPitchName (Steinberg::Vst::ProgramListID, Steinberg::int32, Steinberg::int16,
                                                       Steinberg::Vst::String128) override { return Steinberg::kResultFalse; }
    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override { return Steinberg::Vst::kRootUnitId; }
    Steinberg::tresult PLUGIN_API selectUnit (Steinberg::Vst::UnitID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API getUnitByBus (Steinberg::Vst::MediaType, Steinberg::Vst::BusDirection, Steinberg::int32,
                                                Steinberg::int32, Steinberg::Vst::UnitID& unitId) override
    {
        unitId = Steinberg::Vst::kRootUnitId;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API setUnitProgramData (Steinberg::int32, Steinberg::int32, Steinberg::IBStream*) override
    {
        return Steinberg::kNotImplemented;
    }

    // FilterNativeCallbacks: the processor reaching the host.
    bool queryHostPosition (HostPosition& position) override;
    void reportParameterChange (int index, float value) override;
    void beginParameterGesture() override;
    void endParameterGesture() override;
    void reportTimeModeChoice (int mode) override;

    /** The process context as the processor's host position; public so it can be checked alone. */
    static bool convertContext (const Steinberg::Vst::ProcessContext* context, HostPosition& position) noexcept;

    /** Makes the calls to the host that the editor has queued, on the calling
        thread, which must be one the host calls the controller on. */
    void deliverHostCalls();


private:
    struct HostCall
    {
        enum class Kind { beginEdit, performEdit, endEdit, restart } kind;
        Steinberg::uint32 id;
        double value;
    };

    void queueHostCall (const HostCall& call);
    void followProcessorValues();

    /** Takes a selection the audio thread asked for and marks any selection
        the host has not heard of for announcing (the host's thread). */
    void followSelections();

    /** Applies the parameter points due at or before `offset`; audio thread, under processLock. */
    void applyChangesUpTo (Steinberg::int32 offset) noexcept;

    /** A program chosen in the block: made at its point when the processor
        can without waiting, and then its values go to the host with the
        block's output changes at that point (audio thread). index -1 makes
        a selection an earlier block asked for. */
    void selectProgramInBlock (int index, Steinberg::int32 offset) noexcept;

    /** The first offset after `after` where a parameter changes; the block's end when none does. */
    Steinberg::int32 nextChangeOffset (Steinberg::int32 after) const noexcept;

    vst3::RefCount refCount;

    std::unique_ptr<DemoJuceFilter> processor;
    std::unique_ptr<BlockDriver> driver;
    double sampleRate = 44100.0;
    int maximumBlockSize = 1024;

    // What the host was told or told us (the controller's values), and those
    // it set that no block has carried yet.
    HostValueMirror shownValues;
    std::atomic<double> shownProgram { 0.0 };

    // The processor's selection count the host was last told of.
    std::atomic<juce::uint32> announcedSelections { 0 };

#if ! defined(_WIN32)
    /** The host's run loop, when its context or its handler offers one: its
        timer calls deliverHostCalls on the host's thread with or without an
        editor, so that the host hears of a program the audio thread chose. */
    class HostTimer;
    std::unique_ptr<HostTimer> hostTimer;
    Steinberg::Linux::IRunLoop* hostRunLoop = nullptr;
    bool hostRunLoopIsHandlers = false;
#endif
    void watchHostLoop (Steinberg::FUnknown* offerer, bool isHandler);
    void stopWatchingHostLoop();

    // The block being processed; audio thread only.
    const Steinberg::Vst::ProcessContext* blockContext = nullptr;
    TempoMemory tempoMemory;   // for contexts without a tempo
    Steinberg::Vst::IParameterChanges* blockChanges = nullptr;
    Steinberg::Vst::IParameterChanges* blockOutputChanges = nullptr;
    static constexpr int maximumQueues = 64;
    std::array<Steinberg::int32, maximumQueues> queueCursor {};
    int queueCount = 0;
    Steinberg::int32 segmentStart = 0;

    // The host is asked to read the values again.
    std::atomic<bool> restartWanted { false };

    // The host's handler and the calls waiting for the host's thread.
    Steinberg::Vst::IComponentHandler* componentHandler = nullptr;
    std::mutex hostCallMutex;
    std::vector<HostCall> waitingCalls, deliveringCalls;

    // The editor's gestures, each change outside one an edit of its own; message thread.
    GestureTracker gestures { HostParameterTable::count, GestureTracker::Outside::ownEdit };

    // GestureTracker::Sink: the editor's gestures as edits for the host.
    void begin (int index) override { queueHostCall ({ HostCall::Kind::beginEdit, (Steinberg::uint32) index, 0.0 }); }
    void value (int index, double v) override { queueHostCall ({ HostCall::Kind::performEdit, (Steinberg::uint32) index, v }); }
    void end (int index) override { queueHostCall ({ HostCall::Kind::endEdit, (Steinberg::uint32) index, 0.0 }); }

    // Vst3ViewOwner
    Steinberg::FUnknown& viewOwnerObject() override { return *static_cast<Steinberg::Vst::IComponent*> (this); }
    AudioFilterBase& viewProcessor() override;
    void viewHostTurn() override { deliverHostCalls(); }
    void viewClosed (Vst3View& closing) override;

    std::mutex viewMutex;
    Vst3View* view = nullptr;
};
