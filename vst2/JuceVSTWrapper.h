#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>
#include "vst2/AudioEffectX.h"
#include "core/AudioFilterBase.h"
#include "core/BlockDriver.h"
#include "vst2/EditorCompWrapper.h"
#include "core/HostThreadQueue.h"
#include "core/FilterNativeCallbacks.h"
#include "core/GestureTracker.h"
#include "core/PluginIdentity.h"

/** Adapts the VST 2.4 record to a processor: forwards parameters, programs,
    audio and state through the processor contract and serves the processor's
    calls back to the host. */
class JuceVSTWrapper : public AudioEffectX,
                       private juce::Timer,
                       public FilterNativeCallbacks,
                       private GestureTracker::Sink
{
public:
    JuceVSTWrapper (vst::HostCallback hostCallback, std::unique_ptr<AudioFilterBase> processorToWrap);
    ~JuceVSTWrapper() override;

    AudioFilterBase& getProcessor() noexcept { return *processor; }

    /** How many chunks handed to the host are being kept alive. */
    int heldChunkCount();

    //==============================================================================
    void processReplacing (float** inputs, float** outputs, int32_t sampleFrames) override;
    void setParameter (int32_t index, float value) override;
    float getParameter (int32_t index) override;
    void release() override;

    // FilterNativeCallbacks
    bool queryHostPosition (HostPosition& position) override;
    void reportParameterChange (int index, float value) override;
    void beginParameterGesture() override;
    void endParameterGesture() override;

    //==============================================================================
    // Editor hosting; everything here runs on the message thread.
    void createEditorWrapper();
    void deleteEditorWrapper();
    /** Runs due timers and pending repaints now, for hosts that only call idle. */
    void runIdleWork();
    /** Gives the host idle time while a mouse button is held, at most every 20 ms. */
    void callHostIdle();
    /** Makes the host's frame, and then the editor's window, fit an editor of
        this size: at once, or once the host has answered on its own thread.
        False when there is no editor window to resize. */
    bool resizeHostFrame (int width, int height);
    /** Asks the host, on its own thread, for a window of width x height for
        the editor's new scale; the editor window hears the answer. False
        when there is no editor window. */
    bool requestEditorScale (int step, int width, int height);
    /** How long after effEditOpen a host that has sent no effEditIdle yet is
        still expected to lend a thread; after that the editor's host calls
        are made from the message thread. */
    static constexpr juce::uint32 idleGraceMs = IdleGrace::graceMs;
    EditorCompWrapper* getEditorWindow() const noexcept { return editorWindow.get(); }

    /** Converts the host's time information; public so it can be checked alone. */
    static bool convertTimeInfo (const vst::VstTimeInfo* info, HostPosition& position) noexcept;

    static constexpr const char* effectName = PluginIdentity::name;
    static constexpr const char* vendorName = PluginIdentity::vendor;
    static constexpr int32_t vendorVersion = PluginIdentity::vendorVersion;
    static constexpr int32_t uniqueId = PluginIdentity::uniqueId;
    static constexpr int32_t effectVersion = PluginIdentity::effectVersion;
    static constexpr int timerPeriodMs = 250;
    /** How many threads' chunks are kept at once (see heldChunks). */
    static constexpr int chunkHolders = 8;

protected:
    void open() override;
    void close() override;
    void resume() override;
    void suspend() override;
    void setSampleRate (float rate) override;

    void setProgram (int32_t index) override;
    int32_t getProgram() override;
    void setProgramName (const char* name) override;
    void getProgramName (char* name) override;
    bool getProgramNameIndexed (int32_t category, int32_t index, char* text) override;
    void getParameterLabel (int32_t index, char* text) override;
    void getParameterDisplay (int32_t index, char* text) override;
    void getParameterName (int32_t index, char* text) override;
    bool canParameterBeAutomated (int32_t index) override;
    bool getParameterProperties (int32_t index, vst::VstParameterProperties& properties) override;

    int32_t getChunk (void** data, bool isPreset) override;
    int32_t setChunk (void* data, int32_t byteSize, bool isPreset) override;

    intptr_t editGetRect (void** rect) override;
    intptr_t editOpen (void* parentWindow, intptr_t hostDisplay) override;
    void editClose() override;
    void editIdle() override;

    int32_t getPlugCategory() override;
    bool getEffectName (char* text) override;
    bool getVendorString (char* text) override;
    bool getProductString (char* text) override;
    int32_t getVendorVersion() override;
    int32_t canDo (const char* text) override;
    /** The host's display scale ('PreS' / 'AeCs', the factor in opt). */
    intptr_t vendorSpecific (int32_t index, intptr_t value, void* ptr, float opt) override;

private:
    void timerCallback() override;
    void releaseChunks();

    /** A call to the host that the editor caused: a gesture's automation
        with its begin/end brackets, or a size request. The editor runs on
        the module's message thread, but hosts expect these on a thread of
        their own (Carla checks that audioMasterIdle comes on its main
        thread; automation recording and undo run on the host's
        user-interface thread): they wait in editorCalls until the host next
        calls an editor opcode (effEditIdle, and the end of effEditOpen,
        effEditGetRect and effEditClose), or come at once from the thread
        that caused them when the host lends none (IdleGrace). */
    struct EditorHostCall
    {
        enum class Kind : uint8_t { automate, beginEdit, endEdit, sizeWindow };
        Kind kind;
        int32_t index = 0;
        float value = 0.0f;
        int width = 0, height = 0;
        int scaleStep = 0;   // sizeWindow for a new editor scale (percent); 0 for any other resize
    };

    void sendEditorHostCall (const EditorHostCall& call);
    /** Makes the waiting calls, then a wanted idle, on the calling thread;
        one delivery at a time (one asked for from inside another, a host
        calling back from one of the calls, returns at once, and the running
        one makes what was pushed meanwhile). */
    void deliverEditorHostCalls();
    void deliver (const EditorHostCall& call);
    void callHostIdleNow();
    /** The part of a resize the host did not do, on the message thread. */
    void finishHostFrameResize (int width, int height, bool hostResized);
    /** The host's answer to a resize for a new scale, on the message thread. */
    void finishScaleResize (int step, bool hostResized);

    double usableSampleRate() const noexcept;

    /** Asks the host once whether it gives time information. */
    void askForTimeInfo();

    std::unique_ptr<AudioFilterBase> processor;
    BlockDriver driver { *processor };

    // The data effGetChunk hands out belongs to the calling thread: it stays
    // whole until that thread asks for a chunk again, or until effClose, so
    // a host may read it as late as it likes, hand it back to effSetChunk,
    // and ask on another thread meanwhile. Up to chunkHolders threads keep
    // theirs at once; beyond that the one handed out longest ago goes. The
    // slots are only touched under chunkMutex; documents are written and
    // blocks freed outside it.
    struct HeldChunk
    {
        juce::Thread::ThreadID thread = nullptr;
        juce::MemoryBlock data;
        juce::uint64 handedOut = 0;
    };

    std::mutex chunkMutex;
    std::array<HeldChunk, chunkHolders> heldChunks;
    juce::uint64 chunksHandedOut = 0;

    std::unique_ptr<EditorCompWrapper> editorWindow;
    vst::ERect editorRect {};
    void* hostWindow = nullptr;
    int hostScaleStep = 0;   // the host's editor scale in percent, 0 until it gives one; message thread

    std::atomic<bool> timeInfoAsked { false };

    HostThreadQueue<EditorHostCall> editorCalls;
    IdleGrace idleGrace;
    std::atomic<bool> idleWanted { false };
    std::atomic<bool> deliveringCalls { false };

    // The editor's gestures as automation brackets; message thread only.
    GestureTracker gestures;

    // GestureTracker::Sink: what the host hears of them.
    void begin (int index) override { sendEditorHostCall ({ EditorHostCall::Kind::beginEdit, index }); }
    void value (int index, double v) override { sendEditorHostCall ({ EditorHostCall::Kind::automate, index, (float) v }); }
    void end (int index) override { sendEditorHostCall ({ EditorHostCall::Kind::endEdit, index }); }

    JUCE_DECLARE_NON_COPYABLE (JuceVSTWrapper)
};
