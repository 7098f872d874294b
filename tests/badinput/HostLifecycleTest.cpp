// Hosts that end badly.
#include <gtest/gtest.h>
#include "tests/badinput/BadInputRig.h"
#include "tests/support/RunProcess.h"
#include <cstdlib>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <vector>

using badinput::BadInputRig;

namespace
{
// The process's exit handlers then run with the module's message thread
// still going; the host must still end normally, not with an abort.
TEST (HostLifecycle, ExitingWithInstancesStillOpenEndsTheProcessNormally)
{
    const std::string command = std::string (QV_EXIT_HOST) + " '" + BadInputRig::modulePath() + "' > /dev/null";
    const int status = std::system (command.c_str());

    ASSERT_TRUE (WIFEXITED (status)) << "ended by signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
    EXPECT_EQ (WEXITSTATUS (status), 0);
}

// The same for CLAP and VST3 hosts. In every format JUCE's threads (its
// timer thread) end before the module's static objects go, so nothing of the
// plug-in runs on objects already destroyed: the exit hosts end with status 4
// when a thread is left after the exit handlers (and under ThreadSanitizer a
// report would end them with another status).
TEST (HostLifecycle, ExitingWithClapOrVst3InstancesStillOpenEndsTheProcessNormally)
{
    struct Format
    {
        const char* kind;
        std::string binary;
    };

    const std::vector<Format> formats {
       #ifdef QV_CLAP_BINARY
        { "clap", QV_CLAP_BINARY },
       #endif
       #ifdef QV_VST3_BINARY
        { "vst3", QV_VST3_BINARY },
       #endif
    };

    for (const auto& f : formats)
    {
        SCOPED_TRACE (f.kind);
        const std::string command = std::string (QV_EXIT_FORMAT_HOST) + " " + f.kind + " '" + f.binary + "' > /dev/null";
        const int status = std::system (command.c_str());

        ASSERT_TRUE (WIFEXITED (status)) << "ended by signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
        EXPECT_EQ (WEXITSTATUS (status), 0);
    }
}

// Unloading the binary while an instance is still open and has processed audio:
// every thread the plug-in runs (its message thread, JUCE's timer thread) must
// be gone before its code is unmapped, and the binary must load and work again
// afterwards in the same process.
struct UnloadCase
{
    const char* kind;
    std::string binary;
};

void PrintTo (const UnloadCase& c, std::ostream* os)
{
    *os << c.kind << " " << c.binary;
}

class UnloadWithInstanceOpen : public ::testing::TestWithParam<UnloadCase>
{
};

TEST_P (UnloadWithInstanceOpen, ProcessKeepsRunningAndLoadsAgain)
{
    const auto& c = GetParam();
    if (c.binary.empty())
        GTEST_SKIP() << "no LV2 binary in this build";

    // A hang (an unload waiting for a thread) ends after a minute with status 124.
    const auto result = qvtest::runProcess ("timeout", { "60", QV_UNLOAD_HOST, c.kind, c.binary });

    EXPECT_EQ (result.signal, 0) << "ended by signal " << result.signal << "\n" << result.out << result.err;
    EXPECT_EQ (result.exitCode, 0) << result.out << result.err;
    EXPECT_NE (result.out.find ("loaded, used and unloaded again"), std::string::npos) << result.out << result.err;
}

INSTANTIATE_TEST_SUITE_P (
    Formats, UnloadWithInstanceOpen,
    ::testing::Values (UnloadCase { "vst", BadInputRig::modulePath() },
#ifdef QV_LV2_DSP_BINARY
                       UnloadCase { "lv2", QV_LV2_DSP_BINARY }
#else
                       UnloadCase { "lv2", "" }
#endif
                       ),
    [] (const auto& info) { return std::string (info.param.kind); });
}
