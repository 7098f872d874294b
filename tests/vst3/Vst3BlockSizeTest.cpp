// The VST3 bundle in JUCE's VST3 hosting: the same output at every block size
// for values set before audio and a change sent with the block at a boundary.
#include "tests/vst3/Vst3TestSupport.h"
#include "tests/render/BlockSizeScenario.h"

#include <gtest/gtest.h>

using namespace v3test;

namespace
{
std::vector<std::vector<float>> renderVst3 (int block)
{
    using namespace blocksizes;
    // The instance is loaded at the scenario's sample rate with the block size under test.
    auto vst3 = loadVst3 (rate, block);
    EXPECT_NE (vst3->instance, nullptr) << vst3->error;
    if (vst3->instance == nullptr)
        return {};

    auto& parameters = vst3->instance->getParameters();
    // These values are set before prepareToPlay, so they are already in place for the first block.
    for (const auto& [index, value] : beforeAudio())
        parameters[index]->setValueNotifyingHost (value);

    vst3->instance->prepareToPlay (rate, block);
    auto out = input();
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    for (int start = 0; start < frames; start += block)
    {
        // The change is sent only when a block starts exactly at changeAt, so the test depends on
        // changeAt being a block boundary for each tested size.
        if (start == changeAt)
            for (const auto& [index, value] : atTheChange())
                parameters[index]->setValueNotifyingHost (value);

        // Each block copies its slice of the input from out, is processed in place, and is copied
        // back, so out ends up holding the rendered output.
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, out[(size_t) c].data() + start, block);
        vst3->instance->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + block, out[(size_t) c].begin() + start);
    }

    vst3->instance->releaseResources();
    return out;
}
}

TEST (Vst3BlockSizes, OutputIsTheSameAtEveryBlockSize)
{
    using namespace blocksizes;
    const auto reference = renderVst3 (blockSizes[0]);
    ASSERT_FALSE (reference.empty());
    // The output after the change must carry energy, so matching outputs cannot come from silence.
    EXPECT_GT (energy (reference, changeAt, frames), 1.0);

    for (const int block : blockSizes)
        EXPECT_EQ (firstDifference (renderVst3 (block), reference), -1) << "blocks of " << block;
}
