/*
 * Puts the hosted editor into the host's window as a VST3 view and carries what the editor asks of
 * its host (a new size, an event loop, watched descriptors, a timer) to the host's frame and run
 * loop. attached takes the run loop from the frame before opening the editor, so the
 * EditorHostSide calls that need it can find it, and closeEditor undoes all of it. On Linux each
 * watched descriptor gets its own handler from Vst3RunLoopEvents, and the run loop's timer calls
 * onTimer. On Windows the timer is a JUCE timer made and destroyed on the message thread. The view
 * holds a reference on its owner object for its whole life.
 */
#include "vst3/Vst3View.h"
#include "core/AudioFilterBase.h"
#include "core/MessageThread.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

using namespace Steinberg;

#if ! defined(_WIN32)
/** JUCE's descriptors in the host's run loop. The run loop forgets a handler
    with everything it watched, so each descriptor has a handler of its own. */
class Vst3RunLoopEvents final
{
public:
    Vst3RunLoopEvents (Linux::IRunLoop& hostLoop, HostedEditor& editorToTell) : loop (hostLoop), editor (editorToTell) {}

    // Each handler is unregistered before the reference held in handlers is given back, since
    // release may delete it.
    ~Vst3RunLoopEvents()
    {
        for (auto& watched : handlers)
        {
            loop.unregisterEventHandler (watched.second);
            watched.second->release();
        }
    }

    // A refused registration releases the handler at once; a kept one stays referenced through
    // handlers until unwatchFd or the destructor releases it.
    bool watchFd (int fd)
    {
        auto* handler = new FdHandler (fd, editor);

        if (loop.registerEventHandler (handler, fd) != kResultOk)
        {
            handler->release();
            return false;
        }

        handlers.emplace_back (fd, handler);
        return true;
    }

    // Only the first entry for the descriptor goes, and an unknown descriptor is ignored;
    // returning right after erase keeps the invalidated iterator from being used.
    void unwatchFd (int fd)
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
    // The run loop's callback ignores its argument and tells the editor the descriptor this
    // handler was made for.
    class FdHandler final : public Linux::IEventHandler
    {
    public:
        FdHandler (int descriptor, HostedEditor& editorToTell) : fd (descriptor), editor (editorToTell) {}

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (obj == nullptr)
                return kInvalidArgument;

            // Both interfaces answer with the same pointer, with a reference the caller owns.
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

        void PLUGIN_API onFDIsSet (Linux::FileDescriptor) override { editor.hostFdReady (fd); }

    private:
        const int fd;
        HostedEditor& editor;
        vst3::RefCount refCount;
    };

