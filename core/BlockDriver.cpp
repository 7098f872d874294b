#include "core/BlockDriver.h"
#include <limits>

BlockDriver::BlockDriver (AudioFilterBase& processorToDrive)
    : processor (processorToDrive)
{
}

void BlockDriver::start (double sampleRate, int maximumBlockSize, History history)
{
    const juce::ScopedLock sl (processor.processLock);

    // Processing starts again after a stop (or for the first time): what
    // follows must not begin with the echoes of what played before.
    if (history == History::forget || ! processing)
        processor.reset();

    processing = true;
    prepare (sampleRate, maximumBlockSize);
    midiBuffer.clear();
}

void BlockDriver::stop()
{
    const juce::ScopedLock sl (processor.processLock);
    processor.releaseProcessing();
    midiBuffer.clear();
    processing = false;
}

void BlockDriver::prepare (double sampleRate, int maximumBlockSize)
{
    processor.sampleRate = sampleRate;
    processor.blockSize = maximumBlockSize;
    processor.prepareToProcess (processor.sampleRate, processor.blockSize);
}

BlockDriver::Channels BlockDriver::selectChannels (float* const* inputs, float* const* outputs,
                                                   int64_t frames) const noexcept
{
    const int numIns = processor.numInputChannels;
    const int numOuts = processor.numOutputChannels;

    const auto present = [] (float* const* channels, int count)
    {
        if (channels == nullptr)
            return false;
        for (int c = 0; c < count; ++c)
            if (channels[c] == nullptr)
                return false;
        return true;
    };

    // Missing channel arrays give an empty block (engine update and position
    // refresh only) rather than a crash.
    static float unused[1] = {};
    static float* placeholder[2] = { unused, unused };
    const bool empty = frames <= 0 || frames > (int64_t) std::numeric_limits<int>::max()
                    || numIns > 2 || numOuts > 2
                    || ! present (inputs, numIns) || ! present (outputs, numOuts);

    if (empty)
        return { placeholder, placeholder, 0 };

    return { inputs, outputs, (int) frames };
}

void BlockDriver::runLocked (const Channels& channels, double sampleRate, int maximumBlockSize)
{
    // A host may set a new rate without starting again: the processor is
    // prepared again before the block. Preparing allocates nothing.
    if (sampleRate != processor.sampleRate.load())
        prepare (sampleRate, maximumBlockSize);

    const juce::AudioBuffer<float> input (channels.inputs, processor.numInputChannels, channels.numSamples);
    juce::AudioBuffer<float> output (channels.outputs, processor.numOutputChannels, channels.numSamples);

    processor.processBlock (input, output, false, midiBuffer);

    if (! midiBuffer.isEmpty())
        midiBuffer.clear();
}
