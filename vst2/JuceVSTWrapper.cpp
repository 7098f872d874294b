#include "vst2/JuceVSTWrapper.h"
#include "core/Utf8Cut.h"
#include "core/AudioFilterEditor.h"
#include "core/HostWindowOps.h"
#include "core/MessageThread.h"
#include <algorithm>
#include <cstring>

using namespace vst;

namespace
{
    // Shared by all instances. idleGuard is only touched on the message
    // thread; the idle time is also read and written by the host threads the
    // editor's host calls are made on.
    bool idleGuard = false;
    std::atomic<juce::uint32> lastHostIdleTime { 0 };

    constexpr size_t editorCallCapacity = 256;
}

JuceVSTWrapper::JuceVSTWrapper (HostCallback hostCallback, std::unique_ptr<AudioFilterBase> processorToWrap)
    : AudioEffectX (hostCallback, processorToWrap->getNumPrograms(), processorToWrap->getNumParameters()),
      processor (std::move (processorToWrap))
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

    editorCalls.reserve (editorCallCapacity);
    gestureParameters.reserve ((size_t) juce::jmax (0, (int) numParams));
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

void JuceVSTWrapper::setProgramName (const char* name)
{
    // The standard sizes the host's name buffer for 24 characters; reading
    // further could run past a buffer that is not zero-terminated.
    size_t length = strnlen (name, (size_t) kVstMaxProgNameLen);
    juce::String text;

    // A longer name is cut at 24 bytes, which may fall inside a character;
    // the incomplete tail goes, so the rest is still read as UTF-8.
    if (length == (size_t) kVstMaxProgNameLen)
        length = utf8CompletePrefix (name, length);

    if (juce::CharPointer_UTF8::isValidString (name, (int) length))
    {
        text = juce::String::fromUTF8 (name, (int) length);
    }
    else
    {
        // Not UTF-8: take the bytes as Latin-1 characters.
        for (size_t i = 0; i < length; ++i)
            text += juce::String::charToString ((juce::juce_wchar) (unsigned char) name[i]);
    }

    processor->renameProgram (processor->getCurrentProgram(), text);
}

void JuceVSTWrapper::getProgramName (char* name)
{
    copyText (name, processor->getProgramName (processor->getCurrentProgram()).toRawUTF8(), kVstMaxProgNameLen);
}

bool JuceVSTWrapper::getProgramNameIndexed (int32_t, int32_t index, char* text)
{
    if (index < 0 || index >= processor->getNumPrograms())
        return false;

    copyText (text, processor->getProgramName (index).toRawUTF8(), kVstMaxProgNameLen);
    return true;
}

void JuceVSTWrapper::getParameterLabel (int32_t, char* text)
{
    copyText (text, "", kVstMaxParamStrLen);
}

void JuceVSTWrapper::getParameterDisplay (int32_t index, char* text)
{
    copyText (text, processor->getParameterText (index).toRawUTF8(), kVstMaxParamStrLen);
}

void JuceVSTWrapper::getParameterName (int32_t index, char* text)
{
    copyText (text, processor->getParameterName (index).toRawUTF8(), kVstMaxParamStrLen);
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
    if (! editorCalls.waitsForHostThread (juce::Time::getMillisecondCounter()))
        deliverEditorHostCalls();
}

//==============================================================================
intptr_t JuceVSTWrapper::editGetRect (void** rect)
{
    intptr_t result = 0;
    const juce::ScopeGuard deliverAfterwards { [this] { deliverEditorHostCalls(); } };

    MessageThread::callSync ([&]
    {
        createEditorWrapper();

        if (editorWindow == nullptr)
            return;

        editorRect.top = 0;
        editorRect.left = 0;
        editorRect.bottom = (int16_t) editorWindow->getHeight();
        editorRect.right = (int16_t) editorWindow->getWidth();

        if (rect != nullptr)
            *rect = &editorRect;

        result = 1;
    });

    return result;
}

intptr_t JuceVSTWrapper::editOpen (void* parentWindow, intptr_t)
{
    // The host's own display connection (if it passes one) belongs to its
    // thread; the editor uses JUCE's connection on the message thread.
    intptr_t result = 0;
    editorCalls.editorOpened (juce::Time::getMillisecondCounter());
    const juce::ScopeGuard deliverAfterwards { [this] { deliverEditorHostCalls(); } };

    MessageThread::callSync ([&]
    {
        deleteEditorWrapper();
        createEditorWrapper();

        if (editorWindow == nullptr)
            return;

        editorWindow->setOpaque (true);
        editorWindow->setVisible (false);
        hostWindow = parentWindow;
        HostWindowOps::get().attachToHost (*editorWindow, parentWindow);
        editorWindow->setVisible (true);
        result = 1;
    });

    return result;
}

