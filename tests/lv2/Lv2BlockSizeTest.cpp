// The LV2 plug-in through lilv: the same output at every block size for port
// values set before the first run and changed before the block at a boundary.
#include "tests/lv2/Lv2TestHost.h"
#include "tests/render/BlockSizeScenario.h"

#include <gtest/gtest.h>

using namespace qvlv2;

namespace
{
std::vector<std::vector<float>> renderLv2 (Lv2World& world, int block)
{
    using namespace blocksizes;
    Lv2Instance instance (world, rate);

    for (const auto& [index, value] : beforeAudio())
        instance.controls[(size_t) index] = value;

    const auto in = input();
    std::vector<std::vector<float>> out (2, std::vector<float> ((size_t) frames));

    for (int start = 0; start < frames; start += block)
    {
        if (start == changeAt)
            for (const auto& [index, value] : atTheChange())
                instance.controls[(size_t) index] = value;

        instance.run (in[0].data() + start, in[1].data() + start, out[0].data() + start, out[1].data() + start,
                      (uint32_t) block);
    }

    return out;
}
}

TEST (Lv2BlockSizes, OutputIsTheSameAtEveryBlockSize)
{
    using namespace blocksizes;
    Lv2World world;
    ASSERT_NE (world.plugin, nullptr);
    const auto reference = renderLv2 (world, blockSizes[0]);
    EXPECT_GT (energy (reference, changeAt, frames), 1.0);

    for (const int block : blockSizes)
        EXPECT_EQ (firstDifference (renderLv2 (world, block), reference), -1) << "blocks of " << block;
}
