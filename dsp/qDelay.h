#pragma once

#include "dsp/qEffect.h"

#include <memory>

// Ring buffer read at a whole-sample distance behind the write position.
// The buffer has a fixed size independent of the sample rate, allocated and
// zeroed once by the constructor; nothing ever clears it afterwards. The
// line holds the ring and the distance; the write position belongs to
// whoever runs the line (the engine advances its four rings together).
class qDelay : public qEffect
{
public:
    static constexpr int kLength = 192000;          // samples in the buffer
    static constexpr int kMaxDistance = kLength - 1;

    qDelay();
    ~qDelay() override;

    void setSampleRate (float newRate) override;

    // Stored as given; the limits apply when the time becomes a distance.
    void setDelayTime (float seconds);
    float getDelayTime() const noexcept   { return delayTime; }

    // The whole-sample distance the next sample is read at.
    int getDistance() const noexcept      { return distance; }

    // The kLength samples of the ring.
    float* ring() noexcept                { return buffer.get(); }

    // rate x seconds in single precision, truncated toward zero, limited to
    // 0 ... kMaxDistance. NaN and negative products give 0, anything above
    // the buffer (infinity included) gives kMaxDistance.
    static int distanceFor (float rate, float seconds) noexcept;

    // The write position after `index`, and the read position `distance`
    // samples behind a write position. The sample at the write position is
    // written before the read, so a distance of 0 reads it back.
    static int nextWriteIndex (int index) noexcept     { return index + 1 == kLength ? 0 : index + 1; }
    static int readIndex (int writeIndex, int distance) noexcept
    {
        const int r = writeIndex - distance;
        return r < 0 ? r + kLength : r;
    }

private:
    float delayTime = 0.5f;
    std::unique_ptr<float[]> buffer;
    int distance = 0;            // cached distanceFor (sampleRate, delayTime)
};
