// The VST 2.4 module through its entry point: the same output at every block
// size for settings made before audio and a change at a block boundary.
#include "tests/render/BlockSizeScenario.h"
#include "host/PluginInstance.h"
#include "host/VstModule.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

namespace
{
std::string modulePath()
{
    // QV_BUILD_DIR, when set, overrides the directory compiled in as QV_TEST_BUILD_DIR.
    const char* dir = std::getenv ("QV_BUILD_DIR");
    return std::string (dir != nullptr ? dir : QV_TEST_BUILD_DIR) + "/QV-DelayTX.so";
}

std::vector<std::vector<float>> renderVst2 (int block)
{
    using namespace blocksizes;
    qvhost::PluginInstance plugin (qvhost::VstModule::load (modulePath()), rate, block);
    plugin.open();

    // These settings go in before resume, so every block size starts from the same state.
    for (const auto& [index, value] : beforeAudio())
        plugin.setParameter (index, value);

    plugin.resume();
    const auto in = input();
    std::vector<std::vector<float>> out (2, std::vector<float> ((size_t) frames));

    for (int start = 0; start < frames; start += block)
    {
        // changeAt is a multiple of every block size, so this test matches exactly once at each
        // size.
        if (start == changeAt)
            for (const auto& [index, value] : atTheChange())
                plugin.setParameter (index, value);

        float* ins[2] = { const_cast<float*> (in[0].data()) + start, const_cast<float*> (in[1].data()) + start };
        float* outs[2] = { out[0].data() + start, out[1].data() + start };
        // A full block is always passed; frames is a multiple of every size, so no short final
        // block occurs.
        plugin.process (ins, outs, block);
        plugin.timeline().advance (block);
    }

    return out;
}
}

TEST (BlockSizes, Vst2OutputIsTheSameAtEveryBlockSize)
{
    using namespace blocksizes;
    const auto reference = renderVst2 (blockSizes[0]);
    // The energy after the change must exceed 1, so matching renders cannot both be silence.
    EXPECT_GT (energy (reference, changeAt, frames), 1.0);

    // The first size is rendered again and compared with itself, which also checks that a repeated
    // render is the same bit for bit.
    for (const int block : blockSizes)
        EXPECT_EQ (firstDifference (renderVst2 (block), reference), -1) << "blocks of " << block;
}
