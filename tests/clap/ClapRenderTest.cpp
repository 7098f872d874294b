// The CLAP module's samples against the VST 2.4 module's, bit for bit: the
// same values, rate, tempo and input through each module's real entry.
#include "tests/clap/ClapTestSupport.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>
#include <cstring>
#include <map>

using namespace claptest;
using namespace ParameterTable;

namespace
{
    /** When a value changes: before the block `block`, at sample `offset` of it. */
    struct TimedSetting
    {
        // Renders one input through the VST module and the CLAP module for several scenarios and
        // requires identical samples. A Scenario gives the values set before processing,
        // TimedSetting values changed at a sample inside a given block, and the transport, rate,
        // block size and in-place choice. renderVst cuts each block at every timed change and sets
        // the value between the parts. renderClap passes the changes as sample-timed events over
        // the whole block. Matching output thus shows that the CLAP events take effect at their
        // sample, and a second test checks this timing within CLAP alone.
        int block;
        // Expected to fall below that block's length; renderVst processes up to it before applying
        // the change.
        uint32_t offset;
        Setting setting;
    };

    struct Scenario
    {
        // Scenarios are built by aggregate initialization, so the order of these fields is the
        // order in which the scenario lists below fill them.
        const char* name;
        std::vector<Setting> settings;       // before processing
        std::vector<TimedSetting> timed;     // while processing
        double tempo = 120.0;
        bool transport = true;
        bool playing = false;
        int block = 512;
        double rate = 44100.0;
        bool inPlace = false;
        int tempoGoneFromBlock = -1;         // from this block on the transport has no tempo
    };

    using Channels = std::vector<std::vector<float>>;

    Channels renderVst (const Scenario& s, const Channels& input)
    {
        auto vst = makeVst (s.rate, s.block);
        for (const auto& p : s.settings)
            vst->setParameter (p.index, p.value);

        auto& timeline = vst->timeline();
        timeline.setAvailable (s.transport);
        timeline.setTempo (s.tempo);
        timeline.setPlaying (s.playing);
        vst->resume();

        const int frames = (int) input[0].size();
        Channels in = input, out (2, std::vector<float> ((size_t) frames));

        // A change inside a block splits it there: the part before runs with the old value.
        for (int start = 0, b = 0; start < frames; start += s.block, ++b)
        {
            // The last block can be short: 44100 frames in blocks of 512 give 86 full blocks and a
            // final one of 68.
            const int n = std::min (s.block, frames - start);
            std::vector<uint32_t> cuts;
            // A multimap keeps changes with equal offsets in insertion order, so two changes at
            // the same sample are applied in scenario order.
            std::multimap<uint32_t, Setting> at;
            for (const auto& t : s.timed)
                if (t.block == b)
                    at.emplace (t.offset, t.setting);

            uint32_t done = 0;
            // Processes from the last cut up to `to`; an empty span, such as a change at offset 0
            // or a second change at the same offset, processes nothing.
            const auto run = [&] (uint32_t to)
            {
                if (to <= done)
                    return;
                float* ins[2] = { in[0].data() + start + done, in[1].data() + start + done };
                float* outs[2] = { out[0].data() + start + done, out[1].data() + start + done };
                vst->process (ins, s.inPlace ? ins : outs, (int32_t) (to - done));
                // The timeline moves by exactly the frames just processed, so the next part's
                // position follows on without a gap.
                timeline.advance ((int32_t) (to - done));
                done = to;
            };

            for (const auto& [offset, setting] : at)
            {
                run (offset);
                vst->setParameter (setting.index, setting.value);
            }
            // Processes the rest of the block after its last change.
            run ((uint32_t) n);
        }

        return s.inPlace ? in : out;
    }

    Channels renderClap (const Scenario& s, const Channels& input)
    {
        auto clap = makeClap();
        std::vector<qvhost::ClapParamChange> before;
        for (const auto& p : s.settings)
            before.push_back ({ 0, (uint32_t) p.index, p.value });
        // Values set before activation go in through flush rather than as process events.
        clap->flush (before);   // not active yet: on the main thread
        EXPECT_TRUE (clap->activate (s.rate, (uint32_t) s.block));

        const int frames = (int) input[0].size();
        Channels in = input, out (2, std::vector<float> ((size_t) frames));
        qvhost::ClapTransportState transport;
        transport.tempo = s.tempo;
        transport.playing = s.playing;
        transport.sampleRate = s.rate;

        for (int start = 0, b = 0; start < frames; start += s.block, ++b)
        {
            const int n = std::min (s.block, frames - start);
            std::vector<qvhost::ClapParamChange> changes;
            for (const auto& t : s.timed)
                if (t.block == b)
                    changes.push_back ({ t.offset, (uint32_t) t.setting.index, t.setting.value });
            // A stable sort by time keeps same-time changes in scenario order, matching the
            // multimap order in renderVst.
            std::stable_sort (changes.begin(), changes.end(), [] (auto& x, auto& y) { return x.time < y.time; });

            // With tempoGoneFromBlock 20, blocks 0 to 19 carry a tempo; with 0 no block does; with
            // -1 every block does.
            transport.hasTempo = s.tempoGoneFromBlock < 0 || b < s.tempoGoneFromBlock;
            float* ins[2] = { in[0].data() + start, in[1].data() + start };
            float* outs[2] = { out[0].data() + start, out[1].data() + start };
            clap->process (ins, s.inPlace ? ins : outs, (uint32_t) n, changes,
                           s.transport ? std::optional<qvhost::ClapTransportState> (transport) : std::nullopt);
            // The position advances only while playing, so a stopped transport stays at sample 0.
            if (s.playing)
                transport.samplePosition += n;
        }

        return s.inPlace ? in : out;
    }

