// The editor of an LV2 instance inside the host's window. Compiled into the
// DSP binary, next to JUCE, the processor and the window hosting; the UI
// binary reaches it only through Lv2EditorHost.
#include "lv2/Lv2Contract.h"
#include "lv2/ui/Lv2GestureQueue.h"
#include "core/AudioFilterEditor.h"
#include "core/HostWindowOps.h"
#include "core/MessageThread.h"
#include "core/PluginIdentity.h"
#include "processor/DemoJuceFilter.h"

#include <atomic>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** The window the editor sits in, a child of the host's window. Its size is
    the editor's; a press anywhere in the editor raises the host's frame.
    (The VST module's EditorCompWrapper does the same for a JuceVSTWrapper and
    also feeds that host's idle and frame resizing, which LV2 has no use for:
    the editor keeps one size, and LV2 hosts drive the UI by themselves.) */
class Lv2EditorWindow : public juce::Component
{
public:
    explicit Lv2EditorWindow (juce::Component* editorToOwn)
    {
        setOpaque (true);
        editorToOwn->setOpaque (true);
        editorToOwn->setVisible (true);
        setBounds (editorToOwn->getBounds());
        editorToOwn->setTopLeftPosition (0, 0);
        addAndMakeVisible (editorToOwn);
        addMouseListener (this, true);
    }

    ~Lv2EditorWindow() override
    {
        removeMouseListener (this);
        deleteAllChildren();
    }

    juce::Component* getEditor() const { return getChildComponent (0); }

    void resized() override
    {
        // A host that destroyed its window before closing the UI took this
        // window with it, and JUCE reads its size as 0 x 0: not passed on.
        if (getWidth() <= 0 || getHeight() <= 0)
            return;

        if (auto* child = getChildComponent (0))
            child->setBounds (0, 0, getWidth(), getHeight());
    }

    void childBoundsChanged (juce::Component* child) override
    {
        child->setTopLeftPosition (0, 0);
        setSize (child->getWidth(), child->getHeight());
    }

    void mouseDown (const juce::MouseEvent&) override
    {
        if (auto* peer = getPeer())
            HostWindowOps::get().bringHostFrameToFront (peer->getNativeHandle());
    }
};

class EditorHost : public Lv2EditorHost,
                   private juce::Timer
{
public:
    explicit EditorHost (Lv2InstanceAccess& instanceToShow) : instance (instanceToShow) {}

    ~EditorHost() override { close(); }

    bool open (unsigned long parentWindow, Lv2GestureSink& sink) override
    {
        close();

        if (parentWindow == 0)
            return false;

        // Counted like an instance while open, so the message thread (which
        // paints the editor and runs its timers) runs at least that long.
        MessageThread::acquire();
        acquired = true;

        queue.open (sink);
        bool opened = false;

        MessageThread::callSync ([&]
        {
            auto* editor = instance.processor().getOrCreateEditor();

            if (editor == nullptr)
                return;

            editorWindow = std::make_unique<Lv2EditorWindow> (editor);
            editorWindow->setVisible (false);
            HostWindowOps::get().attachToHost (*editorWindow, reinterpret_cast<void*> (parentWindow));
            editorWindow->setVisible (true);

            if (auto* peer = editorWindow->getPeer())
                nativeWindow = (unsigned long) reinterpret_cast<uintptr_t> (peer->getNativeHandle());

            // Gestures come from the editor, on this thread, from now on.
            instance.setGestureSink (&queue);
            startTimer (Lv2GestureQueue::idleGraceMs / 4);
            opened = true;
        });

        if (! opened)
            close();

        return opened;
    }

    unsigned long window() const override { return nativeWindow.load(); }

    void getSize (int& width, int& height) const override
    {
        width = PluginIdentity::editorWidth;
        height = PluginIdentity::editorHeight;
    }

    void idle() override { queue.idle(); }

    void close() override
    {
        if (! acquired)
            return;

        MessageThread::callSync ([this]
        {
            stopTimer();
            instance.setGestureSink (nullptr);

            if (editorWindow != nullptr)
            {
                juce::PopupMenu::dismissAllActiveMenus();

                if (auto* modal = juce::Component::getCurrentlyModalComponent())
                    modal->exitModalState (0);

                instance.processor().forgetEditor (dynamic_cast<AudioFilterEditor*> (editorWindow->getEditor()));
                HostWindowOps::get().detachFromHost (*editorWindow);
                editorWindow.reset();
            }

            nativeWindow = 0;
        });

        // A gesture cut short by the closing editor still ends for the host.
        queue.close();

        acquired = false;
        MessageThread::release();
    }

private:
    void timerCallback() override
    {
        // Calls that waited for a host thread that never came.
        queue.deliverIfHostLendsNoThread();
    }

    Lv2InstanceAccess& instance;
    Lv2GestureQueue queue;
    std::unique_ptr<Lv2EditorWindow> editorWindow;   // message thread only
    std::atomic<unsigned long> nativeWindow { 0 };
    bool acquired = false;
};
}

std::unique_ptr<Lv2EditorHost> makeLv2EditorHost (Lv2InstanceAccess& instance)
{
    return std::make_unique<EditorHost> (instance);
}
