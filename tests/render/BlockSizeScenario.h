#pragma once
// One scenario every front door's render test plays at several block sizes:
// ping-pong and the delay times set before any audio, plucks from frame 100
// on, and the left delay time changed at a block boundary every size shares.
// The output must be the same bit for bit at each size.
#include "processor/ParameterTable.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace blocksizes
{
constexpr double rate = 48000.0;
constexpr int frames = 8 * 8192;
constexpr int changeAt = 4 * 8192;      // a boundary of blocks of 1, 64, 512 and 8192
constexpr int blockSizes[] = { 1, 64, 512, 8192 };

/** Parameter index and value. */
using Setting = std::pair<int, float>;

inline const std::vector<Setting>& beforeAudio()
{
    using namespace ParameterTable;
    static const std::vector<Setting> settings {
        { fPingPongModeButton, 1.0f }, { fDelayLeft, 0.2f }, { fDelayRight, 0.15f },
        { fFeedbackLeft, 0.5f }, { fFeedbackRight, 0.4f }, { fMixLeft, 0.7f }, { fMixRight, 0.7f },
    };
    return settings;
}

inline const std::vector<Setting>& atTheChange()
{
    using namespace ParameterTable;
    static const std::vector<Setting> settings { { fDelayLeft, 0.3f }, { fFeedbackLeft, 0.6f } };
    return settings;
}

/** Two channels: decaying noise bursts every 9000 frames from frame 100 on. */
inline std::vector<std::vector<float>> input()
{
    std::vector<std::vector<float>> channels (2, std::vector<float> ((size_t) frames, 0.0f));
    uint32_t state = 99;
    for (int i = 100; i < frames; ++i)
    {
        const int inBurst = (i - 100) % 9000;
        const float envelope = inBurst < 1500 ? 1.0f - (float) inBurst / 1500.0f : 0.0f;
        for (auto& channel : channels)
        {
            state = state * 1664525u + 1013904223u;
            channel[(size_t) i] = envelope * ((float) (state >> 8) / 8388608.0f - 1.0f) * 0.5f;
        }
    }
    return channels;
}

/** Where two renders first differ, -1 when they are the same bit for bit. */
inline long firstDifference (const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    if (a.size() != b.size())
        return 0;

    for (size_t c = 0; c < a.size(); ++c)
    {
        if (a[c].size() != b[c].size())
            return 0;

        for (size_t i = 0; i < a[c].size(); ++i)
            if (std::memcmp (&a[c][i], &b[c][i], sizeof (float)) != 0)
                return (long) i;
    }

    return -1;
}

/** The left output's energy in the stretch [from, to): a render that is silent proves nothing. */
inline double energy (const std::vector<std::vector<float>>& out, int from, int to)
{
    double e = 0.0;
    for (int i = from; i < to; ++i)
        e += (double) out[0][(size_t) i] * out[0][(size_t) i];
    return e;
}
}