void JuceVSTWrapper::editClose()
{
    MessageThread::callSync ([this] { deleteEditorWrapper(); });
    deliverEditorHostCalls();
}

void JuceVSTWrapper::editIdle()
{
    editorCalls.hostSentIdle();

    if (MessageThread::isThisTheMessageThread())
        runIdleWork();

    deliverEditorHostCalls();
}

void JuceVSTWrapper::createEditorWrapper()
{
    if (editorWindow != nullptr)
        return;

    auto* editor = processor->getOrCreateEditor();

    if (editor == nullptr)
        return;

    editor->setOpaque (true);
    editor->setVisible (true);
    editorWindow = std::make_unique<EditorCompWrapper> (*this, editor);
}

void JuceVSTWrapper::deleteEditorWrapper()
{
    juce::PopupMenu::dismissAllActiveMenus();
    idleGuard = true;

    if (editorWindow != nullptr)
    {
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);

        processor->forgetEditor (dynamic_cast<AudioFilterEditor*> (editorWindow->getEditor()));
        HostWindowOps::get().detachFromHost (*editorWindow);
        editorWindow.reset();
        hostWindow = nullptr;
    }

    idleGuard = false;
}

void JuceVSTWrapper::runIdleWork()
{
    if (idleGuard)
        return;

    const juce::MessageManagerLock mml;
    idleGuard = true;
    juce::Timer::callPendingTimersSynchronously();

    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = juce::ComponentPeer::getPeer (i))
            peer->performAnyPendingRepaintsNow();

    idleGuard = false;
}

void JuceVSTWrapper::callHostIdle()
{
    if (! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || idleGuard || editorWindow == nullptr)
        return;

    // Wanted now, made on the host's thread; the 20 ms spacing is kept there.
    editorCalls.wantIdle();

    if (! editorCalls.waitsForHostThread (juce::Time::getMillisecondCounter()))
        deliverEditorHostCalls();
}

void JuceVSTWrapper::callHostIdleNow()
{
    const auto now = juce::Time::getMillisecondCounter();

    if (now <= lastHostIdleTime.load() + 20)
        return;

    lastHostIdleTime = now;

    // On the message thread (a host without idle) the guard keeps the timer
    // and the paint hook out while the host runs its idle.
    const bool onMessageThread = MessageThread::isThisTheMessageThread();

    if (onMessageThread)
        idleGuard = true;

    callHost (audioMasterIdle);

    if (onMessageThread)
        idleGuard = false;
}

bool JuceVSTWrapper::resizeHostFrame (int width, int height)
{
    if (editorWindow == nullptr)
        return false;

    EditorHostCall call { EditorHostCall::Kind::sizeWindow };
    call.width = width;
    call.height = height;
    sendEditorHostCall (call);
    return true;
}

void JuceVSTWrapper::finishHostFrameResize (int width, int height, bool hostResized)
{
    if (editorWindow == nullptr)
        return;

    auto* peer = editorWindow->getPeer();

    // The walk measures the borders around the editor's window at its old
    // size, so the window itself takes the new size only after it.
    if (! hostResized && peer != nullptr)
        HostWindowOps::get().resizeHostFrames (peer->getNativeHandle(), width, height);

    if (editorWindow->isOnDesktop() && peer != nullptr)
        peer->handleMovedOrResized();

    editorWindow->setSize (width, height);
}

//==============================================================================
void JuceVSTWrapper::sendEditorHostCall (const EditorHostCall& call)
{
    editorCalls.push (call);

    if (! editorCalls.waitsForHostThread (juce::Time::getMillisecondCounter()))
        deliverEditorHostCalls();
}

void JuceVSTWrapper::deliverEditorHostCalls()
{
    editorCalls.deliver ([this] (const EditorHostCall& call) { deliver (call); },
                         [this] { callHostIdleNow(); });
}

void JuceVSTWrapper::deliver (const EditorHostCall& call)
{
    switch (call.kind)
    {
        case EditorHostCall::Kind::automate:
            callHost (audioMasterAutomate, call.index, 0, nullptr, call.value);
            break;

        case EditorHostCall::Kind::beginEdit:
            callHost (audioMasterBeginEdit, call.index);
            break;

        case EditorHostCall::Kind::endEdit:
            callHost (audioMasterEndEdit, call.index);
            break;

        case EditorHostCall::Kind::sizeWindow:
        {
            bool hostResized = false;

            if (callHost (audioMasterCanDo, 0, 0, const_cast<char*> ("sizeWindow")) != 0)
                hostResized = callHost (audioMasterSizeWindow, call.width, call.height) != 0;

            MessageThread::callSync ([&] { finishHostFrameResize (call.width, call.height, hostResized); });
            break;
        }
    }
}

//==============================================================================
int32_t JuceVSTWrapper::getPlugCategory()
{
    return kPlugCategEffect;
}