    Linux::IRunLoop& loop;
    HostedEditor& editor;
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
        // Hands JUCE's timer callback to onTimer, so Windows takes the same path as the Linux run
        // loop's timer.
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

// The reference taken on the owner object is given back last in the destructor, so the owner
// outlives the view.
Vst3View::Vst3View (Vst3ViewOwner& viewOwner)
    : owner (viewOwner), editor (viewOwner.viewProcessor(), *this)
{
    owner.viewOwnerObject().addRef();
}

// The editor closes and the owner stops handing the view out before the owner's reference goes, as
// that release may destroy the owner.
Vst3View::~Vst3View()
{
    closeEditor();
    owner.viewClosed (*this);
    owner.viewOwnerObject().release();
}

tresult PLUGIN_API Vst3View::queryInterface (const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;

    void* found = nullptr;

    // On Linux the view also answers as ITimerHandler because startTimer registers it with the run
    // loop; any other ID leaves *obj null.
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

    // Deleting here runs the destructor, which closes the editor if the host never called removed.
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
    // A second attach while the editor is open, a null parent or another platform type is refused;
    // exceptions become kResultFalse so none reach the host.
    if (parent == nullptr || isPlatformTypeSupported (type) != kResultTrue || editor.isOpen())
        return kResultFalse;

    try
    {
#if ! defined(_WIN32)
        // The host's run loop, when it offers one, runs the editor from here
        // on; it also calls onTimer on the thread the host calls the view and
        // the controller on.
        if (frame != nullptr && runLoop == nullptr)
        {
            void* loop = nullptr;

            // The reference this query adds is kept in runLoop and given back in closeEditor; the
            // null check above keeps a second one from being taken.
            if (frame->queryInterface (Linux::IRunLoop_iid, &loop) == kResultOk && loop != nullptr)
                runLoop = static_cast<Linux::IRunLoop*> (loop);
        }
#endif

        if (editor.open (parent))
            return kResultOk;

        // A failed open still goes through closeEditor, releasing the run loop and anything
        // registered while opening.
        closeEditor();
        return kResultFalse;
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
    // Read before close, since close changes it.
    const bool wasOpen = editor.isOpen();
    editor.close();

    // A gesture cut short by the closing editor still ends for the host,
    // which is calling on its own thread now.
    if (wasOpen)
        owner.viewHostTurn();

#if ! defined(_WIN32)
    // The handlers unregister through the run loop, so they go before its reference is released.
    runLoopEvents.reset();

    if (runLoop != nullptr)
    {
        runLoop->release();
        runLoop = nullptr;
    }
#endif
}

tresult PLUGIN_API Vst3View::getSize (ViewRect* size)
{
    if (size == nullptr)
        return kInvalidArgument;

    int w = 0, h = 0;
    // The origin is always 0,0: an editor of 400 by 300 gives the rect 0, 0, 400, 300.
    editor.getSize (w, h);
    size->left = 0;
    size->top = 0;
    size->right = w;
    size->bottom = h;
    return kResultOk;
}

tresult PLUGIN_API Vst3View::onSize (ViewRect* newSize)
{
    // Any size is accepted and nothing changes; canResize tells the host the view has a fixed
    // size.
    return newSize != nullptr ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API Vst3View::checkSizeConstraint (ViewRect* rect)
{
    if (rect == nullptr)
        return kInvalidArgument;

    // The editor has one size.
    int w = 0, h = 0;
    editor.getSize (w, h);
    // The rect keeps its top-left corner: 10, 20 with a 400 by 300 editor becomes 10, 20, 410,
    // 320.
    rect->right = rect->left + w;
    rect->bottom = rect->top + h;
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
    // A factor no desktop has (beyond half and four times) is refused rather
    // than taken as the nearest end.
    constexpr double smallestFactor = 0.5, largestFactor = 4.0;

    // For example 1.5 goes on to the editor, while 0.25, 5 or NaN are refused.
    if (! std::isfinite ((double) factor) || (double) factor < smallestFactor || (double) factor > largestFactor)
        return kResultFalse;

    // Called on the host's thread: a resize goes to its frame now.
    return editor.setHostScale ((double) factor) ? kResultOk : kResultFalse;
}

void PLUGIN_API Vst3View::onTimer()
{
    editor.hostTimer();
}

//==============================================================================
bool Vst3View::requestResize (int width, int height)
{
    ViewRect rect (0, 0, width, height);
    // Without a frame, or with any answer but kResultTrue, the editor is told the resize failed.
    return frame != nullptr && frame->resizeView (this, &rect) == kResultTrue;
}

bool Vst3View::offersEventLoop()
{
#if ! defined(_WIN32)
    if (runLoop == nullptr)
        return false;

    // A fresh events object replaces any earlier one, whose destructor unregisters its
    // descriptors.
    runLoopEvents = std::make_unique<Vst3RunLoopEvents> (*runLoop, editor);
    return true;
#else
    return false;
#endif
}

bool Vst3View::watchFd (int fd)
{
#if ! defined(_WIN32)
    return runLoopEvents != nullptr && runLoopEvents->watchFd (fd);
#else
    (void) fd;
    return false;
#endif
}

void Vst3View::unwatchFd (int fd)
{
#if ! defined(_WIN32)
    if (runLoopEvents != nullptr)
        runLoopEvents->unwatchFd (fd);
#else
    (void) fd;
#endif
}

bool Vst3View::startTimer (int periodMs)
{
#if ! defined(_WIN32)
    // With no run loop or a refused registration, timerRegistered stays false and stopTimer then
    // has nothing to unregister.
    timerRegistered = runLoop != nullptr && runLoop->registerTimer (this, (Linux::TimerInterval) periodMs) == kResultOk;
    return timerRegistered;
#else
    // The message thread is the host's window thread there.
    MessageThread::callSync ([this, periodMs]
    {
        // Any earlier timer is replaced and so stopped; this path always reports success.
        windowsTimer = std::make_unique<HostThreadTimer> (*this);
        windowsTimer->startTimer (periodMs);
    });
    return true;
#endif
}

void Vst3View::stopTimer()
{
#if ! defined(_WIN32)
    // Unregistering only what was registered keeps a failed startTimer from reaching the run loop
    // with an unknown handler.
    if (runLoop != nullptr && timerRegistered)
        runLoop->unregisterTimer (this);

    timerRegistered = false;
#else
    MessageThread::callSync ([this] { windowsTimer.reset(); });
#endif
}
