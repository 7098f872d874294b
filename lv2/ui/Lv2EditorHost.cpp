// The editor of an LV2 instance inside the host's window. Compiled into the
// DSP binary, next to JUCE, the processor and the window hosting; the UI
// binary reaches it only through Lv2EditorHost.
#include "lv2/Lv2Contract.h"
#include "lv2/ui/Lv2GestureQueue.h"
#include "core/MessageThread.h"
#include "processor/DemoJuceFilter.h"
#include "editor/EditorScale.h"
#include "editor/HostedEditor.h"

#include <juce_events/juce_events.h>

namespace
{
/** The hosted editor on an LV2 host's window. LV2 gives no timer and no
    event loop: the module's message thread runs the editor, and what the
    editor asks of the host waits for the host's idle. */
class EditorHost : public Lv2EditorHost,
                   private EditorHostSide,
                   private juce::Timer
{
public:
    explicit EditorHost (Lv2InstanceAccess& instanceToShow)
        : instance (instanceToShow), editor (instanceToShow.processor(), *this)
    {
    }

    ~EditorHost() override { close(); }

    bool open (unsigned long parentWindow, Lv2GestureSink& sink) override
    {
        close();

        if (parentWindow == 0)
            return false;

        queue.open (sink);
        hostSink = &sink;

        if (! editor.open (reinterpret_cast<void*> (parentWindow)))
        {
            close();
            return false;
        }

        MessageThread::callSync ([this]
        {
            // Gestures come from the editor, on this thread, from now on.
            instance.setGestureSink (&queue);
            juce::Timer::startTimer ((int) Lv2GestureQueue::idleGraceMs / 4);
        });

        return true;
    }

    unsigned long window() const override { return (unsigned long) editor.nativeWindow(); }

    void getSize (int& width, int& height) const override { editor.getSize (width, height); }

    void setHostScale (double factor) override
    {
        if (EditorScale::nearestStep (factor) == 0)
            editor.withdrawHostScale();
        else
            editor.setHostScale (factor);
    }

    void idle() override
    {
        queue.idle();

        // A resize for a new scale, made on the host's UI thread; the editor
        // takes the scale once the host said yes.
        editor.deliver();
    }

    void close() override
    {
        if (! editor.isOpen() && hostSink == nullptr)
            return;

        MessageThread::callSync ([this]
        {
            juce::Timer::stopTimer();
            instance.setGestureSink (nullptr);
        });

        editor.close();
        hostSink = nullptr;

        // A gesture cut short by the closing editor still ends for the host.
        queue.close();
    }

private:
    void timerCallback() override
    {
        // Calls that waited for a host thread that never came.
        queue.deliverIfHostLendsNoThread();
    }

    // EditorHostSide, on the host's UI thread.
    bool requestResize (int width, int height) override
    {
        return hostSink != nullptr && hostSink->resizeWindow (width, height);
    }

    Lv2InstanceAccess& instance;
    Lv2GestureQueue queue;
    Lv2GestureSink* hostSink = nullptr;   // the host's UI thread only
    HostedEditor editor;
};
}

std::unique_ptr<Lv2EditorHost> makeLv2EditorHost (Lv2InstanceAccess& instance)
{
    return std::make_unique<EditorHost> (instance);
}
