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
#include "editor/EditorScale.h"
#include "editor/ScaledEditorWindow.h"

#include <functional>

#include <atomic>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** The window the editor sits in, a child of the host's window, at the
    editor's scale; a press anywhere in the editor raises the host's frame.
    A change of scale is handed to the host's UI thread (askHostForSize) and
    taken once the host has resized. */
class Lv2EditorWindow : public ScaledEditorWindow
{
public:
    Lv2EditorWindow (juce::Component* editorToOwn, int hostStep,
                     std::function<void (int, int, int)> askHost)
        : ScaledEditorWindow (editorToOwn, hostStep), ask (std::move (askHost))
    {
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        ScaledEditorWindow::mouseDown (e);

        if (auto* peer = getPeer())
            HostWindowOps::get().bringHostFrameToFront (peer->getNativeHandle());
    }

protected:
    void askHostForSize (int newStep, int width, int height) override { ask (newStep, width, height); }

private:
    std::function<void (int, int, int)> ask;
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
        hostSink = &sink;
        bool opened = false;

        MessageThread::callSync ([&]
        {
            auto* editor = instance.processor().getOrCreateEditor();

            if (editor == nullptr)
                return;

            editorWindow = std::make_unique<Lv2EditorWindow> (editor, hostStep.load(),
                                                              [this] (int step, int w, int h) { wantResize (step, w, h); });
            shownSize = (editorWindow->getWidth() << 16) | editorWindow->getHeight();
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
        const int size = shownSize.load();
        width = size != 0 ? size >> 16 : PluginIdentity::editorWidth;
        height = size != 0 ? size & 0xffff : PluginIdentity::editorHeight;
    }

    void setHostScale (double factor) override
    {
        const int step = EditorScale::nearestStep (factor);
        hostStep = step;

        if (acquired)
            MessageThread::callSync ([this, step]
            {
                if (editorWindow != nullptr)
                    editorWindow->setHostScale (step);
            });
    }

    void idle() override
    {
        queue.idle();

        // A resize for a new scale, made on the host's UI thread; the editor
        // takes the scale on its own thread once the host said yes.
        const auto wanted = resizeWanted.exchange (0);

        if (wanted != 0 && hostSink != nullptr)
        {
            const int step = (int) (wanted >> 32);
            const int w = (int) ((wanted >> 16) & 0xffff), h = (int) (wanted & 0xffff);
            const bool resized = hostSink->resizeWindow (w, h);

            MessageThread::callSync ([this, step, resized]
            {
                if (editorWindow == nullptr)
                    return;

                editorWindow->finishScaleChange (step, resized);
                shownSize = (editorWindow->getWidth() << 16) | editorWindow->getHeight();
            });
        }
    }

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

        hostSink = nullptr;
        resizeWanted = 0;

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

    void wantResize (int step, int w, int h)
    {
        // The newest wish replaces any older one not yet delivered.
        resizeWanted = ((int64_t) step << 32) | ((int64_t) (w & 0xffff) << 16) | (int64_t) (h & 0xffff);
    }

    Lv2GestureSink* hostSink = nullptr;           // the host's UI thread only
    std::atomic<int> hostStep { 0 };           // the host's scale, 0 if none
    std::atomic<int> shownSize { 0 };          // width << 16 | height of the open window
    std::atomic<int64_t> resizeWanted { 0 };   // step << 32 | width << 16 | height, 0 for none

};
}

std::unique_ptr<Lv2EditorHost> makeLv2EditorHost (Lv2InstanceAccess& instance)
{
    return std::make_unique<EditorHost> (instance);
}
