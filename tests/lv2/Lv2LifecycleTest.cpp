// What the plug-in holds across the host's lifecycle calls: an activation
// starts from silence, and the delay lines hold every delay the controls
// allow at the rate the instance was made for.
#include "processor/ParameterTable.h"
#include "tests/lv2/Lv2TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace qvlv2;
using namespace ParameterTable;

namespace
{

/** Clean wet lines: no filter, all wet, no feedback unless asked. */
void cleanLines (Lv2Instance& lv2)
{
    lv2.controls[fFilterOnButton] = 0.0f;
    lv2.controls[fFilterOnButtonB] = 0.0f;
    lv2.controls[fMixLeft] = 1.0f;
    lv2.controls[fMixRight] = 1.0f;
    lv2.controls[fFeedbackLeft] = 0.0f;
    lv2.controls[fFeedbackRight] = 0.0f;
}

/** `frames` of input with a click on both sides at frame 0 (or silence). */
void renderClick (Lv2Instance& lv2, int frames, bool click, std::vector<float>& outLeft, std::vector<float>& outRight)
{
    std::vector<float> in ((size_t) frames, 0.0f);
    if (click)
        in[0] = 1.0f;
    lv2.render (in, in, outLeft, outRight, 4096);
}

float peak (const std::vector<float>& x)
{
    float p = 0.0f;
    for (float v : x)
        p = std::max (p, std::abs (v));
    return p;
}

/** The first frame above half scale, or -1. */
long firstEcho (const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > 0.5f)
            return (long) i;
    return -1;
}

// An echo with long feedback is playing when the host deactivates; after
// the next activation only the new (silent) input may be heard, on every
// path: the delay lines, the comb's fed-back term, the filter histories.
TEST (Lv2Lifecycle, ActivationStartsFromSilence)
{
    Lv2World w;
    ASSERT_NE (w.plugin, nullptr);

    struct Case
    {
        const char* what;
        bool filters;
    };

    for (const auto& c : { Case { "plain lines", false }, Case { "resonant low-pass in both lines", true } })
    {
        SCOPED_TRACE (c.what);
        const int rate = 48000;
        Lv2Instance lv2 (w, rate);
        ASSERT_TRUE (lv2.valid());
        cleanLines (lv2);
        lv2.controls[fDelayLeft] = 0.25f;
        lv2.controls[fDelayRight] = 0.1f;
        lv2.controls[fFeedbackLeft] = 0.9f;
        lv2.controls[fFeedbackRight] = 0.9f;
        if (c.filters)
        {
            for (int i : { fFilterOnButton, fFilterLPButton, fFilterOnButtonB, fFilterLPButtonB })
                lv2.controls[(size_t) i] = 1.0f;
            lv2.controls[fFilterFreqLeft] = lv2.controls[fFilterFreqRight] = 0.2f;
            lv2.controls[fFilterResLeft] = lv2.controls[fFilterResRight] = 0.9f;
        }

        std::vector<float> l, r;
        renderClick (lv2, rate / 2, true, l, r);
        ASSERT_GT (peak (l), 0.1f);   // the echoes were playing

        lv2.deactivate();
        lv2.activate();
        renderClick (lv2, rate, false, l, r);
        EXPECT_LT (peak (l), 1e-6f);
        EXPECT_LT (peak (r), 1e-6f);
    }
}

// The longest free and synced delays land where they belong at high rates
// as at 44.1 kHz: 1 s of delay after 1 s of pre-delay, and a dotted whole
// bar at 90 BPM (4 s), which a line of 192000 samples cut to 1 s at 192 kHz
// and to 0.5 s at 384 kHz.
TEST (Lv2Lifecycle, LongestDelaysAreReachedAtHighRates)
{
    Lv2World w;
    ASSERT_NE (w.plugin, nullptr);

    for (const int rate : { 192000, 384000 })
    {
        SCOPED_TRACE (rate);

        {
            Lv2Instance lv2 (w, rate);
            ASSERT_TRUE (lv2.valid());
            cleanLines (lv2);
            lv2.controls[fDelayLeft] = 1.0f;
            lv2.controls[fPreDelayRight] = 1.0f;
            lv2.controls[fDelayRight] = 1.0f;

            std::vector<float> l, r;
            renderClick (lv2, 2 * rate + 100, true, l, r);
            EXPECT_EQ (firstEcho (l), (long) rate);
            EXPECT_EQ (firstEcho (r), 2L * rate);
        }
        {
            Lv2Instance lv2 (w, rate);
            ASSERT_TRUE (lv2.valid());
            cleanLines (lv2);
            lv2.controls[fDelaySyncButton] = 1.0f;
            lv2.controls[fDelayDotButton] = 1.0f;
            lv2.controls[fDelayLeft] = 1.0f;     // a whole bar, dotted: 4 s at 90 BPM
            lv2.controls[fDelayRight] = 0.99f;   // a half, dotted: 2 s
            lv2.controls[fPreDelayRight] = 1.0f;
            Transport t;
            t.beatsPerMinute = 90.0;
            lv2.sendTransport (t);

            std::vector<float> l, r;
            renderClick (lv2, 4 * rate + 100, true, l, r);
            EXPECT_EQ (firstEcho (l), 4L * rate);
            EXPECT_EQ (firstEcho (r), 3L * rate);
        }
    }
}

}
