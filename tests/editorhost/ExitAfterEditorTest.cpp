// Hosts that end after showing the editor: many exit without unloading the module, and
// at exit the loader may finalise libX11 before the module. The process must end
// normally; an ordinary unload hands the host its X error handler back.
#include <gtest/gtest.h>
#include "tests/editorhost/XvfbServer.h"
#include "tests/support/RunProcess.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace edhost
{
namespace
{
class ExitAfterEditor : public ::testing::TestWithParam<const char*>
{
};

TEST_P (ExitAfterEditor, HostProcessEndsNormally)
{
    XvfbServer server;
    ASSERT_TRUE (server.isRunning()) << server.problem();

    std::vector<std::string> environment { server.environment() };

    // Unloading under an open editor: JUCE's window objects hang off its
    // desktop, which the unload shuts down, and the editor that owns them is
    // the host's to close, which it never does. Nobody can free them after
    // that, so a leak checker (sanitizer builds) is not asked.
    if (std::string (GetParam()) == "unload-open")
    {
        const char* asan = std::getenv ("ASAN_OPTIONS");
        environment.push_back (std::string ("ASAN_OPTIONS=") + (asan != nullptr ? std::string (asan) + ":" : "") + "detect_leaks=0");
    }

    const auto result = qvtest::runProcess (QV_EXIT_AFTER_EDITOR_HOST,
                                            { std::string (QV_TEST_BUILD_DIR) + "/QV-DelayTX.so", GetParam() },
                                            environment);
    EXPECT_EQ (result.signal, 0) << "ended by signal " << result.signal << "\n" << result.err;
    EXPECT_EQ (result.exitCode, 0) << result.out << result.err;
}

// The X server goes away under an open editor: libX11's I/O error handler calls
// exit on the thread that noticed, the plug-in's message thread. The module's
// exit handler must not wait for that very thread (std::thread::join on itself
// throws, and the exception ended the host with an abort).
TEST (ExitWhenTheServerGoes, HostProcessEndsThroughXlibsExitNotAnAbort)
{
    XvfbServer server;
    ASSERT_TRUE (server.isRunning()) << server.problem();

    const auto result = qvtest::runProcess (QV_EXIT_AFTER_EDITOR_HOST,
                                            { std::string (QV_TEST_BUILD_DIR) + "/QV-DelayTX.so", "server-gone" },
                                            { server.environment(),
                                              "QV_X_SERVER_PID=" + std::to_string (server.processId()) });
    EXPECT_EQ (result.signal, 0) << "ended by signal " << result.signal << "\n" << result.err;
    EXPECT_EQ (result.exitCode, 1) << result.out << result.err;   // libX11's default I/O error exit
}

INSTANTIATE_TEST_SUITE_P (Endings, ExitAfterEditor, ::testing::Values ("exit-closed", "exit-open", "unload", "unload-open"),
                          [] (const auto& info)
                          {
                              std::string name = info.param;
                              name.erase (std::remove (name.begin(), name.end(), '-'), name.end());
                              return name;
                          });
}
}
