// Editor hosting: the editor inside the host's window, idle, resizing, and
// the host calls the editor causes, made on the host's threads.
#include "vst2/JuceVSTWrapper.h"
#include "core/AudioFilterEditor.h"
#include "core/HostWindowOps.h"
#include "core/MessageThread.h"
#include "editor/EditorScale.h"
#include <atomic>

using namespace vst;

namespace
{
    // Shared by all instances. idleGuard is only touched on the message
    // thread; the idle time is also read and written by the host threads the
    // editor's host calls are made on.
    bool idleGuard = false;
    std::atomic<juce::uint32> lastHostIdleTime { 0 };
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
    idleGrace.editorOpened (juce::Time::getMillisecondCounter());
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
    idleGrace.hostLent();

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
    editorWindow = std::make_unique<EditorCompWrapper> (*this, editor, hostScaleStep);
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
    idleWanted = true;

    if (! idleGrace.waitsForHostThread (juce::Time::getMillisecondCounter()))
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

bool JuceVSTWrapper::requestEditorScale (int step, int width, int height)
{
    if (editorWindow == nullptr)
        return false;

    EditorHostCall call { EditorHostCall::Kind::sizeWindow };
    call.width = width;
    call.height = height;
    call.scaleStep = step;
    sendEditorHostCall (call);
    return true;
}

void JuceVSTWrapper::finishScaleResize (int step, bool hostResized)
{
    if (editorWindow == nullptr)
        return;

    editorWindow->finishScaleChange (step, hostResized);

    if (hostResized)
        if (auto* peer = editorWindow->getPeer(); peer != nullptr && editorWindow->isOnDesktop())
            peer->handleMovedOrResized();
}

intptr_t JuceVSTWrapper::vendorSpecific (int32_t index, intptr_t value, void*, float opt)
{
    // Hosts tell the editor's display scale as 'PreS' / 'AeCs' with the
    // factor in opt.
    if (index != fourCC ('P', 'r', 'e', 'S') || value != fourCC ('A', 'e', 'C', 's'))
        return 0;

    const int step = EditorScale::nearestStep (opt);

    if (step == 0)
        return 0;

    const juce::ScopeGuard deliverAfterwards { [this] { deliverEditorHostCalls(); } };

    MessageThread::callSync ([&]
    {
        hostScaleStep = step;

        if (editorWindow != nullptr)
            editorWindow->setHostScale (step);
    });

    return 1;
}

//==============================================================================
void JuceVSTWrapper::sendEditorHostCall (const EditorHostCall& call)
{
    // A gesture's end has room kept for it, so a bracket once opened closes.
    editorCalls.push (call, call.kind == EditorHostCall::Kind::endEdit ? decltype (editorCalls)::Priority::closing
                                                                      : decltype (editorCalls)::Priority::ordinary);

    if (! idleGrace.waitsForHostThread (juce::Time::getMillisecondCounter()))
        deliverEditorHostCalls();
}

void JuceVSTWrapper::deliverEditorHostCalls()
{
    if (deliveringCalls.exchange (true))
        return;

    editorCalls.take ([this] (const EditorHostCall& call) { deliver (call); });

    if (idleWanted.exchange (false))
        callHostIdleNow();

    deliveringCalls = false;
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

            if (call.scaleStep != 0)
            {
                MessageThread::callSync ([&] { finishScaleResize (call.scaleStep, hostResized); });
                break;
            }

            MessageThread::callSync ([&] { finishHostFrameResize (call.width, call.height, hostResized); });
            break;
        }
    }
}
