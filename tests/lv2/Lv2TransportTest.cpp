// The transport record the processor gets from the time:Position objects a
// host sends: the same fields as from a VST host's time information, and the
// last tempo kept while positions come without one.
#include "lv2/Lv2Contract.h"
#include "lv2/Lv2Transport.h"
#include "tests/lv2/Lv2TestHost.h"

#include <gtest/gtest.h>
#include <lv2/atom/forge.h>
#include <lv2/time/time.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

using namespace qvlv2;

namespace
{

class Lv2TransportRecord : public ::testing::Test
{
protected:
    Lv2TransportRecord() { ids.map (urids.mapFeature); }

    /** Sends one object of `type` (time:Position unless told) with what `fill` adds. */
    void send (const std::function<void (LV2_Atom_Forge&)>& fill, const char* type = LV2_TIME__Position)
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &urids.mapFeature);
        lv2_atom_forge_set_buffer (&forge, buffer.data(), buffer.size());
        LV2_Atom_Forge_Frame sequence, object;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, urids.map (type));
        fill (forge);
        lv2_atom_forge_pop (&forge, &object);
        lv2_atom_forge_pop (&forge, &sequence);
        transport.readSequence (reinterpret_cast<const LV2_Atom_Sequence*> (buffer.data()));
    }

    LV2_URID key (const char* uri) { return urids.map (uri); }

    void fullPosition (LV2_Atom_Forge& f, double bpm, float beatsPerBar, int32_t beatUnit, int64_t bar, float barBeat,
                       float speed, int64_t frame)
    {
        lv2_atom_forge_key (&f, key (LV2_TIME__frame));
        lv2_atom_forge_long (&f, frame);
        lv2_atom_forge_key (&f, key (LV2_TIME__speed));
        lv2_atom_forge_float (&f, speed);
        lv2_atom_forge_key (&f, key (LV2_TIME__bar));
        lv2_atom_forge_long (&f, bar);
        lv2_atom_forge_key (&f, key (LV2_TIME__barBeat));
        lv2_atom_forge_float (&f, barBeat);
        lv2_atom_forge_key (&f, key (LV2_TIME__beatUnit));
        lv2_atom_forge_int (&f, beatUnit);
        lv2_atom_forge_key (&f, key (LV2_TIME__beatsPerBar));
        lv2_atom_forge_float (&f, beatsPerBar);
        lv2_atom_forge_key (&f, key (LV2_TIME__beatsPerMinute));
        lv2_atom_forge_double (&f, bpm);
    }

    HostPosition position (double rate = 48000.0)
    {
        HostPosition p;
        EXPECT_TRUE (transport.toHostPosition (p, rate));
        return p;
    }

    UridMap urids;
    Lv2Transport::Urids ids;
    Lv2Transport transport { ids };
    alignas (8) std::array<uint8_t, 1024> buffer {};
};

TEST_F (Lv2TransportRecord, NothingUntilAPositionArrives)
{
    HostPosition p;
    EXPECT_FALSE (transport.toHostPosition (p, 48000.0));
    send ([] (LV2_Atom_Forge&) {}, "urn:qvtest:not-a-position");
    EXPECT_FALSE (transport.toHostPosition (p, 48000.0));
}

