#include "vst3/Vst3View.h"
#include "vst3/Vst3Plugin.h"
#include "core/AudioFilterEditor.h"
#include "core/HostWindowOps.h"
#include "core/MessageThread.h"
#include "core/PluginIdentity.h"
#include "processor/DemoJuceFilter.h"
#include "editor/EditorScale.h"
#include "editor/ScaledEditorWindow.h"

#include <cmath>
#include <juce_gui_basics/juce_gui_basics.h>
#include <utility>
#include <vector>

using namespace Steinberg;

/** The window the editor sits in, a child of the host's window, at the
    editor's scale; a press anywhere in the editor raises the host's frame.
    Sizes it needs go to the view, which asks the host's frame on the host's
    thread; before the window is in the host's, a new scale is taken at once. */
class Vst3EditorWindow : public ScaledEditorWindow
{
public:
    Vst3EditorWindow (juce::Component* editorToOwn, int hostStep, Vst3View& viewToTell)
        : ScaledEditorWindow (editorToOwn, hostStep), view (viewToTell)
    {
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        ScaledEditorWindow::mouseDown (e);

        if (auto* peer = getPeer())
            HostWindowOps::get().bringHostFrameToFront (peer->getNativeHandle());
    }

protected:
    void editorSizeChanged (int w, int h) override
    {
        setSize (w, h);
        view.editorResized (w, h);
    }

    void askHostForSize (int newStep, int w, int h) override
    {
        if (! isOnDesktop())
            finishScaleChange (newStep, true);
        else
            view.scaleResizeWanted (newStep, w, h);
    }

private:
    Vst3View& view;
};

#if ! defined(_WIN32)
/** JUCE's descriptors in the host's run loop. The run loop forgets a handler
    with everything it watched, so each descriptor has a handler of its own. */
class Vst3RunLoopEvents final : public MessageThread::HostEventLoop
{
public:
    explicit Vst3RunLoopEvents (Linux::IRunLoop& hostLoop) : loop (hostLoop) {}

    ~Vst3RunLoopEvents() override
    {
        for (auto& watched : handlers)
        {
            loop.unregisterEventHandler (watched.second);
            watched.second->release();
        }
    }

    bool watchFd (int fd) override
    {
        auto* handler = new FdHandler (fd);

        if (loop.registerEventHandler (handler, fd) != kResultOk)
        {
            handler->release();
            return false;
        }

        handlers.emplace_back (fd, handler);
        return true;
    }

    void unwatchFd (int fd) override
    {
        for (auto it = handlers.begin(); it != handlers.end(); ++it)
        {
            if (it->first == fd)
            {
                loop.unregisterEventHandler (it->second);
                it->second->release();
                handlers.erase (it);
                return;
            }
        }
    }

private:
    class FdHandler final : public Linux::IEventHandler
    {
    public:
        explicit FdHandler (int descriptor) : fd (descriptor) {}

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (obj == nullptr)
                return kInvalidArgument;

            if (vst3::isIid (iid, FUnknown_iid) || vst3::isIid (iid, Linux::IEventHandler_iid))
            {
                *obj = static_cast<Linux::IEventHandler*> (this);
                addRef();
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

        uint32 PLUGIN_API addRef() override { return refCount.add(); }

        uint32 PLUGIN_API release() override
        {
            const uint32 left = refCount.remove();

            if (left == 0)
                delete this;

            return left;
        }

        void PLUGIN_API onFDIsSet (Linux::FileDescriptor) override { MessageThread::hostFdReady (fd); }

    private:
        const int fd;
        vst3::RefCount refCount;
    };

    Linux::IRunLoop& loop;
    std::vector<std::pair<int, FdHandler*>> handlers;
};
#endif

namespace
{
    /** On Windows the message thread is the host's window thread. */
    class HostThreadTimer : public juce::Timer
    {
    public:
        explicit HostThreadTimer (Vst3View& v) : view (v) {}
        void timerCallback() override { view.onTimer(); }

