// The editor of a CLAP instance inside the host's window.
#include "clap/ClapEditor.h"

#include <cstring>

// Members are built in declaration order, so host and mainThreadWork exist before editor, which
// receives *this as its EditorHostSide.
ClapEditorHost::ClapEditorHost (AudioFilterBase& processor, const HostExtensions& extensions,
                                std::function<void()> work)
    : host (extensions), mainThreadWork (std::move (work)), editor (processor, *this)
{
}

ClapEditorHost::~ClapEditorHost()
{
    // Closed explicitly while host, timerId and mainThreadWork are still alive for any call back
    // through EditorHostSide.
    editor.close();
}

bool ClapEditorHost::isApiSupported (const char* api, bool isFloating) noexcept
{
    // Only embedded windows of this build's own windowing system. A null api or any floating
    // request answers false, and the null check comes before strcmp.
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
    return editor.create();
}

bool ClapEditorHost::setParent (const clap::Window& parent)
{
    // The union member read below is only meaningful when the window's api is this build's one.
    if (parent.api == nullptr || std::strcmp (parent.api, preferredApi()) != 0)
        return false;

   #if defined(_WIN32)
    void* native = parent.win32;
   #else
    // An X11 window is an integer id, carried to attach as a pointer-sized value.
    void* native = reinterpret_cast<void*> ((uintptr_t) parent.x11);
   #endif

    return editor.attach (native);
}

bool ClapEditorHost::show()
{
    return editor.setVisible (true);
}

bool ClapEditorHost::hide()
{
    return editor.setVisible (false);
}

bool ClapEditorHost::getSize (uint32_t& width, uint32_t& height)
{
    int w = 0, h = 0;
    editor.getSize (w, h);

    // A size of zero or less means no size yet. The result is false, and the host's out-values are
    // left untouched.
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
    // For example, an editor of 800 × 500 accepts (800, 500) and refuses every other pair. The
    // result is also false while getSize has no size.
    return getSize (w, h) && w == width && h == height;
}

bool ClapEditorHost::setScale (double scale)
{
    // A factor no display has (below half size, beyond four times) is
    // refused rather than taken as an end step.
    if (! (scale >= minimumHostScale && scale <= maximumHostScale))
        return false;

    // Because the range test is negated, NaN is refused as well: both its comparisons are false.
    return editor.setHostScale (scale);
}

void ClapEditorHost::onTimer (clap::Id id)
{
    // Only the id this object registered runs the editor's timer. Other host timers are ignored.
    if (id == timerId)
        editor.hostTimer();
}

void ClapEditorHost::onFd (int fd, uint32_t)
{
    editor.hostFdReady (fd);
}

//==============================================================================
bool ClapEditorHost::requestResize (int width, int height)
{
    // A true answer from the main thread is the host's yes.
    return host.gui != nullptr && host.gui->request_resize != nullptr
        && host.gui->request_resize (host.host, (uint32_t) width, (uint32_t) height);
}

bool ClapEditorHost::offersEventLoop()
{
    // Both extensions are required; with either one missing the answer is false.
    return host.fds != nullptr && host.timers != nullptr;
}

bool ClapEditorHost::watchFd (int fd)
{
    // Readiness and error conditions are asked for in one or-ed mask.
    return host.fds->register_fd (host.host, fd, clap::fdRead | clap::fdError);
}

void ClapEditorHost::unwatchFd (int fd)
{
    host.fds->unregister_fd (host.host, fd);
}

bool ClapEditorHost::startTimer (int periodMs)
{
    clap::Id id = clap::invalidId;

    // On failure timerId keeps whatever it held before.
    if (host.timers == nullptr || ! host.timers->register_timer (host.host, (uint32_t) periodMs, &id))
        return false;

    timerId = id;
    return true;
}

void ClapEditorHost::stopTimer()
{
    // Unregisters only a timer that was registered. The reset makes a second call do nothing.
    if (timerId != clap::invalidId && host.timers != nullptr)
        host.timers->unregister_timer (host.host, timerId);

    timerId = clap::invalidId;
}
