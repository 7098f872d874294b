#pragma once
#include "clap/ClapAbi.h"
#include <cstdint>
#include <memory>

class ClapInstance;
class ClapEditorWindow;
class ClapHostFds;

/** The editor of one CLAP instance inside the host's window (X11 on Linux,
    Win32 on Windows; embedded, never floating). The host's gui calls come
    on its main thread. On Linux, where the host offers timer-support and
    posix-fd-support, the editor runs on that thread too: the host watches
    JUCE's descriptors (its message queue, its X connection) and reports
    them ready, and the host's timer runs their handlers as well. Without
    them the module's own message thread runs it, as in the other front
    doors. While it exists, a timer registered with the host (timer-support,
    where offered) brings the instance's main-thread work to the host's
    main thread even for a host that does not answer request_callback. */
class ClapEditorHost
{
public:
    explicit ClapEditorHost (ClapInstance& owner);
    ~ClapEditorHost();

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
    ClapInstance& instance;
    std::unique_ptr<ClapEditorWindow> window;
    /** Asks the host, on its main thread, for the room a new scale needs. */
    void deliverResize();

    std::unique_ptr<ClapHostFds> hostFds;   // while the host's loop runs the editor
    bool acquired = false;
    clap::Id timerId = clap::invalidId;
    int hostStep = 0;   // the host's scale in percent, 0 until it gives one
};