    // memcmp compares bit patterns, so +0.0 and -0.0 count as different. The result is the first
    // differing frame across both channels, or SIZE_MAX when none differs.
    size_t firstDifference (const Channels& a, const Channels& b)
    {
        for (size_t i = 0; i < a[0].size(); ++i)
            for (size_t c = 0; c < 2; ++c)
                if (std::memcmp (&a[c][i], &b[c][i], sizeof (float)) != 0)
                    return i;
        return SIZE_MAX;
    }

    // Guards the comparison: two silent renders would match without proving anything.
    bool silent (const Channels& c)
    {
        for (const auto& channel : c)
            for (const float x : channel)
                if (x != 0.0f)
                    return false;
        return true;
    }
}

TEST (ClapRender, SameSamplesAsTheVstModule)
{
    const Scenario scenarios[] = {
        { "free delays, feedback, filters and pan",
          { { fDelayLeft, 0.3f }, { fDelayRight, 0.45f }, { fFeedbackLeft, 0.5f }, { fFeedbackRight, 0.6f },
            { fFilterFreqLeft, 0.3f }, { fFilterResLeft, 0.4f }, { fFilterLPButtonB, 0.0f }, { fFilterHPButtonB, 1.0f },
            { fFilterFreqRight, 0.6f }, { fPanLeft, 0.3f }, { fMixLeft, 0.7f }, { fOutputRight, 0.8f } }, {} },
        { "dotted eighths in ping-pong at 140 BPM, playing",
          { { fDelaySyncButton, 1.0f }, { fDelayDotButton, 1.0f }, { fPingPongModeButton, 1.0f },
            { fDelayLeft, 0.5f }, { fDelayRight, 0.5f }, { fFeedbackLeft, 0.45f }, { fFeedbackRight, 0.45f } },
          {}, 140.0, true, true },
        { "synced triplets with no transport: 120 BPM as without time information",
          { { fDelaySyncButton, 1.0f }, { fDelayTripletButton, 1.0f }, { fDelayLeft, 0.4f }, { fDelayRight, 0.7f },
            { fFeedbackLeft, 0.3f } },
          {}, 97.0, false },
        { "left input to both lines, odd blocks, 48 kHz, in place",
          { { fLeftSelButton, 1.0f }, { fDelayLeft, 0.2f }, { fDelayRight, 0.35f }, { fPreDelayRight, 0.05f } },
          {}, 120.0, true, false, 333, 48000.0, true },
        { "values changed at sample offsets inside blocks",
          { { fDelayLeft, 0.2f }, { fFeedbackLeft, 0.4f } },
          { { 3, 0, { fFeedbackLeft, 0.7f } }, { 5, 100, { fDelayLeft, 0.1f } }, { 5, 333, { fMixLeft, 0.9f } },
            { 5, 333, { fOutputRight, 0.7f } }, { 9, 511, { fPingPongModeButton, 1.0f } },
            { 12, 17, { fOnButton, 0.0f } }, { 14, 400, { fOnButton, 1.0f } }, { 20, 256, { fDelaySyncButton, 1.0f } } },
          130.0, true, true },
        // The VST module hears the tempo throughout: a transport that stops giving one
        // keeps the last, and one that never gave one is 120 BPM.
        { "synced quarters when the transport's tempo goes: the last tempo holds",
          { { fDelaySyncButton, 1.0f }, { fDelayLeft, 0.5f }, { fDelayRight, 0.5f }, { fFeedbackLeft, 0.5f } },
          {}, 97.0, true, true, 512, 44100.0, false, 20 },
        { "synced quarters with a transport that never gives a tempo: 120 BPM",
          { { fDelaySyncButton, 1.0f }, { fDelayLeft, 0.5f }, { fDelayRight, 0.5f }, { fFeedbackLeft, 0.5f } },
          {}, 120.0, true, true, 512, 44100.0, false, 0 },
    };

    // One second of plucks at 44.1 kHz, shared by every scenario.
    const Channels input = plucks (44100);

    for (const auto& s : scenarios)
    {
        SCOPED_TRACE (s.name);
        const Channels vst = renderVst (s, input);
        const Channels clap = renderClap (s, input);
        // An all-zero CLAP render would stop the test here instead of being compared.
        ASSERT_FALSE (silent (clap));
        EXPECT_EQ (firstDifference (vst, clap), SIZE_MAX) << "first differing frame";
    }
}

TEST (ClapRender, AChangeTakesEffectAtItsSampleNotAtTheBlockStart)
{
    // The same change at offset 300 and at offset 0 of one block: the frames
    // before 300 tell them apart, the frames from 300 on do not differ in
    // how they were reached.
    Scenario late { "late", { { fMixLeft, 0.0f }, { fMixRight, 0.0f }, { fDelayLeft, 0.01f } },
                    { { 2, 300, { fMixLeft, 1.0f } } } };
    Scenario early = late;
    early.timed = { { 2, 0, { fMixLeft, 1.0f } } };

    const Channels input = plucks (4096, 1500);
    const Channels a = renderClap (late, input);
    const Channels b = renderClap (early, input);

    // With the default block of 512, block 2 starts at frame 1024, so the late change lands at
    // frame 1324.
    const size_t blockStart = 2 * 512;
    // The early change alters frames from 1024 on, while the late one leaves them dry, so the
    // renders first differ at 1024.
    EXPECT_EQ (firstDifference (a, b), blockStart) << "the early change shows from its block's start";
    // Frames 0 to 1323 must equal the dry input exactly, proving that the late change did not act
    // at its block's start.
    for (size_t i = 0; i < blockStart + 300; ++i)
        ASSERT_EQ (a[0][i], input[0][i]) << "dry only until the change, frame " << i;
}
