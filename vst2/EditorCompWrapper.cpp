/*
 * Hosts the editor in the host's window and hands its requests to the JuceVSTWrapper. Size changes
 * go to the host frame, with a local resize when that fails, and a declined scale request finishes
 * the change with false. Each paint schedules one asynchronous host idle.
 */
#include "vst2/EditorCompWrapper.h"
#include "core/HostWindowOps.h"
#include "vst2/JuceVSTWrapper.h"

EditorCompWrapper::EditorCompWrapper (JuceVSTWrapper& wrapper, juce::Component* editorToOwn, int hostScaleStep)
    : ScaledEditorWindow (editorToOwn, hostScaleStep),
      vstWrapper (wrapper)
{
}

EditorCompWrapper::~EditorCompWrapper()
{
    // Drops a scheduled idle, so handleAsyncUpdate never runs on a destroyed object.
    cancelPendingUpdate();
}

void EditorCompWrapper::paintOverChildren (juce::Graphics&)
{
    triggerAsyncUpdate();
}

void EditorCompWrapper::handleAsyncUpdate()
{
    vstWrapper.callHostIdle();
}

void EditorCompWrapper::editorSizeChanged (int w, int h)
{
    // The wrapper sizes this window after the host's frame.
    if (! vstWrapper.resizeHostFrame (w, h))
        setSize (w, h);
}

void EditorCompWrapper::askHostForSize (int newStep, int width, int height)
{
    if (! vstWrapper.requestEditorScale (newStep, width, height))
        finishScaleChange (newStep, false);
}

void EditorCompWrapper::mouseDown (const juce::MouseEvent& e)
{
    ScaledEditorWindow::mouseDown (e);
    broughtToFront();
}

void EditorCompWrapper::broughtToFront()
{
    if (auto* peer = getPeer())
        HostWindowOps::get().bringHostFrameToFront (peer->getNativeHandle());
}
