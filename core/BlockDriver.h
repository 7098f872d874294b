#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include "core/AudioFilterBase.h"
#include <atomic>
#include <cstdint>

/** Drives a processor through the host's blocks, the same for every front
    door: starting and stopping under the processor's processLock (a host may
    start or stop on one thread while a block runs on another), following a
    rate the host changed without starting again, an empty block (engine
    update and position refresh only) in place of missing channel arrays, and
    the MIDI buffer the processor is handed. Allocates nothing after
    construction. */
class BlockDriver
{
public:
    explicit BlockDriver (AudioFilterBase& processorToDrive);

    /** How a start treats what the processor heard before. */
    enum class History
    {
        keepWhileRunning,   ///< forgotten only when processing was stopped
        forget              ///< always forgotten
    };

    /** Starts processing (or prepares again while running) at this rate and
        largest block. */
    void start (double sampleRate, int maximumBlockSize, History history);

    void stop();

    bool isProcessing() const noexcept { return processing; }

    /** One block of the host's. inputs and outputs hold the processor's
        numInputChannels and numOutputChannels arrays; the block is empty when
        a channel array is missing, the frame count is not a positive int or
        there are more than two channels a side. Starts processing first when
        it was stopped, and prepares again first when the host's rate is not
        the processor's. */
    void process (float* const* inputs, float* const* outputs, int64_t frames,
                  double sampleRate, int maximumBlockSize)
    {
        process (inputs, outputs, frames, sampleRate, maximumBlockSize, [] {});
    }

    /** The same, with the front door's own work done under processLock right
        before the block (such as taking port values). */
    template <typename UnderLock>
    void process (float* const* inputs, float* const* outputs, int64_t frames,
                  double sampleRate, int maximumBlockSize, UnderLock&& underLock)
    {
        if (! processing)
            start (sampleRate, maximumBlockSize, History::keepWhileRunning);

        const auto channels = selectChannels (inputs, outputs, frames);
        const juce::ScopedLock sl (processor.processLock);
        underLock();
        runLocked (channels, sampleRate, maximumBlockSize);
    }

private:
    struct Channels
    {
        float* const* inputs;
        float* const* outputs;
        int numSamples;
    };

    Channels selectChannels (float* const* inputs, float* const* outputs, int64_t frames) const noexcept;
    void runLocked (const Channels& channels, double sampleRate, int maximumBlockSize);
    void prepare (double sampleRate, int maximumBlockSize);

    AudioFilterBase& processor;
    juce::MidiBuffer midiBuffer;
    std::atomic<bool> processing { false };
};
