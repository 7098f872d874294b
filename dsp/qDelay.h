#pragma once

#include "dsp/qEffect.h"

#include <memory>

// Ring buffer read at a whole-sample distance behind the write position.
// The buffer is allocated and zeroed by the constructor with kLength samples;
// a longer one for a high sample rate is made with makeRing off the audio
// thread and handed in with swapRing. Nothing clears it but clear(). The line
// holds the ring and the distance; the write position belongs to whoever runs
// the line (the engine advances its four rings together).
class qDelay : public qEffect
{
public:
    // The ring every line starts with and never goes below: 4.354 s at
    // 44.1 kHz, 4.0 s (one sample short) at 48 kHz.
    static constexpr int kLength = 192000;
    static constexpr int kMaxDistance = kLength - 1;

    // Above 48 kHz a line holds as long as kLength does at 44.1 kHz
    // (4.354 s: every free time and pre-delay, and every synced time that
    // 44.1 kHz reaches), up to kLargestSizedRate. Beyond that no audio
    // interface runs, and the lines would grow to gigabytes for the largest
    // floats: such rates keep the kLength reach.
    static constexpr float kLargestSizedRate = 768000.0f;
    static constexpr float kLargestUnsizedRate = 48000.0f;
    static constexpr double kSecondsHeld = kMaxDistance / 44100.0;

    qDelay();
    ~qDelay() override;

    void setSampleRate (float newRate) override;

    // Stored as given; the limits apply when the time becomes a distance.
    void setDelayTime (float seconds);
    float getDelayTime() const noexcept   { return delayTime; }

    // The whole-sample distance the next sample is read at.
    int getDistance() const noexcept      { return distance; }

    // The getLength() samples of the ring.
    float* ring() noexcept                { return buffer.get(); }
    int getLength() const noexcept        { return length; }

    // The ring a line needs at `rate`: kLength, or kSecondsHeld of samples
    // and the write slot where that is more (rates up to kLargestSizedRate).
    static int lengthFor (float rate) noexcept;

    // The longest distance at the rate in use: one less than lengthFor the
    // rate, or than the ring where that is shorter. It depends on the rate
    // only, whatever longer ring an earlier rate left behind, so a rate
    // always gives the same samples.
    int getMaxDistance() const noexcept;

    // Ring memory of a given length, zeroed. Allocates: never on the audio
    // thread.
    struct Ring
    {
        std::unique_ptr<float[]> samples;
        int length = 0;
    };

    static Ring makeRing (int length);

    // The line takes `other`'s memory and hands its own back in `other` (to
    // be freed by the caller); the distance is formed again for the new
    // length. No allocation.
    void swapRing (Ring& other) noexcept;

    // Every sample of the ring set to 0.
    void clear() noexcept;

    // rate x seconds in single precision, truncated toward zero, limited to
    // 0 ... maxDistance. NaN and negative products give 0, anything above
    // (infinity included) gives maxDistance.
    static int distanceFor (float rate, float seconds, int maxDistance = kMaxDistance) noexcept;

    // The write position after `index`, and the read position `distance`
    // samples behind a write position, in a ring of `ringLength` samples.
    // The sample at the write position is written before the read, so a
    // distance of 0 reads it back.
    static int nextWriteIndex (int index, int ringLength) noexcept   { return index + 1 == ringLength ? 0 : index + 1; }
    static int readIndex (int writeIndex, int distance, int ringLength) noexcept
    {
        const int r = writeIndex - distance;
        return r < 0 ? r + ringLength : r;
    }

private:
    void formDistance() noexcept;

    float delayTime = 0.5f;
    std::unique_ptr<float[]> buffer;
    int length = kLength;
    int distance = 0;            // cached distanceFor (sampleRate, delayTime, getMaxDistance())
};
