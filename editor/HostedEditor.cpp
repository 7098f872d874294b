#include "editor/HostedEditor.h"
#include "core/AudioFilterBase.h"
#include "core/AudioFilterEditor.h"
#include "core/HostWindowOps.h"
#include "core/MessageThread.h"
#include "editor/EditorScale.h"
#include "editor/ScaledEditorWindow.h"

#include <cmath>
#include <juce_gui_basics/juce_gui_basics.h>

/** The window the editor sits in, a child of the host's window, at the
    editor's scale; a press anywhere in the editor raises the host's frame.
    What it needs of the host waits in the HostedEditor for the host's
    thread. */
class HostedEditorWindow : public ScaledEditorWindow
{
public:
    HostedEditorWindow (juce::Component* editorToOwn, int hostStep, HostedEditor& ownerToTell)
        : ScaledEditorWindow (editorToOwn, hostStep), owner (ownerToTell)
    {
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        ScaledEditorWindow::mouseDown (e);

        if (auto* peer = getPeer())
            HostWindowOps::get().bringHostFrameToFront (peer->getNativeHandle());
    }

    void resized() override
    {
        ScaledEditorWindow::resized();
        owner.rememberShownSize();   // the size the host's thread reads
    }

protected:
    void askHostForSize (int newStep, int width, int height) override
    {
        if (! isOnDesktop())
            finishScaleChange (newStep, true);
        else
            owner.wantScaleResize (newStep, width, height);
    }

    void editorSizeChanged (int width, int height) override
    {
        setSize (width, height);
        owner.wantResize (width, height);
    }

private:
    HostedEditor& owner;
};

/** JUCE's descriptors, watched by the host's event loop. */
class HostedEditorLoop final : public MessageThread::HostEventLoop
{
public:
    explicit HostedEditorLoop (EditorHostSide& hostSide) : host (hostSide) {}

    bool watchFd (int fd) override { return host.watchFd (fd); }
    void unwatchFd (int fd) override { host.unwatchFd (fd); }

private:
    EditorHostSide& host;
};

HostedEditor::HostedEditor (AudioFilterBase& processorToShow, EditorHostSide& hostSide)
    : processor (processorToShow), host (hostSide)
{
}

HostedEditor::~HostedEditor()
{
    close();
}

bool HostedEditor::create()
{
    if (opened)
        return window != nullptr;

    // Counted like an instance while open, so the message thread (which
    // paints the editor and runs its timers) runs at least that long.
    MessageThread::acquire();
    opened = true;

    // The host's loop runs the editor where it watches descriptors and has a
    // timer to run their handlers.
    if (host.offersEventLoop())
    {
        hostLoop = std::make_unique<HostedEditorLoop> (host);

        if (! MessageThread::beginHostLoop (*hostLoop))
            hostLoop.reset();
    }

    MessageThread::callSync ([this]
    {
        if (auto* editor = processor.getOrCreateEditor())
        {
            window = std::make_unique<HostedEditorWindow> (editor, hostStep.load(), *this);
            window->setVisible (false);
            rememberShownSize();
        }
    });

    if (window == nullptr)
    {
        close();
        return false;
    }

    timerStarted = host.startTimer (hostLoop != nullptr ? hostLoopTimerMs : hostTimerMs);
    return true;
}

bool HostedEditor::attach (void* parentWindow)
{
    if (window == nullptr || parentWindow == nullptr)
        return false;

    MessageThread::callSync ([&]
    {
        window->setVisible (false);

        if (window->isOnDesktop())
            HostWindowOps::get().detachFromHost (*window);

        HostWindowOps::get().attachToHost (*window, parentWindow);

        if (auto* peer = window->getPeer())
            native = (uintptr_t) peer->getNativeHandle();
    });

    return true;
}

bool HostedEditor::open (void* parentWindow)
{
    if (parentWindow == nullptr || ! create())
        return false;

    if (! attach (parentWindow))
    {
        close();
        return false;
    }

    return setVisible (true);
}

