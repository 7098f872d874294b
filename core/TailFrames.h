#pragma once
#include <cmath>
#include <cstdint>

/** A tail in seconds (AudioFilterBase::getTailSeconds) as the frames a
    format counts at a sample rate; infinite is the format's own word for a
    tail without end, and anything as long or longer becomes it. */
inline uint32_t tailFrames (double seconds, double sampleRate, uint32_t infinite) noexcept
{
    if (! (seconds > 0.0) || ! (sampleRate > 0.0))
        return std::isnan (seconds) ? infinite : 0;

    const double frames = std::ceil (seconds * sampleRate);
    return frames >= (double) infinite ? infinite : (uint32_t) frames;
}
