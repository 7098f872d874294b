// What hosts do with chunks, through the module's entry: read the data late,
// read it on two threads at once, and load documents padded with names the
// plug-in does not know.
#include "tests/vst2/ModuleFixture.h"
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace vst;

namespace
{
using ChunkHolding = qvtest::ModuleFixture;

std::vector<uint8_t> copyOf (const void* data, intptr_t size)
{
    const auto* p = static_cast<const uint8_t*> (data);
    return { p, p + size };
}

// A host that saves its project a few seconds after asking (an autosave that
// waited for its turn) still finds the whole chunk, and can hand it back.
TEST_F (ChunkHolding, TheDataStaysWholeUntilTheSameThreadAsksAgain)
{
    void* data = nullptr;
    const auto size = plugin->dispatch (effGetChunk, 1, 0, &data);
    ASSERT_GT (size, 10);
    const auto copy = copyOf (data, size);

    std::this_thread::sleep_for (std::chrono::milliseconds (2600));
    ASSERT_EQ (copyOf (data, size), copy);

    // Another thread's request leaves this thread's data alone.
    std::thread other ([this] { void* d = nullptr; plugin->dispatch (effGetChunk, 0, 0, &d); });
    other.join();
    EXPECT_EQ (copyOf (data, size), copy);

    plugin->dispatch (effSetChunk, 1, size, data);
    EXPECT_EQ (copyOf (data, size), copy);
}

// Two host threads asking for chunks at once: each one's data stays whole
// while it reads it.
TEST_F (ChunkHolding, TwoThreadsAskingAtOnceKeepTheirOwnData)
{
    const auto expectedBank = plugin->getChunk (false);
    const auto expectedProgram = plugin->getChunk (true);
    const AEffect* e = &plugin->effect();
    auto* effect = const_cast<AEffect*> (e);
    std::atomic<int> damaged { 0 };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (700);

    const auto reader = [&] (bool program)
    {
        const auto& expected = program ? expectedProgram : expectedBank;
        while (std::chrono::steady_clock::now() < end)
        {
            void* data = nullptr;
            const auto size = effect->dispatcher (effect, effGetChunk, program ? 1 : 0, 0, &data, 0.0f);
            // Read it twice, a little apart, as a host copying it would.
            for (int pass = 0; pass < 2; ++pass)
                if (size != (intptr_t) expected.size() || std::memcmp (data, expected.data(), expected.size()) != 0)
                    ++damaged;
        }
    };

    std::thread a (reader, false), b (reader, false), c (reader, true);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ (damaged.load(), 0);
}

/** A bank document padded with attribute names the plug-in does not know,
    about `bytes` long, in its envelope. Every document has names of its own
    (a reader may remember names it has seen). */
std::vector<uint8_t> paddedBank (size_t bytes)
{
    static int documents = 0;
    const std::string prefix = " unknown" + std::to_string (++documents) + "_";
    std::string text = "<QV-DELAY_TX_BANK Version=\"1.1.0\" fDelayLeft3=\"0.25\" ProgramName3=\"Padded\"";
    for (size_t n = 0; text.size() < bytes; ++n)
        text += prefix + std::to_string (n) + "=\"1\"";
    text += "/>";

    std::vector<uint8_t> chunk (8 + text.size() + 2, 0);
    const uint32_t magic = 0x21324356, length = (uint32_t) text.size();
    for (int i = 0; i < 4; ++i)
    {
        chunk[(size_t) i] = (uint8_t) (magic >> (8 * i));
        chunk[(size_t) (4 + i)] = (uint8_t) (length >> (8 * i));
    }
    std::memcpy (chunk.data() + 8, text.data(), text.size());
    return chunk;
}

/** The shorter of two loads, each of a document of its own. */
double secondsToLoad (qvhost::PluginInstance& plugin, size_t bytes)
{
    double best = 1e9;
    for (int run = 0; run < 2; ++run)
    {
        auto chunk = paddedBank (bytes);
        const auto start = std::chrono::steady_clock::now();
        plugin.dispatch (effSetChunk, 0, (intptr_t) chunk.size(), chunk.data());
        best = std::min (best, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Unknown attributes cost their reading and nothing more: four times the
// text takes about four times as long (a reader that is quadratic in the
// count of names takes sixteen times and more).
TEST_F (ChunkHolding, LoadingTimeGrowsLinearlyWithUnknownAttributes)
{
    const double tSmall = secondsToLoad (*plugin, 1 << 20);
    const double tLarge = secondsToLoad (*plugin, 4 << 20);
    std::printf ("padded bank: 1 MB %.3f s, 4 MB %.3f s\n", tSmall, tLarge);

    EXPECT_LT (tLarge, 8.0 * tSmall + 0.25);

    // And the document was read: program 3 took its value and name.
    plugin->setProgram (3);
    EXPECT_FLOAT_EQ (plugin->getParameter (12), 0.25f);
    EXPECT_EQ (plugin->programName(), "Padded");
}
}