    private:
        Vst3View& view;
    };

#if defined(_WIN32)
    const char* const platformType = kPlatformTypeHWND;
#else
    const char* const platformType = kPlatformTypeX11EmbedWindowID;
#endif
}

Vst3View::Vst3View (Vst3Plugin& owner) : plugin (owner)
{
    plugin.addRef();
    sizeForOpening();
}

void Vst3View::sizeForOpening()
{
    // The size the editor will open at: the processor's editor size at the
    // step the host's scale, the user's choice or the desktop gives.
    const auto size = plugin.getProcessor().getEditorSize();
    const int step = EditorScale::openingStep (hostStep.load());
    width = (int) std::lround (size.width * step / 100.0);
    height = (int) std::lround (size.height * step / 100.0);
}

Vst3View::~Vst3View()
{
    closeEditor();
    plugin.viewClosed (this);
    plugin.release();
}

tresult PLUGIN_API Vst3View::queryInterface (const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;

    void* found = nullptr;

    if (vst3::isIid (iid, FUnknown_iid) || vst3::isIid (iid, IPlugView_iid))
        found = static_cast<IPlugView*> (this);
    else if (vst3::isIid (iid, IPlugViewContentScaleSupport_iid))
        found = static_cast<IPlugViewContentScaleSupport*> (this);
#if ! defined(_WIN32)
    else if (vst3::isIid (iid, Linux::ITimerHandler_iid))
        found = static_cast<Linux::ITimerHandler*> (this);
#endif

    *obj = found;

    if (found == nullptr)
        return kNoInterface;

    addRef();
    return kResultOk;
}

uint32 PLUGIN_API Vst3View::addRef()
{
    return refCount.add();
}

uint32 PLUGIN_API Vst3View::release()
{
    const uint32 left = refCount.remove();

    if (left == 0)
        delete this;

    return left;
}

tresult PLUGIN_API Vst3View::isPlatformTypeSupported (FIDString type)
{
    return type != nullptr && std::strcmp (type, platformType) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API Vst3View::attached (void* parent, FIDString type)
{
    if (parent == nullptr || isPlatformTypeSupported (type) != kResultTrue || open)
        return kResultFalse;

    try
    {
        // Counted like an instance while open, so the message thread (which
        // paints the editor and runs its timers) runs at least that long.
        MessageThread::acquire();
        open = true;
        bool made = false;

#if ! defined(_WIN32)
        // The host's run loop, when it offers one, runs the editor from here
        // on; it also calls onTimer on the thread the host calls the view and
        // the controller on.
        if (frame != nullptr && runLoop == nullptr)
        {
            void* loop = nullptr;

            if (frame->queryInterface (Linux::IRunLoop_iid, &loop) == kResultOk && loop != nullptr)
            {
                runLoop = static_cast<Linux::IRunLoop*> (loop);
                hostEvents = std::make_unique<Vst3RunLoopEvents> (*runLoop);

                if (! MessageThread::beginHostLoop (*hostEvents))
                    hostEvents.reset();
            }
        }
#endif

        MessageThread::callSync ([&]
        {
            auto* editor = plugin.getProcessor().getOrCreateEditor();

            if (editor == nullptr)
                return;

            window = std::make_unique<Vst3EditorWindow> (editor, hostStep.load(), *this);
            window->setVisible (false);
            HostWindowOps::get().attachToHost (*window, parent);
            window->setVisible (true);
            width = window->getWidth();
            height = window->getHeight();
            made = true;

#if defined(_WIN32)
            windowsTimer = std::make_unique<HostThreadTimer> (*this);
            windowsTimer->startTimer (hostTimerMs);
#endif
        });

        if (! made)
        {
            closeEditor();
            return kResultFalse;
        }

#if ! defined(_WIN32)
        timerRegistered = runLoop != nullptr && runLoop->registerTimer (this, hostTimerMs) == kResultOk;
#endif
        return kResultOk;
    }
    catch (...)
    {
        return kResultFalse;
    }
}

tresult PLUGIN_API Vst3View::removed()
{
    closeEditor();
    return kResultOk;
}

void Vst3View::closeEditor()
{
    if (! open)
        return;

#if ! defined(_WIN32)
    if (runLoop != nullptr && timerRegistered)
        runLoop->unregisterTimer (this);

    timerRegistered = false;
#endif

    MessageThread::callSync ([this]
    {
        windowsTimer.reset();

        if (window != nullptr)
        {
            juce::PopupMenu::dismissAllActiveMenus();

            if (auto* modal = juce::Component::getCurrentlyModalComponent())
                modal->exitModalState (0);

            plugin.getProcessor().forgetEditor (dynamic_cast<AudioFilterEditor*> (window->getEditor()));
            HostWindowOps::get().detachFromHost (*window);
            window.reset();
        }
    });

    // A gesture cut short by the closing editor still ends for the host,
    // which is calling on its own thread now.
    plugin.deliverHostCalls();

#if ! defined(_WIN32)
    if (hostEvents != nullptr)
    {
        MessageThread::endHostLoop (*hostEvents);
        hostEvents.reset();
    }

    if (runLoop != nullptr)
    {
        runLoop->release();
        runLoop = nullptr;
    }
#endif

    open = false;
    MessageThread::release();
}

tresult PLUGIN_API Vst3View::getSize (ViewRect* size)
{
    if (size == nullptr)
        return kInvalidArgument;

    size->left = 0;
    size->top = 0;
    size->right = width.load();
    size->bottom = height.load();
    return kResultOk;
}

tresult PLUGIN_API Vst3View::onSize (ViewRect* newSize)
{
    return newSize != nullptr ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API Vst3View::checkSizeConstraint (ViewRect* rect)
{
    if (rect == nullptr)
        return kInvalidArgument;

    // The editor has one size.
    rect->right = rect->left + width.load();
    rect->bottom = rect->top + height.load();
    return kResultOk;
}

tresult PLUGIN_API Vst3View::setFrame (IPlugFrame* newFrame)
{
    // The frame is the host's; it stays valid until it is set to null.
    frame = newFrame;
    return kResultOk;
}

tresult PLUGIN_API Vst3View::setContentScaleFactor (ScaleFactor factor)
{
    // X11 and Win32 windows count physical pixels: the host's factor is the
    // editor's scale, at the nearest step. A factor no desktop has (beyond
    // half and four times) is refused rather than taken as the nearest end.
    constexpr double smallestFactor = 0.5, largestFactor = 4.0;

    if (! std::isfinite ((double) factor) || (double) factor < smallestFactor || (double) factor > largestFactor)
        return kResultFalse;

    const int step = EditorScale::nearestStep ((double) factor);

    if (step == 0)
        return kResultFalse;

    hostStep = step;

    if (! open)
    {
        sizeForOpening();
        return kResultOk;
    }

    int shown = 0;
    MessageThread::callSync ([&]
    {
        if (window != nullptr)
            window->setHostScale (step);
    });

    // Called on the host's thread: the resize goes to its frame now.
    deliverScaleResize();
    MessageThread::callSync ([&] { shown = window != nullptr ? window->getScaleStep() : 0; });
    return shown == step ? kResultOk : kResultFalse;
}

void Vst3View::scaleResizeWanted (int step, int newWidth, int newHeight)
{
    // The newest wish replaces any older one not yet delivered.
    scaleResize = ((int64_t) step << 32) | ((int64_t) (newWidth & 0xffff) << 16) | (int64_t) (newHeight & 0xffff);
}

void Vst3View::deliverScaleResize()
{
    const auto wanted = scaleResize.exchange (0);

    if (wanted == 0)
        return;

    const int step = (int) (wanted >> 32);
    const int w = (int) ((wanted >> 16) & 0xffff), h = (int) (wanted & 0xffff);
    ViewRect rect (0, 0, w, h);
    const bool resized = frame != nullptr && frame->resizeView (this, &rect) == kResultTrue;

    MessageThread::callSync ([&]
    {
        if (window == nullptr)
            return;

        window->finishScaleChange (step, resized);
        width = window->getWidth();
        height = window->getHeight();
    });
}

void Vst3View::editorResized (int newWidth, int newHeight)
{
    if (newWidth == width.load() && newHeight == height.load())
        return;

    width = newWidth;
    height = newHeight;
    resizeWanted = true;
}

void PLUGIN_API Vst3View::onTimer()
{
    MessageThread::hostTimer();
    plugin.deliverHostCalls();
    deliverScaleResize();

    if (resizeWanted.exchange (false) && frame != nullptr)
    {
        ViewRect rect (0, 0, width.load(), height.load());
        frame->resizeView (this, &rect);
    }
}
