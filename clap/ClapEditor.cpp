// The editor of a CLAP instance inside the host's window.
#include "clap/ClapEditor.h"
#include "clap/ClapPlugin.h"
#include "core/AudioFilterEditor.h"
#include "core/HostWindowOps.h"
#include "core/MessageThread.h"
#include "editor/EditorScale.h"
#include "editor/ScaledEditorWindow.h"

#include <atomic>
#include <cstring>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    constexpr uint32_t mainThreadTimerMs = 50;
    constexpr uint32_t hostLoopTimerMs = 20;
}

/** The window the editor sits in, a child of the host's window, at the
    editor's scale; a press anywhere in the editor raises the host's frame.
    A new scale waits for the host's gui.request_resize, made on the host's
    main thread by ClapEditorHost; before the window is in the host's, there
    is nothing to resize and the scale is taken at once. */
class ClapEditorWindow : public ScaledEditorWindow
{
public:
    ClapEditorWindow (juce::Component* editorToOwn, int hostStep)
        : ScaledEditorWindow (editorToOwn, hostStep)
    {
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        ScaledEditorWindow::mouseDown (e);

        if (auto* peer = getPeer())
            HostWindowOps::get().bringHostFrameToFront (peer->getNativeHandle());
    }

    /** The resize waiting for the host's main thread: step << 32 | width << 16 | height, 0 for none. */
    std::atomic<int64_t> resizeWanted { 0 };

protected:
    void askHostForSize (int newStep, int width, int height) override
    {
        if (! isOnDesktop())
        {
            finishScaleChange (newStep, true);
            return;
        }

        // The newest wish replaces any older one not yet delivered.
        resizeWanted = ((int64_t) newStep << 32) | ((int64_t) (width & 0xffff) << 16) | (int64_t) (height & 0xffff);
    }
};

//==============================================================================
/** JUCE's descriptors, watched by the host (posix-fd-support). */
class ClapHostFds final : public MessageThread::HostEventLoop
{
public:
    explicit ClapHostFds (ClapInstance& owner) : instance (owner) {}

    bool watchFd (int fd) override
    {
        return instance.hostFds->register_fd (instance.host(), fd, clap::fdRead | clap::fdError);
    }

    void unwatchFd (int fd) override
    {
        instance.hostFds->unregister_fd (instance.host(), fd);
    }

private:
    ClapInstance& instance;
};

//==============================================================================
ClapEditorHost::ClapEditorHost (ClapInstance& owner) : instance (owner) {}

ClapEditorHost::~ClapEditorHost()
{
    if (timerId != clap::invalidId && instance.hostTimers != nullptr)
        instance.hostTimers->unregister_timer (instance.host(), timerId);

    if (window != nullptr)
    {
        MessageThread::callSync ([this]
        {
            juce::PopupMenu::dismissAllActiveMenus();
            instance.processor().forgetEditor (dynamic_cast<AudioFilterEditor*> (window->getEditor()));

            if (window->isOnDesktop())
                HostWindowOps::get().detachFromHost (*window);

            window.reset();
        });
    }

    if (hostFds != nullptr)
        MessageThread::endHostLoop (*hostFds);

    if (acquired)
        MessageThread::release();
}

bool ClapEditorHost::isApiSupported (const char* api, bool isFloating) noexcept
{
    return api != nullptr && ! isFloating && std::strcmp (api, preferredApi()) == 0;
}

const char* ClapEditorHost::preferredApi() noexcept
{
   #if defined(_WIN32)
    return clap::windowApiWin32;
   #else
    return clap::windowApiX11;
   #endif
}

bool ClapEditorHost::create()
{
    // Counted like an instance while open, so the message thread (which
    // paints the editor and runs its timers) runs at least that long.
    MessageThread::acquire();
    acquired = true;

    // The host's loop runs the editor where it watches descriptors and has a
    // timer to run their handlers.
    if (instance.hostFds != nullptr && instance.hostTimers != nullptr)
    {
        hostFds = std::make_unique<ClapHostFds> (instance);

        if (! MessageThread::beginHostLoop (*hostFds))
            hostFds.reset();
    }

    MessageThread::callSync ([this]
    {
        if (auto* editor = instance.processor().getOrCreateEditor())
            window = std::make_unique<ClapEditorWindow> (editor, hostStep);
    });

    if (window == nullptr)
        return false;

    if (instance.hostTimers != nullptr)
    {
        clap::Id id = clap::invalidId;

        // Quicker while it also runs the editor's handlers.
        const uint32_t period = hostFds != nullptr ? hostLoopTimerMs : mainThreadTimerMs;

        if (instance.hostTimers->register_timer (instance.host(), period, &id))
            timerId = id;
    }

    return true;
}

