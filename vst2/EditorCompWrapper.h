#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "editor/ScaledEditorWindow.h"

class JuceVSTWrapper;

/** Carries the processor's editor inside the host's window: its bounds are
    the editor's size at the editor's scale, it passes size changes on to the
    host's frame, raises the host's frame on a mouse press anywhere in the
    editor, and gives the host idle time after paints while a mouse button is
    held. A change of scale waits for the host's audioMasterSizeWindow. */
class EditorCompWrapper : public ScaledEditorWindow,
                          private juce::AsyncUpdater
{
public:
    EditorCompWrapper (JuceVSTWrapper& wrapper, juce::Component* editorToOwn, int hostScaleStep);
    ~EditorCompWrapper() override;

    void paintOverChildren (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void broughtToFront() override;

protected:
    void askHostForSize (int newStep, int width, int height) override;
    void editorSizeChanged (int width, int height) override;

private:
    void handleAsyncUpdate() override;

    JuceVSTWrapper& vstWrapper;

    JUCE_DECLARE_NON_COPYABLE (EditorCompWrapper)
};
