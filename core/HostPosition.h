#pragma once
#include <cmath>
#include <cstdint>

/** What the host last reported about tempo and transport. Block processing
    compares every field, so a change in any of them counts as a change. */
struct HostPosition
{
    double tempoBpm = 0.0;           // 0 when the host gives no tempo
    int32_t timeSigNumerator = 0;
    int32_t timeSigDenominator = 0;
    double timeSeconds = 0.0;
    double smpteStartSeconds = 0.0;
    double ppqPosition = 0.0;
    double barStartPpq = 0.0;
    int32_t smpteFrameRate = 0;      // the host's frame-rate code; 99 when absent
    bool playing = false;
    bool recording = false;

    /** The record a processor assumes before (or without) any host answer. */
    static HostPosition defaults() noexcept
    {
        HostPosition p;
        p.tempoBpm = 120.0;
        p.timeSigNumerator = 4;
        p.timeSigDenominator = 4;
        return p;
    }

    bool operator== (const HostPosition& o) const noexcept
    {
        return tempoBpm == o.tempoBpm && timeSigNumerator == o.timeSigNumerator
            && timeSigDenominator == o.timeSigDenominator && timeSeconds == o.timeSeconds
            && smpteStartSeconds == o.smpteStartSeconds && ppqPosition == o.ppqPosition
            && barStartPpq == o.barStartPpq && smpteFrameRate == o.smpteFrameRate
            && playing == o.playing && recording == o.recording;
    }
    bool operator!= (const HostPosition& o) const noexcept { return ! (*this == o); }
};

/** The tempo a host gave last, for the positions it sends without one (or with
    none that makes sense): the music has not stopped having one. 120 BPM until
    a tempo arrives. One per instance, used on the audio thread only. */
class TempoMemory
{
public:
    /** Takes the position's tempo when it has one, or puts the last one in. */
    void fill (HostPosition& position) noexcept
    {
        if (position.tempoBpm > 0.0 && std::isfinite (position.tempoBpm))
            last = position.tempoBpm;
        else
            position.tempoBpm = last;
    }

private:
    double last = 120.0;
};
