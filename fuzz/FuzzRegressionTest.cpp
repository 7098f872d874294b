// Replays every committed fuzz input (the seed corpus and the inputs that
// once broke a rule or crashed) through the same harnesses the fuzzers use:
// chunk inputs through the whole module and through the processor in this
// process, dispatcher scripts through the module, engine scripts through
// both engines.
#include <gtest/gtest.h>
#include "fuzz/ChunkFuzzHarness.h"
#include "fuzz/ChunkReaderHarness.h"
#include "fuzz/DispatcherFuzzHarness.h"
#include "fuzz/EngineFuzzHarness.h"
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct FuzzInput
{
    std::string kind;   // "chunk", "dispatcher" or "engine"
    fs::path file;
};

std::vector<FuzzInput> committedInputs()
{
    std::vector<FuzzInput> inputs;
    const fs::path root = fs::path (QV_TEST_SOURCE_DIR) / "fuzz";

    for (const char* set : { "corpus", "regressions" })
        for (const char* kind : { "chunk", "dispatcher", "engine" })
        {
            const auto folder = root / set / kind;
            if (! fs::is_directory (folder))
                continue;
            for (const auto& entry : fs::directory_iterator (folder))
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.'
                    && entry.path().filename() != "README.md")
                    inputs.push_back ({ kind, entry.path() });
        }

    std::sort (inputs.begin(), inputs.end(), [] (const auto& a, const auto& b) { return a.file < b.file; });
    return inputs;
}

std::string testName (const testing::TestParamInfo<FuzzInput>& info)
{
    std::string name = info.param.file.parent_path().parent_path().filename().string() + "_" + info.param.kind + "_"
                       + info.param.file.filename().string();
    std::replace_if (name.begin(), name.end(), [] (char c) { return ! std::isalnum ((unsigned char) c); }, '_');
    return name;
}

class FuzzRegression : public testing::TestWithParam<FuzzInput>
{
};

/** Ends the test process when an input runs for far longer than any should
    (one once made the chunk reader loop for ever), naming the input, so the
    run fails at once instead of at the test runner's time limit. */
class HangWatch
{
public:
    HangWatch (std::string what, int seconds)
        : watcher ([this, what, seconds]
          {
              std::unique_lock<std::mutex> lock (mutex);
              if (! finishedSignal.wait_for (lock, std::chrono::seconds (seconds), [this] { return finished; }))
              {
                  std::fprintf (stderr, "%s is still running after %d s: it hangs\n", what.c_str(), seconds);
                  std::abort();
              }
          })
    {
    }

    ~HangWatch()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        finishedSignal.notify_all();
        watcher.join();
    }

private:
    std::mutex mutex;
    std::condition_variable finishedSignal;
    bool finished = false;
    std::thread watcher;
};

TEST_P (FuzzRegression, KeepsEveryRule)
{
    std::ifstream file (GetParam().file, std::ios::binary);
    const std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());

    const HangWatch watch (GetParam().file.string(), 60);

    if (GetParam().kind == "chunk")
    {
        EXPECT_EQ (ChunkFuzzHarness().run (bytes.data(), bytes.size()), "") << "through the module";
        EXPECT_EQ (ChunkReaderHarness().run (bytes.data(), bytes.size()), "") << "through the processor";
    }
    else if (GetParam().kind == "dispatcher")
    {
        EXPECT_EQ (DispatcherFuzzHarness().run (bytes.data(), bytes.size()), "");
    }
    else
    {
        EXPECT_EQ (EngineFuzzHarness().run (bytes.data(), bytes.size()), "");
    }
}

INSTANTIATE_TEST_SUITE_P (Committed, FuzzRegression, testing::ValuesIn (committedInputs()), testName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (FuzzRegression);
}