bool JuceVSTWrapper::getEffectName (char* text)
{
    copyText (text, effectName, kVstMaxEffectNameLen);
    return true;
}

bool JuceVSTWrapper::getVendorString (char* text)
{
    copyText (text, vendorName, kVstMaxVendorStrLen);
    return true;
}

bool JuceVSTWrapper::getProductString (char* text)
{
    copyText (text, effectName, kVstMaxProductStrLen);
    return true;
}

int32_t JuceVSTWrapper::getVendorVersion()
{
    return vendorVersion;
}

int32_t JuceVSTWrapper::canDo (const char* text)
{
    static constexpr const char* declined[] = { "receiveVstEvents", "receiveVstMidiEvent", "receiveVstMidiEvents",
                                                "sendVstEvents", "sendVstMidiEvent", "sendVstMidiEvents" };
    static constexpr const char* offered[] = { "receiveVstTimeInfo", "conformsToWindowRules" };

    for (auto* t : declined)
        if (std::strcmp (text, t) == 0)
            return -1;

    for (auto* t : offered)
        if (std::strcmp (text, t) == 0)
            return 1;

    return 0;
}

//==============================================================================
void JuceVSTWrapper::reportParameterChange (int index, float value)
{
    // The processor first, then the host.
    setParameter (index, value);

    if (gestureDepth > 0 && index >= 0 && index < numParams
        && std::find (gestureParameters.begin(), gestureParameters.end(), index) == gestureParameters.end())
    {
        gestureParameters.push_back (index);
        sendEditorHostCall ({ EditorHostCall::Kind::beginEdit, index });
    }

    sendEditorHostCall ({ EditorHostCall::Kind::automate, index, value });
}

void JuceVSTWrapper::beginParameterGesture()
{
    ++gestureDepth;
}

void JuceVSTWrapper::endParameterGesture()
{
    if (gestureDepth == 0 || --gestureDepth > 0)
        return;

    for (const auto index : gestureParameters)
        sendEditorHostCall ({ EditorHostCall::Kind::endEdit, index });

    gestureParameters.clear();
}

void JuceVSTWrapper::askForTimeInfo()
{
    // Every block passes here: a plain read first, the exchange only once.
    if (! timeInfoAsked.load (std::memory_order_relaxed) && ! timeInfoAsked.exchange (true))
        callHost (audioMasterCanDo, 0, 0, const_cast<char*> ("sendVstTimeInfo"));
}

bool JuceVSTWrapper::queryHostPosition (HostPosition& position)
{
    askForTimeInfo();

    constexpr intptr_t requested = kVstPpqPosValid | kVstTempoValid | kVstBarsValid
                                 | kVstTimeSigValid | kVstSmpteValid | kVstClockValid;
    static_assert (requested == 0xEE00, "time-info request mask");

    const auto* info = reinterpret_cast<const VstTimeInfo*> (callHost (audioMasterGetTime, 0, requested));
    return convertTimeInfo (info, position);
}

bool JuceVSTWrapper::convertTimeInfo (const VstTimeInfo* info, HostPosition& position) noexcept
{
    if (info == nullptr || ! (info->sampleRate > 0.0))
        return false;

    const int32_t flags = info->flags;
    position.tempoBpm = (flags & kVstTempoValid) != 0 ? info->tempo : 0.0;

    if ((flags & kVstTimeSigValid) != 0)
    {
        position.timeSigNumerator = info->timeSigNumerator;
        position.timeSigDenominator = info->timeSigDenominator;
    }
    else
    {
        position.timeSigNumerator = 4;
        position.timeSigDenominator = 4;
    }

    position.timeSeconds = info->samplePos / info->sampleRate;
    position.ppqPosition = (flags & kVstPpqPosValid) != 0 ? info->ppqPos : 0.0;
    position.barStartPpq = (flags & kVstBarsValid) != 0 ? info->barStartPos : 0.0;

    // Frames per second for the SMPTE codes 0..6; the film and high-rate codes
    // above 6 have no entry, and their SMPTE information is treated as absent.
    static constexpr double framesPerSecond[] = { 24.0, 25.0, 30.0, 30.0, 30.0, 30.0, 1.0 };
    const int32_t code = info->smpteFrameRate;

    if ((flags & kVstSmpteValid) != 0 && code >= 0 && code <= 6)
    {
        position.smpteFrameRate = code;
        position.smpteStartSeconds = info->smpteOffset / (80.0 * framesPerSecond[code]);
    }
    else
    {
        position.smpteFrameRate = 99;
        position.smpteStartSeconds = 0.0;
    }

    position.recording = (flags & kVstTransportRecording) != 0;
    position.playing = (flags & kVstTransportPlaying) != 0 || position.recording;
    return true;
}
