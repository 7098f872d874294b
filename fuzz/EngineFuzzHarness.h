#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

/** The delay engine (qDelaySyncCS, lanes side by side) against the plain
    scalar reading of its algorithm (tests/dsp/ReferenceEngine.h), driven by a
    script read from fuzzed bytes: control settings of any value (NaN,
    infinities, huge, subnormal, -0 included) through single setters in any
    order or all of them in the processor's order, tempo, sync switches,
    bypass, sample-rate changes (odd rates too), and blocks of random size
    through processFrames or frame by frame, with noise, silence, impulses,
    subnormal, huge and not-finite samples.

    Rules: every output sample is the same bit pattern in both engines (two
    NaNs count as the same, whatever their payload); and while every sample
    fed in so far was finite and within -1 ... 1, every sample out is finite.
    One run compares at most maxFrames frames. */
class EngineFuzzHarness
{
public:
    /** Empty when the run kept both rules; otherwise what broke. */
    std::string run (const uint8_t* data, size_t size);

    static constexpr int maxFrames = 1 << 14;
    static constexpr int maxBlock = 1500;
};