TEST_F (Lv2TransportRecord, FillsTheFieldsAsFromVstTimeInformation)
{
    struct Case
    {
        const char* what;
        double bpm;
        float beatsPerBar;
        int32_t beatUnit;
        int64_t bar;
        float barBeat;
        float speed;
        int64_t frame;
        double ppq, barStart, seconds;
        bool playing;
    };
    const Case cases[] {
        { "3/4, rolling", 90.0, 3.0f, 4, 2, 1.5f, 1.0f, 48000, 7.5, 6.0, 1.0, true },
        { "6/8: eighth-note beats", 140.0, 6.0f, 8, 3, 2.0f, 1.0f, 96000, 10.0, 9.0, 2.0, true },
        { "stopped", 120.0, 4.0f, 4, 0, 0.0f, 0.0f, 0, 0.0, 0.0, 0.0, false },
        { "rolling backwards counts as playing", 100.0, 4.0f, 2, 1, 1.0f, -1.0f, 24000, 10.0, 8.0, 0.5, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        send ([&] (LV2_Atom_Forge& f) { fullPosition (f, c.bpm, c.beatsPerBar, c.beatUnit, c.bar, c.barBeat, c.speed, c.frame); });
        const auto p = position();
        EXPECT_EQ (p.tempoBpm, c.bpm);
        EXPECT_EQ (p.timeSigNumerator, (int32_t) c.beatsPerBar);
        EXPECT_EQ (p.timeSigDenominator, c.beatUnit);
        EXPECT_DOUBLE_EQ (p.ppqPosition, c.ppq);
        EXPECT_DOUBLE_EQ (p.barStartPpq, c.barStart);
        EXPECT_DOUBLE_EQ (p.timeSeconds, c.seconds);
        EXPECT_EQ (p.playing, c.playing);
        EXPECT_FALSE (p.recording);
        EXPECT_EQ (p.smpteFrameRate, 99);
    }
}

TEST_F (Lv2TransportRecord, PartialUpdatesKeepTheRestAndNonsenseIsPassedOver)
{
    send ([&] (LV2_Atom_Forge& f) { fullPosition (f, 90.0, 3.0f, 4, 0, 0.0f, 1.0f, 0); });

    // A new tempo alone, as an integer.
    send ([&] (LV2_Atom_Forge& f) { lv2_atom_forge_key (&f, key (LV2_TIME__beatsPerMinute)); lv2_atom_forge_int (&f, 100); });
    EXPECT_EQ (position().tempoBpm, 100.0);
    EXPECT_EQ (position().timeSigNumerator, 3);

    // No beat unit of 0, no tempo of 0, no number as a string.
    send ([&] (LV2_Atom_Forge& f)
    {
        lv2_atom_forge_key (&f, key (LV2_TIME__beatUnit));
        lv2_atom_forge_int (&f, 0);
        lv2_atom_forge_key (&f, key (LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float (&f, 0.0f);
        lv2_atom_forge_key (&f, key (LV2_TIME__speed));
        lv2_atom_forge_string (&f, "0", 1);
    });
    EXPECT_EQ (position().tempoBpm, 100.0);
    EXPECT_EQ (position().timeSigDenominator, 4);
    EXPECT_TRUE (position().playing);

    // A position without a tempo keeps the last one.
    send ([&] (LV2_Atom_Forge& f) { lv2_atom_forge_key (&f, key (LV2_TIME__frame)); lv2_atom_forge_long (&f, 4800); });
    EXPECT_EQ (position().tempoBpm, 100.0);

    // Without tempo or meter from the start: 120 BPM and 4/4, as with no transport at all
    // (jalv on JACK with no timebase master sends positions like this).
    Lv2Transport fresh { ids };
    fresh.readObject (nullptr);
    send ([&] (LV2_Atom_Forge& f) { lv2_atom_forge_key (&f, key (LV2_TIME__speed)); lv2_atom_forge_float (&f, 1.0f); });
    HostPosition p;
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (buffer.data());
    fresh.readSequence (sequence);
    ASSERT_TRUE (fresh.toHostPosition (p, 48000.0));
    EXPECT_EQ (p.tempoBpm, 120.0);
    EXPECT_EQ (p.timeSigNumerator, 4);
    EXPECT_EQ (p.timeSigDenominator, 4);
}

TEST_F (Lv2TransportRecord, RunsOnBetweenPositions)
{
    // 120 BPM in 4/4 from the start: one second is two beats, three seconds a bar and a half.
    send ([&] (LV2_Atom_Forge& f) { fullPosition (f, 120.0, 4.0f, 4, 0, 0.0f, 1.0f, 0); });
    transport.advance (48000, 48000.0);
    EXPECT_DOUBLE_EQ (position().ppqPosition, 2.0);
    EXPECT_DOUBLE_EQ (position().timeSeconds, 1.0);
    transport.advance (96000, 48000.0);
    EXPECT_DOUBLE_EQ (position().ppqPosition, 6.0);
    EXPECT_DOUBLE_EQ (position().barStartPpq, 4.0);

    // Stopped: it stays.
    send ([&] (LV2_Atom_Forge& f) { lv2_atom_forge_key (&f, key (LV2_TIME__speed)); lv2_atom_forge_float (&f, 0.0f); });
    transport.advance (48000, 48000.0);
    EXPECT_DOUBLE_EQ (position().ppqPosition, 6.0);
    EXPECT_FALSE (position().playing);
}

} // namespace

namespace
{

/** Where the first echo of a click at the start stands, in seconds (-1 when none). */
double firstEchoSeconds (Lv2Instance& instance, double rate, const std::function<void (int block)>& beforeBlock)
{
    constexpr uint32_t block = 512;
    const int blocks = (int) (5.0 * rate) / (int) block;
    std::vector<float> inL (block, 0.0f), inR (block, 0.0f), outL (block), outR (block);

    for (int b = 0; b < blocks; ++b)
    {
        inL[0] = inR[0] = b == 0 ? 1.0f : 0.0f;
        beforeBlock (b);
        instance.run (inL.data(), inR.data(), outL.data(), outR.data(), block);

        // The click itself passes dry in the first block; anything loud after 50 ms is the echo.
        for (uint32_t i = 0; i < block; ++i)
        {
            const double t = (double) (b * (int) block + (int) i) / rate;
            if (t > 0.05 && std::fabs (outL[i]) > 0.02f)
                return t;
        }
    }
    return -1.0;
}

TEST (Lv2TransportRun, APositionWithoutATempoKeepsTheLastOne)
{
    Lv2World w;
    ASSERT_NE (w.plugin, nullptr);
    const double rate = 48000.0;

    struct Case
    {
        const char* what;
        double firstTempo;       // 0: the first position has none either
        double echoSeconds;      // a quarter note at the tempo in force
    };
    const Case cases[] {
        { "no tempo in any position (jalv on JACK without a timebase master): 120 BPM", 0.0, 0.5 },
        { "90 BPM, then positions without one: still 90", 90.0, 60.0 / 90.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Lv2Instance instance (w, rate);
        ASSERT_TRUE (instance.loadPreset (std::string (Lv2Contract::pluginUri) + ":preset:06-quarter-note-echo"));

        const double echo = firstEchoSeconds (instance, rate, [&] (int block)
        {
            // A position with every block, as a rolling transport gives.
            Transport t;
            t.frame = (int64_t) block * 512;
            t.withTempo = block == 0 && c.firstTempo > 0.0;
            t.beatsPerMinute = c.firstTempo;
            instance.sendTransport (t);
        });
        EXPECT_NEAR (echo, c.echoSeconds, 0.005);
    }
}

} // namespace
