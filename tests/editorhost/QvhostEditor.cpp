/*
 * Starts qvhost in its editor mode as a child process on a test's X server and reads back the
 * events it writes to a file in a scratch folder of its own. The constructor puts the events path
 * ahead of the caller's options. events() reparses the whole file on every call, waitFor polls it
 * while the child is alive, and stop ends the child with SIGTERM. ScratchFolder makes a unique
 * temporary folder and removes it, with its contents, on destruction.
 */
#include "tests/editorhost/QvhostEditor.h"
#include "tests/editorhost/XvfbServer.h"

#include <signal.h>
#include <stdlib.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace edhost
{

ScratchFolder::ScratchFolder()
{
    std::string pattern = std::filesystem::temp_directory_path().string() + "/qv-edhost-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the name of the folder
    // actually made.
    if (::mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot make a temporary folder");
    folder = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // Removal errors are swallowed so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
}

std::string buildDir()
{
    const char* dir = std::getenv ("QV_BUILD_DIR");
    // An unset or empty QV_BUILD_DIR falls back to the build folder compiled into the tests.
    return dir != nullptr && *dir != 0 ? dir : QV_TEST_BUILD_DIR;
}

std::string modulePath()
{
    return buildDir() + "/QV-DelayTX.so";
}

QvhostEditor::QvhostEditor (const XvfbServer& server, const std::vector<std::string>& options)
    : QvhostEditor (server, modulePath(), options)
{
}

QvhostEditor::QvhostEditor (const XvfbServer& server, const std::string& module, const std::vector<std::string>& options)
    : eventsPath (scratch.file ("events.txt"))
{
    // The fixed arguments come first and the caller's options after them, e.g. "editor <module>
    // --events <path> --open-close 1000".
    std::vector<std::string> arguments { "editor", module, "--events", eventsPath };
    arguments.insert (arguments.end(), options.begin(), options.end());
    process = std::make_unique<ChildProcess> (buildDir() + "/qvhost", arguments,
                                              std::vector<std::string> { server.environment() }, scratch.path());
}

std::vector<HostEvent> QvhostEditor::events() const
{
    std::ifstream in (eventsPath);
    std::ostringstream text;
    text << in.rdbuf();
    // A line still being written has no newline yet: leave it for the next read.
    std::string all = text.str();
    // Worked example: "open w=1\nidle ms=3" keeps "open w=1\n"; text with no newline at all
    // becomes empty.
    all.erase (all.find_last_of ('\n') == std::string::npos ? 0 : all.find_last_of ('\n') + 1);
    return HostEvent::parseAll (all);
}

std::optional<HostEvent> QvhostEditor::waitFor (const std::string& name, double seconds, const Match& match)
{
    // The second callback lets the wait end early once the child is no longer running.
    return waitForEvent ([this] { return events(); }, [this] { return process->isRunning(); }, name, seconds, match);
}

void QvhostEditor::stop (double seconds)
{
    // SIGTERM first, then a wait of up to `seconds` for the child to end.
    process->sendSignal (SIGTERM);
    process->waitFor (seconds);
}

std::string QvhostEditor::outcome() const
{
    std::ostringstream text;
    // The summary for failure messages: exit code, the ending signal when there was one, and the
    // child's stderr.
    text << "exit " << process->exitCode();
    if (process->endSignal() != 0)
        text << " (signal " << process->endSignal() << ")";
    text << "; stderr: " << process->errors();
    return text.str();
}

} // namespace edhost
