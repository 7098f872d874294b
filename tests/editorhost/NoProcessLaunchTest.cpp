// Opening the editor must start no process in the host: no fork of the host's
// address space (which stalls its audio), no program executed. On a bare X
// server no XSETTINGS manager answers, which is where JUCE would ask desktop
// programs for the theme and the scale.
#include <gtest/gtest.h>
#include "tests/editorhost/XvfbServer.h"
#include "tests/support/RunProcess.h"

#include <set>
#include <sstream>
#include <string>

namespace edhost
{
namespace
{
std::string buildDir()
{
    return QV_TEST_BUILD_DIR;
}

// Three cycles of instance, size query, editor open, close: each one starts the
// module's message thread afresh.
TEST (NoProcessLaunch, OpeningTheEditorStartsNoProcessInTheHost)
{
    XvfbServer server;
    ASSERT_TRUE (server.isRunning()) << server.problem();

    const auto result = qvtest::runProcess ("timeout", { "120", QV_NO_PROCESS_HOST, buildDir() + "/QV-DelayTX.so", "3" },
                                            { server.environment() });

    EXPECT_EQ (result.signal, 0) << "ended by signal " << result.signal << "\n" << result.err;
    EXPECT_EQ (result.exitCode, 0) << result.out << result.err;
    EXPECT_NE (result.out.find ("process launches: 0\n"), std::string::npos) << result.out << result.err;
    EXPECT_EQ (result.err.find ("process launch attempted"), std::string::npos) << result.err;
    std::cout << result.out;
}

// Code that can start processes must not be in the binaries at all, whether or
// not a test happens to reach it: none of them refers to the C library's
// functions for it.
TEST (NoProcessLaunch, NoBinaryRefersToProcessStartingFunctions)
{
#ifdef QV_SANITIZED_BUILD
    GTEST_SKIP() << "sanitizer builds keep unused code (and its references) alive; the plain build checks this";
#endif
    const std::set<std::string> forbidden = {
        "fork", "vfork", "_Fork", "clone", "clone3", "execve", "execv", "execvp", "execvpe", "execl", "execlp",
        "execle", "fexecve", "execveat", "posix_spawn", "posix_spawnp", "system", "popen",
    };

    const std::string binaries[] = {
        buildDir() + "/QV-DelayTX.so",
#ifdef QV_LV2_BINARIES
        buildDir() + "/QV-DelayTX.lv2/qv-delaytx-dsp.so",
        buildDir() + "/QV-DelayTX.lv2/qv-delaytx-ui.so",
#endif
    };

    for (const auto& binary : binaries)
    {
        const auto listing = qvtest::runProcess ("nm", { "-D", "--undefined-only", binary });
        ASSERT_EQ (listing.exitCode, 0) << binary << ": " << listing.err;

        std::istringstream lines (listing.out);
        std::string type, symbol;
        std::set<std::string> found;

        while (lines >> type >> symbol)
        {
            const auto name = symbol.substr (0, symbol.find ('@'));
            if (forbidden.count (name) != 0)
                found.insert (name);
        }

        std::string names;
        for (const auto& n : found)
            names += n + " ";
        EXPECT_TRUE (found.empty()) << binary << " refers to " << names;
    }
}
}
}
