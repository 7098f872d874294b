// A tail in seconds counted in a format's frames.
#include <gtest/gtest.h>
#include "core/TailFrames.h"
#include <limits>

TEST (TailFrames, CountsWholeFramesAndGivesTheFormatsOwnWordForATailWithoutEnd)
{
    struct Case
    {
        const char* what;
        double seconds, rate;
        uint32_t frames;
    };

    // The caller's word for a tail without end, returned for infinity, NaN, or a count too large
    // to fit below it.
    constexpr uint32_t endless = 0x7fffffffu;
    const double inf = std::numeric_limits<double>::infinity();
    // 0.50001 × 48000 is 24000.48 frames, which counts as 24001. 1e6 s × 48000 is 4.8e10 frames,
    // past the word. A negative tail and a zero rate both give 0.
    const Case cases[] = {
        { "none",                    0.0,     48000.0, 0 },
        { "half a second",           0.5,     48000.0, 24000 },
        { "a part frame counts",     0.50001, 48000.0, 24001 },
        { "without end",             inf,     48000.0, endless },
        { "longer than the word",    1.0e6,   48000.0, endless },
        { "not a number",            std::numeric_limits<double>::quiet_NaN(), 48000.0, endless },
        { "negative",                -1.0,    48000.0, 0 },
        { "no rate yet",             0.5,     0.0,     0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (tailFrames (c.seconds, c.rate, endless), c.frames);
    }

    // With 0xffffffff as the word, infinity yields that word instead of 0x7fffffff.
    EXPECT_EQ (tailFrames (inf, 44100.0, 0xffffffffu), 0xffffffffu) << "each format its own word";
}
