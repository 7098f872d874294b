/*
 * Starts a virtual X server, a scratch folder, a pointer driver and a display connection for each
 * editor-host test, and tears them down in reverse. The helpers capture a window's picture and
 * poll until it settles after a change, list the pixels that differ between two pictures and count
 * them inside or outside areas, read a repeat count from the environment, and pick host events by
 * name.
 */
#include "tests/editorhost/EditorHostFixture.h"

#include <cstdlib>
#include "host/HostWindow.h"

#include <unistd.h>
#include <chrono>
#include <thread>

namespace edhost
{

void EditorHostFixture::SetUp()
{
    // Missing tools skip the test, while missing build products at 651 fail it, because a built
    // tree is expected.
    if (! XvfbServer::isInstalled() || ! PointerDriver::isInstalled())
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps.sh gui)";
    // The module must be readable and qvhost executable.
    if (::access (modulePath().c_str(), R_OK) != 0 || ::access ((buildDir() + "/qvhost").c_str(), X_OK) != 0)
        GTEST_FAIL() << "build QV-DelayTX and qvhost first (" << buildDir() << ")";

    // The order matters: the pointer driver needs the server and the scratch path, and the display
    // connects by the server's name.
    server = std::make_unique<XvfbServer>();
    ASSERT_TRUE (server->isRunning()) << server->problem();
    scratch = std::make_unique<ScratchFolder>();
    pointer = std::make_unique<PointerDriver> (*server, scratch->path());
    display = XOpenDisplay (server->name().c_str());
    ASSERT_NE (display, nullptr) << "cannot connect to " << server->name();
}

void EditorHostFixture::TearDown()
{
    // display is null after a skip or a failed connection, so it is closed only when it was
    // opened.
    if (display != nullptr)
        XCloseDisplay (display);
    display = nullptr;
    pointer.reset();
    server.reset();
    scratch.reset();
}

qvhost::WindowPicture EditorHostFixture::capture (unsigned long window) const
{
    return qvhost::HostWindow::read (display, (Window) window);
}

qvhost::WindowPicture EditorHostFixture::settledPictureAfter (unsigned long window, const qvhost::WindowPicture& before,
                                                              double seconds) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    qvhost::WindowPicture last = capture (window);
    for (;;)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (60));
        qvhost::WindowPicture now = capture (window);
        if (now == last && now != before)
            return now;
        last = std::move (now);
        if (std::chrono::steady_clock::now() >= deadline)
            return last;
    }
}

std::vector<std::pair<int, int>> EditorHostFixture::changedPixels (const qvhost::WindowPicture& a, const qvhost::WindowPicture& b)
{
    std::vector<std::pair<int, int>> changes;
    // Pictures of different sizes give an empty list, so a size change reports no changed pixels.
    if (a.width() != b.width() || a.height() != b.height())
        return changes;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel (x, y) != b.pixel (x, y))
                changes.emplace_back (x, y);
    return changes;
}

size_t EditorHostFixture::countOutside (const std::vector<std::pair<int, int>>& changes, const std::vector<Area>& areas)
{
    size_t outside = 0;
    for (const auto& [x, y] : changes)
    {
        // A pixel is counted once, however many areas contain it. With no areas, every change
        // counts as outside.
        bool inside = false;
        for (const auto& area : areas)
            inside = inside || area.contains (x, y);
        outside += inside ? 0 : 1;
    }
    return outside;
}

size_t EditorHostFixture::countInside (const std::vector<std::pair<int, int>>& changes, const Area& area)
{
    size_t inside = 0;
    for (const auto& [x, y] : changes)
        inside += area.contains (x, y) ? 1 : 0;
    return inside;
}

int EditorHostFixture::cycleCount (const char* variable, int otherwise)
{
    const char* text = std::getenv (variable);
    // atoi gives 0 for text that is not a number, so unset, non-numeric, zero or negative values
    // all fall back: "5" gives 5, "0" gives otherwise.
    const int n = text != nullptr ? std::atoi (text) : 0;
    return n > 0 ? n : otherwise;
}

std::vector<HostEvent> EditorHostFixture::named (const std::vector<HostEvent>& events, const std::string& name)
{
    std::vector<HostEvent> found;
    // Keeps the matching events in their original order.
    for (const auto& e : events)
        if (e.name == name)
            found.push_back (e);
    return found;
}

} // namespace edhost
