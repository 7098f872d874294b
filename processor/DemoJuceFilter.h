#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include "core/AudioFilterBase.h"
#include "core/ChunkText.h"
#include "core/PluginIdentity.h"
#include "dsp/TimeChange.h"
#include "processor/EditorLink.h"
#include "processor/ParameterTable.h"
#include "processor/ProgramRecord.h"
#include "processor/ValuePolicy.h"

class qDelaySyncCS;

/** The delay processor: 36 parameters, 128 programs, the audio path around the
    engine and the XML state chunks. It holds values and DSP only; the editor
    lives elsewhere and follows it through change messages. */
class DemoJuceFilter : public AudioFilterBase,
                       public EditorLink,
                       public juce::ChangeBroadcaster,
                       private juce::Timer
{
public:
    /** makeEditor opens the editor on createEditor; without one the
        processor has no editor. */
    explicit DemoJuceFilter (EditorFactory editorFactory = nullptr);
    ~DemoJuceFilter() override;

    //==============================================================================
    void prepareToProcess (double sampleRate, int maximumBlockSize) override;
    void releaseProcessing() override;
    void reset() override;
    void reserveForSampleRate (double sampleRate) override;
    void processBlock (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                       bool accumulate, juce::MidiBuffer& midiMessages) override;

    AudioFilterEditor* createEditor() override
    {
        return makeEditor != nullptr ? makeEditor (*this, *this) : nullptr;
    }

    int getNumParameters() override;
    juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    juce::String getParameterText (int index) override;
    /** Stores a value for the current program as the value policy takes it:
        a value that is not finite changes nothing. */
    void setParameter (int index, float value) override;

    /** The full name as label, the compact label, the group, and the steps
        (a switch is one; the knobs move in hundredths). */
    bool getParameterProperties (int index, ParameterProperties& properties) override;

    int getNumPrograms() override;
    int getCurrentProgram() override;

    /** Selects a program: its values become the current values. One step
        against every other selection, state load and value change, from any
        thread but the audio thread (it takes textLock and may wait for a
        value change in progress to end). */
    void setCurrentProgram (int index) override;

    /** A selection asked for where no lock may be taken (the audio thread):
        the message thread's timer makes it within a few milliseconds, or a
        host thread earlier through takeRequestedProgram; a later request or
        setCurrentProgram overtakes it. */
    void requestProgram (int index) noexcept;

    /** Makes a requested selection now, on a thread setCurrentProgram may be
        called on; true when one was made. */
    bool takeRequestedProgram();

    /** A selection the audio thread makes at its place in the block: made at
        once when no other selection, state load or name change is under way
        and no value change from another thread crosses the copy, else left
        to requestProgram. It never waits: it only tries textLock. True when
        the program's values are current now. A selection requested earlier
        and not made yet is made here too (index -1 asks for that alone). */
    bool selectProgramWithoutWaiting (int index) noexcept;

    /** Whether a requested selection is still to be made. */
    bool hasRequestedProgram() const noexcept { return requestedProgram.load() >= 0; }

    /** Counts the selections made; a front door compares it with the count it
        last announced to its host. */
    juce::uint32 getProgramSelectionCount() const noexcept { return programSelections.load(); }
    juce::String getProgramName (int index) override;
    void renameProgram (int index, const juce::String& newName) override;

    void getState (juce::MemoryBlock& destination) override;
    void getProgramState (juce::MemoryBlock& destination) override;
    void setState (const void* data, int sizeInBytes) override;
    void setProgramState (const void* data, int sizeInBytes) override;
    bool applyStateDocument (const ChunkElement& document, bool wholeState) override;

    /** From the engine's delays, pre-delays, feedback and bypass (dsp/EngineTail). */
    double getTailSeconds() override;

    /** How values entering this instance are kept (ValuePolicy): as given
        (the default, the VST 2.4 door's) or held to the declared ranges (the
        VST3, CLAP and LV2 doors', which set it once, right after making the
        processor and before sharing it). It applies to setParameter and to
        every program value a state brings; a state's value that is not
        finite counts as absent. */
    void setValueRange (ValuePolicy::Range range) noexcept { valueRange.store (range, std::memory_order_relaxed); }
    ValuePolicy::Range getValueRange() const noexcept      { return valueRange.load (std::memory_order_relaxed); }

    //==============================================================================
    /** Hands all current values and the host's tempo to the engine as one
        set of engine controls (the engine's update orders the setters). */
    void updateEngine();

    /** The last transport state from the host; read it under processLock. */
    HostPosition lastHostPosition = HostPosition::defaults();

    /** The size the editor takes when it is created; the editor writes it back. */
    int lastEditorWidth = PluginIdentity::editorWidth;
    int lastEditorHeight = PluginIdentity::editorHeight;

    //==============================================================================
    // What the editor reads, so it needs neither these fields nor the lock.

    /** The last host position, copied under processLock: the audio thread
        rewrites it at every block, and a copy taken without the lock
        could mix two blocks' fields. */
    HostPosition getHostPositionSnapshot() override;

    using EditorSnapshot = EditorLink::Snapshot;

    /** One consistent snapshot, taken under processLock (which the audio
        thread holds for a whole block); nothing else is done while holding it. */
    EditorSnapshot getEditorSnapshot() override;

    using EditorSize = EditorLink::Size;

    EditorSize getEditorSize() const noexcept override  { return { lastEditorWidth, lastEditorHeight }; }
    void rememberEditorSize (int width, int height) noexcept override
    {
        lastEditorWidth = width;
        lastEditorHeight = height;
    }

    void setFromEditor (int index, float value) override  { setParameterAndNotifyHost (index, value); }
    void beginEditorGesture() override                    { beginParameterGesture(); }
    void endEditorGesture() override                      { endParameterGesture(); }
    juce::ChangeBroadcaster& changeMessages() noexcept override { return *this; }

    /** How delay-time changes sound, per instance (core/TimeModeText.h):
        0 jump (the default), 1 fade, 2 glide; anything else counts as jump.
        Any thread; the audio path takes it at the next block. The state
        chunks carry it in an attribute written only when it is not jump,
        and a chunk without one brings jump. A change sends a change message. */
    void setTimeMode (int modeIndex);
    int getTimeMode() const noexcept override { return timeMode.load (std::memory_order_relaxed); }
    /** The user's choice: set, then reported to the host where the front
        door shows the mode as a parameter. */
    void chooseTimeMode (int mode) override;

    juce::String getCurrentProgramName() const;
    float getOutputGainLeft() const noexcept  { return outputGainLeft; }
    float getOutputGainRight() const noexcept { return outputGainRight; }
    qDelaySyncCS& getEngine() noexcept        { return *engine; }

    static constexpr const char* presetTag = "QV-DELAY_TX_PRESET";
    static constexpr const char* bankTag = "QV-DELAY_TX_BANK";
    static constexpr const char* stateVersion = PluginIdentity::stateVersion;

private:
    /** What the mix of a block uses, read once when the block starts: per
        side the dry share 1 - mix, the wet share mix (both kept to 0 ... 1)
        and the output gain. */
    struct MixShares
    {
        float dry[2], wet[2], gain[2];
    };

    MixShares currentMixShares() const noexcept;

    /** Mixes one frame: the selected input (dry) with what the engine made of it
        (wet), by the mix shares, at the output gains. The engine runs a stretch of
        frames before their mixing, so this takes the wet frame ready-made. Used
        for the frames a stretch has beyond a multiple of four (mixStretch does
        four at a time with the same operations). */
    static void mixFrame (float dryLeft, float dryRight, const float* wet, const MixShares& shares,
                          float& outLeft, float& outRight) noexcept;

    /** Mixes n frames into the output channels (adding to them if accumulate).
        Each group of frames is read in full before its output is written, so
        output arrays that are the input arrays are served correctly. */
    template <bool accumulate>
    static void mixStretch (const float* dryLeft, const float* dryRight, const float* wet, const MixShares& shares,
                            float* outLeft, float* outRight, int n) noexcept;

    /** Output level control (kept to 0 ... 1) to gain; the last control value
        and its gain are kept, so the power is taken only when the level moves. */
    struct GainCache
    {
        float control = std::numeric_limits<float>::quiet_NaN();
        float gain = 1.0f;
    };

    static float outputGainFor (GainCache& cache, float control) noexcept;

    /** Fade and glide: the mix shares and output gains of a stretch reach
        their values through a few milliseconds (dsp/TimeChange.h) instead
        of at the block; settled, the stretch is mixed as in jump. */
    template <bool accumulate>
    void mixStretchFollowing (const float* dryLeft, const float* dryRight, const float* wet, const MixShares& shares,
                              float* outLeft, float* outRight, int n) noexcept;

    std::atomic<int> timeMode { 0 };
    int timeModeInUse = 0;              // audio thread: the mode of the last block
    GainFollower<6> mixFollower;        // dry L R, wet L R, gain L R

    float value (int index) const noexcept { return currentValues[index].load (std::memory_order_relaxed); }
    void storeValue (int index, float v) noexcept { currentValues[index].store (v, std::memory_order_relaxed); }

    /** A change message from any thread. On the message thread it is sent at
        once; from the audio thread (or any other) it is only flagged, because
        posting a message takes a lock and may allocate, and the timer on the
        message thread sends it a moment later. Which thread is the message
        thread is read from messageThreadId: asking JUCE would take a mutex
        that every other thread asking shares. */
    void notifyChange();
    void timerCallback() override;
    bool onMessageThread() const noexcept;

    /** The message thread's id as the timer last saw it (null before it is known). */
    std::atomic<juce::Thread::ThreadID> messageThreadId { nullptr };

    void refreshHostPosition();

    /** The selection itself; textLock held. */
    void selectProgram (int index);

    /** Copies a program's values into the current ones, again while a value
        change ran during the copy, at most maxCopies times (0: until none
        did, yielding between); textLock held. True when a copy ran clean. */
    bool copyProgram (int index, int maxCopies);

    // Value changes in progress and made (setParameter), so that a selection
    // can tell whether one ran while it copied a program.
    std::atomic<int> valueWriters { 0 };
    std::atomic<juce::uint32> valueWrites { 0 };
    std::atomic<int> requestedProgram { -1 };
    std::atomic<juce::uint32> programSelections { 0 };

    std::array<std::atomic<float>, ParameterTable::numParameters> currentValues;

    /** Guards the texts: every program's name and currentProgramName, which
        the host may read and write from several of its threads at once
        (renames, name queries, chunks). Only those threads take it; the
        audio path never touches a name. Chunk writers and readers hold it
        for the whole document, so a chunk is one moment's programs; program
        selections hold it too, so selections and loads come one at a time. */
    mutable std::mutex textLock;
    juce::String currentProgramName { "Default" };
    std::atomic<int> currentProgram { 0 };
    std::array<std::unique_ptr<ProgramRecord>, ParameterTable::numPrograms> programs;

    std::unique_ptr<qDelaySyncCS> engine;
    float outputGainLeft = 1.0f;
    float outputGainRight = 1.0f;
    GainCache gainCacheLeft, gainCacheRight;

    /** What an update pushes into the engine: every value (as bits), the
        host's tempo and the engine's sample rate, as the last update found
        them. The engine's update sets what its setters read first, so one
        update brings the engine to where a further one changes nothing; from
        then on, while the inputs stay the same, the update is left out. */
    static constexpr int updatesToSettle = 1;
    std::array<juce::uint32, ParameterTable::numParameters> lastValueBits {};
    juce::uint64 lastTempoBits = 0;
    juce::uint32 lastSampleRateBits = 0;
    int updatesWithTheseInputs = 0;

    std::atomic<bool> changePending { false };
    std::atomic<ValuePolicy::Range> valueRange { ValuePolicy::Range::asGiven };

    /** A state's text for one value as this instance takes it; false when it
        is not finite (the caller's fallback applies then). */
    bool takeStateValue (int index, const juce::String& text, float& taken) const noexcept;

    /** A program document into the current program; a bank document into the bank. */
    void applyProgram (const ChunkElement& document);
    void applyBank (const ChunkElement& document);

    EditorFactory makeEditor = nullptr;

    // The engine runs a stretch of frames at a time (same samples as frame by
    // frame, at a fraction of the cost); this holds one stretch, interleaved,
    // as the engine gives it back (and, when the input holds a sample that is
    // not finite, as the lines are fed before that). The dry part is read
    // from the host's input again when the stretch is mixed.
    static constexpr int framesPerStretch = 1024;
    alignas (16) float wetFrames[framesPerStretch * 2] = {};

    JUCE_DECLARE_NON_COPYABLE (DemoJuceFilter)
};