bool HostedEditor::setVisible (bool visible)
{
    if (window == nullptr)
        return false;

    MessageThread::callSync ([this, visible] { window->setVisible (visible); });
    return true;
}

void HostedEditor::close()
{
    if (! opened)
        return;

    if (timerStarted)
        host.stopTimer();

    timerStarted = false;

    MessageThread::callSync ([this]
    {
        if (window != nullptr)
        {
            juce::PopupMenu::dismissAllActiveMenus();

            if (auto* modal = juce::Component::getCurrentlyModalComponent())
                modal->exitModalState (0);

            processor.forgetEditor (dynamic_cast<AudioFilterEditor*> (window->getEditor()));

            if (window->isOnDesktop())
                HostWindowOps::get().detachFromHost (*window);

            window.reset();
        }
    });

    native = 0;

    {
        const std::lock_guard<std::mutex> lock (wishMutex);
        scaleWish = {};
        sizeWish = {};
    }

    if (hostLoop != nullptr)
    {
        MessageThread::endHostLoop (*hostLoop);
        hostLoop.reset();
    }

    opened = false;
    MessageThread::release();
}

ScaledEditorWindow* HostedEditor::getWindow() const noexcept
{
    return window.get();
}

void HostedEditor::getSize (int& width, int& height) const
{
    if (opened && shownWidth.load() > 0)
    {
        width = shownWidth.load();
        height = shownHeight.load();
        return;
    }

    // The size the editor will open at: the face's size at the step the
    // host's scale, the user's choice or the desktop gives.
    const int step = EditorScale::openingStep (hostStep.load());
    const auto atStep = EditorScale::windowSize (step);
    width = atStep.width;
    height = atStep.height;
}

bool HostedEditor::setHostScale (double factor)
{
    // X11 and Win32 windows count physical pixels: the host's factor is the
    // editor's scale, at the nearest step.
    const int step = EditorScale::nearestStep (factor);

    if (step == 0)
        return false;

    hostStep = step;

    if (window == nullptr)
        return true;   // taken when the editor is made

    MessageThread::callSync ([this, step] { window->setHostScale (step); });

    // Called on the host's thread: the host is asked for room now.
    deliver();

    int shown = 0;
    MessageThread::callSync ([&] { shown = window != nullptr ? window->getScaleStep() : 0; });
    return shown == step;
}

void HostedEditor::withdrawHostScale()
{
    hostStep = 0;

    if (window == nullptr)
        return;

    MessageThread::callSync ([this] { window->setHostScale (0); });
    deliver();
}

void HostedEditor::deliver()
{
    Wish scale, size;
    {
        const std::lock_guard<std::mutex> lock (wishMutex);
        std::swap (scale, scaleWish);
        std::swap (size, sizeWish);
    }

    if (scale.waiting)
    {
        const bool resized = host.requestResize (scale.width, scale.height);

        MessageThread::callSync ([&]
        {
            if (window == nullptr)
                return;

            window->finishScaleChange (scale.step, resized);
            rememberShownSize();
        });
    }

    if (size.waiting)
        host.requestResize (size.width, size.height);
}

void HostedEditor::hostTimer()
{
    if (hostLoop != nullptr)
        MessageThread::hostTimer();

    deliver();
    host.onHostTimer();
}

void HostedEditor::hostFdReady (int fd)
{
    if (hostLoop != nullptr)
        MessageThread::hostFdReady (fd);
}

void HostedEditor::wantScaleResize (int step, int width, int height)
{
    const std::lock_guard<std::mutex> lock (wishMutex);
    scaleWish = { true, step, width, height };
}

void HostedEditor::wantResize (int width, int height)
{
    rememberShownSize();
    const std::lock_guard<std::mutex> lock (wishMutex);
    sizeWish = { true, 0, width, height };
}

void HostedEditor::rememberShownSize()
{
    if (window == nullptr)
        return;

    shownWidth = window->getWidth();
    shownHeight = window->getHeight();
}