bool ClapEditorHost::setParent (const clap::Window& parent)
{
    if (window == nullptr || parent.api == nullptr || std::strcmp (parent.api, preferredApi()) != 0)
        return false;

   #if defined(_WIN32)
    void* native = parent.win32;
   #else
    void* native = reinterpret_cast<void*> ((uintptr_t) parent.x11);
   #endif

    if (native == nullptr)
        return false;

    MessageThread::callSync ([&]
    {
        window->setVisible (false);

        if (window->isOnDesktop())
            HostWindowOps::get().detachFromHost (*window);

        HostWindowOps::get().attachToHost (*window, native);
    });

    return true;
}

bool ClapEditorHost::show()
{
    if (window == nullptr)
        return false;

    MessageThread::callSync ([this] { window->setVisible (true); });
    return true;
}

bool ClapEditorHost::hide()
{
    if (window == nullptr)
        return false;

    MessageThread::callSync ([this] { window->setVisible (false); });
    return true;
}

bool ClapEditorHost::getSize (uint32_t& width, uint32_t& height)
{
    int w = 0, h = 0;

    MessageThread::callSync ([&]
    {
        if (window != nullptr)
        {
            w = window->getWidth();
            h = window->getHeight();
        }
        else
        {
            const auto size = instance.processor().getEditorSize();
            w = size.width;
            h = size.height;
        }
    });

    if (w <= 0 || h <= 0)
        return false;

    width = (uint32_t) w;
    height = (uint32_t) h;
    return true;
}

bool ClapEditorHost::setSize (uint32_t width, uint32_t height)
{
    // The editor keeps its size: only that size is accepted.
    uint32_t w = 0, h = 0;
    return getSize (w, h) && w == width && h == height;
}

bool ClapEditorHost::setScale (double scale)
{
    // X11 and Win32 windows count physical pixels: the host's scale is the
    // editor's, at the nearest step. A factor no display has (below half
    // size, beyond four times) is refused rather than taken as an end step.
    if (! (scale >= minimumHostScale && scale <= maximumHostScale))
        return false;

    const int step = EditorScale::nearestStep (scale);

    if (step == 0)
        return false;

    hostStep = step;
    int shown = 0;

    MessageThread::callSync ([&]
    {
        if (window != nullptr)
        {
            window->setHostScale (step);
            shown = window->getScaleStep();
        }
    });

    if (window == nullptr)
        return true;   // taken when the editor is made

    deliverResize();
    MessageThread::callSync ([&] { shown = window->getScaleStep(); });
    return shown == step;
}

void ClapEditorHost::deliverResize()
{
    if (window == nullptr)
        return;

    const auto wanted = window->resizeWanted.exchange (0);

    if (wanted == 0)
        return;

    const int step = (int) (wanted >> 32);
    const auto w = (uint32_t) ((wanted >> 16) & 0xffff), h = (uint32_t) (wanted & 0xffff);

    // A true answer from the main thread is the host's yes.
    const bool resized = instance.hostGui != nullptr && instance.hostGui->request_resize != nullptr
                         && instance.hostGui->request_resize (instance.host(), w, h);

    MessageThread::callSync ([&] { window->finishScaleChange (step, resized); });
}

void ClapEditorHost::onTimer (clap::Id id)
{
    if (id != timerId)
        return;

    MessageThread::hostTimer();

    // A size the user chose waits for this thread to reach the host.
    deliverResize();
    instance.runMainThreadWork();
}

void ClapEditorHost::onFd (int fd, uint32_t)
{
    if (hostFds != nullptr)
        MessageThread::hostFdReady (fd);
}
