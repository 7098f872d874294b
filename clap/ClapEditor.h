#pragma once
#include "clap/ClapAbi.h"
#include "editor/HostedEditor.h"
#include <cstdint>
#include <functional>

class AudioFilterBase;

/** The editor of one CLAP instance inside the host's window (X11 on Linux,
    Win32 on Windows; embedded, never floating): the hosted editor on the
    CLAP host's extensions. The host's gui calls come on its main thread.
    On Linux, where the host offers timer-support and posix-fd-support, the
    editor runs on that thread too: the host watches JUCE's descriptors and
    its timer runs their handlers. Without them the module's own message
    thread runs it, as in the other front doors. While it exists, a timer
    registered with the host (timer-support, where offered) brings the
    instance's main-thread work to the host's main thread even for a host
    that does not answer request_callback. */
class ClapEditorHost final : private EditorHostSide
{
public:
    /** What the editor uses of the host, as the instance found it at init. */
    struct HostExtensions
    {
        const clap::Host* host = nullptr;
        const clap::HostTimerSupport* timers = nullptr;
        const clap::HostPosixFdSupport* fds = nullptr;
        const clap::HostGui* gui = nullptr;
    };

    ClapEditorHost (AudioFilterBase& processor, const HostExtensions& extensions, std::function<void()> mainThreadWork);
    ~ClapEditorHost() override;

    static bool isApiSupported (const char* api, bool isFloating) noexcept;
    static const char* preferredApi() noexcept;

    /** Makes the editor (not yet in a window of the host's); false without one. */
    bool create();

    bool setParent (const clap::Window& window);
    bool show();
    bool hide();
    bool getSize (uint32_t& width, uint32_t& height);
    bool setSize (uint32_t width, uint32_t height);

    /** The host's content scale (2.0 is 200 %), at the nearest step: true
        when the editor shows it, or will once made; false, changing nothing,
        for a factor outside minimumHostScale ... maximumHostScale. */
    bool setScale (double scale);

    static constexpr double minimumHostScale = 0.5;
    static constexpr double maximumHostScale = 4.0;

    void onTimer (clap::Id timerId);
    /** posix-fd-support: a descriptor the host watches for the editor is ready. */
    void onFd (int fd, uint32_t flags);

private:
    // EditorHostSide, on the host's main thread.
    bool requestResize (int width, int height) override;
    bool offersEventLoop() override;
    bool watchFd (int fd) override;
    void unwatchFd (int fd) override;
    bool startTimer (int periodMs) override;
    void stopTimer() override;
    void onHostTimer() override { mainThreadWork(); }

    const HostExtensions host;
    const std::function<void()> mainThreadWork;
    clap::Id timerId = clap::invalidId;
    HostedEditor editor;
};
