// The CLAP plug-in through its entry point: the same output at every block
// size for settings made before audio (an inactive params.flush) and a
// change carried by the events of the block it starts.
#include "tests/clap/ClapTestSupport.h"
#include "tests/render/BlockSizeScenario.h"

#include <gtest/gtest.h>

using namespace claptest;

namespace
{
std::vector<std::vector<float>> renderClap (int block)
{
    using namespace blocksizes;
    auto clap = makeClap();
    std::vector<qvhost::ClapParamChange> before, change;

    for (const auto& [index, value] : beforeAudio())
        before.push_back ({ 0, (uint32_t) index, (double) value });
    for (const auto& [index, value] : atTheChange())
        change.push_back ({ 0, (uint32_t) index, (double) value });

    clap->flush (before);
    EXPECT_TRUE (clap->activate (rate, (uint32_t) block));

    auto out = input();
    for (int start = 0; start < frames; start += block)
    {
        float* channels[2] = { out[0].data() + start, out[1].data() + start };
        clap->process (channels, channels, (uint32_t) block, start == changeAt ? change : std::vector<qvhost::ClapParamChange> {});
    }

    clap->stopProcessing();
    clap->deactivate();
    return out;
}
}

TEST (ClapBlockSizes, OutputIsTheSameAtEveryBlockSize)
{
    using namespace blocksizes;
    const auto reference = renderClap (blockSizes[0]);
    EXPECT_GT (energy (reference, changeAt, frames), 1.0);

    for (const int block : blockSizes)
        EXPECT_EQ (firstDifference (renderClap (block), reference), -1) << "blocks of " << block;
}
