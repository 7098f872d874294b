/*
 * Computes the tail length from the engine's current getters, taking the longer of the two lines.
 */
#include "dsp/EngineTail.h"
#include "dsp/qDelaySyncCS.h"
#include <algorithm>
#include <cmath>
#include <limits>

double engineTailSeconds (const qDelaySyncCS& engine) noexcept
{
    if (engine.isBypassed())
        return 0.0;

    const float delays[2] = { engine.getDelayTimeLeft(), engine.getDelayTimeRight() };
    const float preDelays[2] = { engine.getPreDelayTimeLeft(), engine.getPreDelayTimeRight() };
    const float feedbacks[2] = { engine.getFeedbackLeft(), engine.getFeedbackRight() };
    double seconds = 0.0;

    for (int line = 0; line < 2; ++line)
    {
        const double d = delays[line], pre = preDelays[line], f = std::abs ((double) feedbacks[line]);

        // Written as ! (f < 0.999) so a NaN feedback also counts as never dying away.
        if (! std::isfinite (d) || ! std::isfinite (pre) || ! (f < 0.999))
            return std::numeric_limits<double>::infinity();

        // Repeats until they are 100 dB down.
        const double repeats = f > 0.0 ? std::ceil (std::log (1.0e-5) / std::log (f)) : 1.0;
        // Example: f = 0.5 gives ceil (16.6) = 17 repeats; with d = 0.5 and pre = 0, that is 0.5 *
        // 18 = 9 s. With f = 0, the result is pre + 2d.
        seconds = std::max (seconds, pre + d * (repeats + 1.0));
    }

    return seconds;
}
