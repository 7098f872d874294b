#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include "core/ChunkText.h"
#include "core/FilterNativeCallbacks.h"
#include "core/HostPosition.h"

class AudioFilterEditor;

/** What a host may show of one parameter beyond its name: a label of any
    length, a short one for narrow displays, the group it belongs to (a run
    of neighbouring indices) and how it steps. */
struct ParameterProperties
{
    juce::String label;
    juce::String shortLabel;
    juce::String category;
    int categoryNumber = 0;        ///< 1 for the first group
    int parametersInCategory = 0;
    bool isSwitch = false;
    float step = 0.0f, smallStep = 0.0f, largeStep = 0.0f;   ///< 0: no steps given
};

/** The contract between the host interface and a processor. The host side
    never looks past these operations; the processor reaches the host only
    through the FilterNativeCallbacks it was attached to. The virtual
    operations are declared in their slot order. */
class AudioFilterBase
{
public:
    AudioFilterBase();
    virtual ~AudioFilterBase();

    virtual void prepareToProcess (double sampleRate, int maximumBlockSize) = 0;
    virtual void releaseProcessing() = 0;

    /** Forgets the audio so far: everything that depends on the signal's
        history (delay lines, fed-back terms, filter histories) starts again
        from silence. For the start of processing after a stop: a resume
        that follows a suspend, an activation. Called with processLock held;
        allocates nothing. A processor without such state does nothing. */
    virtual void reset() {}

    /** Makes room for processing at this rate (memory that depends on it),
        so that the later prepareToProcess, which may run on the audio
        thread, need not allocate. May allocate: called on a host thread
        that is not the audio thread and without processLock, which it takes
        for the moment it exchanges memory. Never gives memory back. A
        processor whose memory does not depend on the rate does nothing. */
    virtual void reserveForSampleRate (double) {}

    /** Called once per audio block with processLock held. The buffers refer to
        the host's own channel arrays; accumulate asks for the result to be
        added to the output instead of replacing it. */
    virtual void processBlock (const juce::AudioBuffer<float>& input,
                               juce::AudioBuffer<float>& output,
                               bool accumulate,
                               juce::MidiBuffer& midiMessages) = 0;

    virtual AudioFilterEditor* createEditor() = 0;

    /** Seconds the processor goes on sounding once its input falls silent,
        from what it is set to now; infinity for a tail without end. Every
        format that asks for a tail hears this one answer (core/TailFrames.h
        counts it in frames). Not on the audio thread. This one has none. */
    virtual double getTailSeconds() { return 0.0; }

    virtual int getNumParameters() = 0;
    virtual juce::String getParameterName (int index) = 0;
    virtual float getParameter (int index) = 0;
    virtual juce::String getParameterText (int index) = 0;
    virtual void setParameter (int index, float value) = 0;

    virtual int getNumPrograms() = 0;
    virtual int getCurrentProgram() = 0;
    virtual void setCurrentProgram (int index) = 0;
    virtual juce::String getProgramName (int index) = 0;
    virtual void renameProgram (int index, const juce::String& newName) = 0;

    virtual void getState (juce::MemoryBlock& destination) = 0;
    /** Serves single-program requests with the whole state unless overridden. */
    virtual void getProgramState (juce::MemoryBlock& destination);
    virtual void setState (const void* data, int sizeInBytes) = 0;
    virtual void setProgramState (const void* data, int sizeInBytes);

    /** Takes a state document already read from its chunk: the whole state
        (wholeState) or the current program. True when it was taken; false,
        and nothing changes, when it is no document of this processor's for
        that use. The front doors load through ProgramDocument, which reads
        the bytes once and reports this answer. This one takes none. */
    virtual bool applyStateDocument (const ChunkElement& document, bool wholeState);

    /** Fills in the properties of one parameter; false when the index is no
        parameter or the processor gives none. */
    virtual bool getParameterProperties (int index, ParameterProperties& properties)
    {
        (void) index;
        (void) properties;
        return false;
    }

    //==============================================================================
    void attachHost (FilterNativeCallbacks* callbacks) noexcept;

    /** Sets a parameter for a user gesture: through the host when one is
        attached (so it can record automation), directly otherwise. */
    void setParameterAndNotifyHost (int index, float value);

    /** Bracket the parameter changes of one user gesture for the host. */
    void beginParameterGesture();
    void endParameterGesture();

    /** Asks the host for its transport state; false without a host or an answer. */
    bool getHostPosition (HostPosition& position);

    /** The open editor, creating it when there is none. */
    AudioFilterEditor* getOrCreateEditor();

    /** Drops the open-editor pointer if it is this editor; called before the editor is deleted. */
    void forgetEditor (AudioFilterEditor* editor);

    AudioFilterEditor* getActiveEditor() const noexcept { return activeEditor; }

    /** Writes the element's document text inside the state-chunk envelope. */
    static void writeXmlChunk (const ChunkElement& element, juce::MemoryBlock& destination);

    /** Unwraps a state chunk; null when the bytes are not a readable chunk. */
    static std::unique_ptr<ChunkElement> readXmlChunk (const void* data, int sizeInBytes);

    //==============================================================================
    juce::CriticalSection processLock;
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> blockSize { 0 };
    int numInputChannels = 0;
    int numOutputChannels = 0;

protected:
    FilterNativeCallbacks* hostCallbacks = nullptr;
    AudioFilterEditor* activeEditor = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE (AudioFilterBase)
};
