#include "vst2/JuceVSTWrapper.h"
#include "core/MessageThread.h"
#include <algorithm>
#include <cstring>

using namespace vst;

JuceVSTWrapper::JuceVSTWrapper (HostCallback hostCallback, std::unique_ptr<AudioFilterBase> processorToWrap)
    : AudioEffectX (hostCallback, processorToWrap->getNumPrograms(), processorToWrap->getNumParameters()),
      processor (std::move (processorToWrap)),
      gestures (numParams)
{
    processor->numInputChannels = 2;
    processor->numOutputChannels = 2;
    processor->attachHost (this);
    setFlag (effFlagsHasEditor, true);

    cEffect.uniqueID = uniqueId;
    cEffect.version = effectVersion;
    cEffect.numInputs = processor->numInputChannels;
    cEffect.numOutputs = processor->numOutputChannels;
    setFlag (effFlagsCanReplacing, true);
    setFlag (effFlagsIsSynth, false);
    setFlag (effFlagsNoSoundInStop, false);
    cEffect.initialDelay = 0;
    setFlag (effFlagsProgramChunks, true);
}

JuceVSTWrapper::~JuceVSTWrapper()
{
    stopTimer();
    deleteEditorWrapper();
    processor.reset();
}

void JuceVSTWrapper::release()
{
    // Timers fire on the message thread; deleting there means no timer
    // callback can be running on this instance while it goes away.
    MessageThread::callSync ([this] { delete this; });
    MessageThread::release();
}

//==============================================================================
void JuceVSTWrapper::open()
{
    startTimer (timerPeriodMs);

    // Asked here, on a thread of the host's, rather than from the first block.
    askForTimeInfo();
}

void JuceVSTWrapper::close()
{
    MessageThread::callSync ([this]
    {
        stopTimer();
        deleteEditorWrapper();
    });

    // A gesture cut short by the closing editor still ends for the host.
    deliverEditorHostCalls();

    // Chunks handed out are the host's to read until here.
    releaseChunks();
}

double JuceVSTWrapper::usableSampleRate() const noexcept
{
    const double rate = (double) sampleRate.load();
    return rate > 0.0 ? rate : 44100.0;
}

// The host's user-interface thread may resume or suspend while the audio
// thread is inside a block (device changes, transport restarts): the driver
// prepares and releases under the lock the block holds. Processing starts
// again after a suspend (or for the first time) from silence: hosts suspend
// around offline renders and device changes, and what follows must not
// begin with the echoes of what played before. A resume while running
// prepares again and keeps the audio.
void JuceVSTWrapper::resume()
{
    driver.start (usableSampleRate(), blockSize.load(), BlockDriver::History::keepWhileRunning);
}

// The delay lines are sized for the rate here, on the host's thread, before
// the rate is stored: the next block (whether or not a resume comes first)
// then finds lines long enough and allocates nothing.
void JuceVSTWrapper::setSampleRate (float rate)
{
    processor->reserveForSampleRate (rate > 0.0f ? (double) rate : 44100.0);
    AudioEffectX::setSampleRate (rate);
}

void JuceVSTWrapper::suspend()
{
    driver.stop();
}

// Some hosts (Audacity) resume first and send the project's rate after,
// without resuming again: the driver follows the rate before the next block.
void JuceVSTWrapper::processReplacing (float** inputs, float** outputs, int32_t sampleFrames)
{
    driver.process (inputs, outputs, sampleFrames, usableSampleRate(), blockSize.load());
}

void JuceVSTWrapper::setParameter (int32_t index, float value)
{
    processor->setParameter (index, value);
}

float JuceVSTWrapper::getParameter (int32_t index)
{
    return processor->getParameter (index);
}

//==============================================================================
void JuceVSTWrapper::setProgram (int32_t index)
{
    processor->setCurrentProgram (index);
}

int32_t JuceVSTWrapper::getProgram()
{
    return processor->getCurrentProgram();
}

bool JuceVSTWrapper::canParameterBeAutomated (int32_t)
{
    return true;
}

//==============================================================================
int32_t JuceVSTWrapper::getChunk (void** data, bool isPreset)
{
    juce::MemoryBlock fresh, replaced;

    if (isPreset)
        processor->getProgramState (fresh);
    else
        processor->getState (fresh);

    const auto me = juce::Thread::getCurrentThreadId();
    const auto size = (int32_t) fresh.getSize();
    void* handedOut = nullptr;

    {
        std::lock_guard<std::mutex> lock (chunkMutex);

        // This thread's slot, else a free one, else the one handed out longest ago.
        auto slot = std::find_if (heldChunks.begin(), heldChunks.end(),
                                  [me] (const HeldChunk& held) { return held.thread == me; });

        if (slot == heldChunks.end())
            slot = std::min_element (heldChunks.begin(), heldChunks.end(),
                                     [] (const HeldChunk& x, const HeldChunk& y) { return x.handedOut < y.handedOut; });

        replaced.swapWith (slot->data);
        slot->data.swapWith (fresh);
        slot->thread = me;
        slot->handedOut = ++chunksHandedOut;
        handedOut = slot->data.getData();
    }

    if (data != nullptr)
        *data = handedOut;

    return size;
}

int32_t JuceVSTWrapper::setChunk (void* data, int32_t byteSize, bool isPreset)
{
    // The data may be a chunk this plug-in handed out (some hosts give back
    // the very pointer): held chunks stay as they are.
    if (byteSize > 0 && data != nullptr)
    {
        if (isPreset)
            processor->setProgramState (data, byteSize);
        else
            processor->setState (data, byteSize);
    }

    return 0;
}

int JuceVSTWrapper::heldChunkCount()
{
    std::lock_guard<std::mutex> lock (chunkMutex);
    return (int) std::count_if (heldChunks.begin(), heldChunks.end(),
                                [] (const HeldChunk& held) { return held.thread != nullptr; });
}

void JuceVSTWrapper::releaseChunks()
{
    std::array<HeldChunk, chunkHolders> released;
    {
        std::lock_guard<std::mutex> lock (chunkMutex);
        std::swap (released, heldChunks);
    }
}

void JuceVSTWrapper::timerCallback()
{
    callHostIdle();

    // Calls that waited for a host thread that never came.
    if (! idleGrace.waitsForHostThread (juce::Time::getMillisecondCounter()))
        deliverEditorHostCalls();
}

//==============================================================================
void JuceVSTWrapper::reportParameterChange (int index, float value)
{
    // The processor first, then the host.
    setParameter (index, value);

    gestures.changed (index, (double) value, *this);
}

void JuceVSTWrapper::beginParameterGesture()
{
    gestures.begin();
}

void JuceVSTWrapper::endParameterGesture()
{
    gestures.end (*this);
}
