// Long random renders through qDelaySyncCS and through the plain reference
// must agree bit for bit, whatever the settings, the order of the setter
// calls, the block sizes and the bypass toggling.

#include "dsp/qDelaySyncCS.h"
#include "tests/dsp/ReferenceEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

namespace
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();

    struct Randomiser
    {
        explicit Randomiser (std::uint32_t seed) : rng (seed) {}

        float uniform (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (rng); }
        bool chance (double p)             { return std::bernoulli_distribution (p) (rng); }
        int between (int lo, int hi)       { return std::uniform_int_distribution<int> (lo, hi) (rng); }

        // A control value: usually in range, sometimes on the edges the
        // engine has to survive.
        float control (double oddChance = 0.05)
        {
            if (chance (oddChance))
            {
                static const float odd[] = { 0.0f, 1.0f, -0.25f, 1.5f, 12.0f, -1e30f, kNaN, kInf, -kInf, 0.99999994f };
                return odd[between (0, 9)];
            }
            return uniform (0.0f, 1.0f);
        }

        // Switches are on only at exactly 1.0; 0.99 and NaN must count as off.
        float toggle()
        {
            static const float values[] = { 0.0f, 1.0f, 1.0f, 0.99f, 0.0f, kNaN };
            return values[between (0, 5)];
        }

        float tempo()
        {
            static const float fixed[] = { 120.0f, 60.0f, 0.0f, 133.33f, 250.0f, -10.0f, kNaN };
            return chance (0.5) ? fixed[between (0, 6)] : uniform (20.0f, 300.0f);
        }

        // Delay controls: mostly musical, sometimes a few samples (short
        // combs feed back within the same few frames), sometimes odd.
        float delay (float sampleRate)
        {
            if (chance (0.15))
                return static_cast<float> (between (0, 3)) / sampleRate;
            return control (0.1);
        }

        std::mt19937 rng;
    };

    struct Settings
    {
        float preL, preR, delL, delR, fbL, fbR, sync, bpm, dotted, triplet, pingPong;
        float onL, onR, lpL, lpR, hpL, hpR, bpL, bpR, freqL, freqR, resL, resR, panL, panR;
    };

    Settings randomSettings (Randomiser& r, float sampleRate)
    {
        Settings s;
        s.preL = r.delay (sampleRate);   s.preR = r.delay (sampleRate);
        s.delL = r.delay (sampleRate);   s.delR = r.delay (sampleRate);
        s.fbL = r.control();             s.fbR = r.control();
        s.sync = r.toggle();             s.bpm = r.tempo();
        s.dotted = r.toggle();           s.triplet = r.toggle();
        s.pingPong = r.toggle();
        s.onL = r.toggle();  s.onR = r.toggle();
        s.lpL = r.toggle();  s.lpR = r.toggle();
        s.hpL = r.toggle();  s.hpR = r.toggle();
        s.bpL = r.toggle();  s.bpR = r.toggle();
        s.freqL = r.control();  s.freqR = r.control();
        s.resL = r.control();   s.resR = r.control();
        s.panL = r.control();   s.panR = r.control();
        return s;
    }

    // The 24 setters, as one call each; applied in the processor's order or
    // shuffled.
    template <typename Engine>
    void applySetter (Engine& e, const Settings& s, int which)
    {
        switch (which)
        {
            case 0:  e.setPreDelayLeft (s.preL); break;
            case 1:  e.setPreDelayRight (s.preR); break;
            case 2:  e.setDelayLeft (s.delL); break;
            case 3:  e.setDelayRight (s.delR); break;
            case 4:  e.setFeedbackLeft (s.fbL); break;
            case 5:  e.setFeedbackRight (s.fbR); break;
            case 6:  e.setSyncAndTempo (s.sync, s.bpm); break;
            case 7:  e.setDotted (s.dotted); break;
            case 8:  e.setTriplet (s.triplet); break;
            case 9:  e.setPingPong (s.pingPong); break;
            case 10: e.setFilterOnLeft (s.onL); break;
            case 11: e.setFilterOnRight (s.onR); break;
            case 12: e.setFilterLPLeft (s.lpL); break;
            case 13: e.setFilterLPRight (s.lpR); break;
            case 14: e.setFilterHPLeft (s.hpL); break;
            case 15: e.setFilterHPRight (s.hpR); break;
            case 16: e.setFilterBPLeft (s.bpL); break;
            case 17: e.setFilterBPRight (s.bpR); break;
            case 18: e.setFilterFreqLeft (s.freqL); break;
            case 19: e.setFilterFreqRight (s.freqR); break;
            case 20: e.setFilterResLeft (s.resL); break;
            case 21: e.setFilterResRight (s.resR); break;
            case 22: e.setPanLeft (s.panL); break;
            default: e.setPanRight (s.panR); break;
        }
    }

    std::uint32_t bitsOf (float f) { std::uint32_t b; std::memcpy (&b, &f, 4); return b; }

    // Renders `totalFrames` frames of noise bursts and silence through both
    // engines in blocks of random size and compares every output sample.
    // highRates: the lines are grown for 192 kHz first, the rates are high
    // ones, and both engines are reset once along the way.
    void renderAndCompare (std::uint32_t seed, int totalFrames, bool highRates = false)
    {
        Randomiser r (seed);
        qDelaySyncCS engine;
        ReferenceEngine reference;

        static const float usualRates[] = { 44100.0f, 48000.0f, 96000.0f, 22050.0f };
        static const float highRateList[] = { 192000.0f, 176400.0f, 96000.0f, 48000.0f };
        const float* const rates = highRates ? highRateList : usualRates;
        const float rate = rates[r.between (0, 3)];
        engine.setSampleRate (rate);
        reference.setSampleRate (rate);

        if (highRates)
        {
            const int length = qDelaySyncCS::lineLengthFor (192000.0f);
            auto memory = qDelaySyncCS::makeLineMemory (length);
            engine.adoptLineMemory (memory);
            reference.growLines (length);
            EXPECT_EQ (engine.getLineLength(), length);
        }

        // The processor's first update sets every filter before any frame.
        Settings s = randomSettings (r, rate);
        for (int k = 0; k < 24; ++k) { applySetter (engine, s, k); applySetter (reference, s, k); }

        std::vector<float> block, expected;
        int done = 0;
        bool loud = true, wasReset = false;
        long nonFinite = 0;
        double energy = 0.0;

        while (done < totalFrames)
        {
            // New settings for most blocks: all of them in the processor's
            // order, or a shuffled handful (the setters read each other's
            // fields as they stand, so order matters and must match).
            if (r.chance (0.7))
            {
                s = randomSettings (r, rate);
                if (r.chance (0.8))
                {
                    for (int k = 0; k < 24; ++k) { applySetter (engine, s, k); applySetter (reference, s, k); }
                }
                else
                {
                    for (int n = r.between (1, 12); n > 0; --n)
                    {
                        const int k = r.between (0, 23);
                        applySetter (engine, s, k);
                        applySetter (reference, s, k);
                    }
                }
            }
            if (r.chance (0.08))
            {
                const bool b = r.chance (0.5);
                engine.setBypass (b);
                reference.setBypass (b);
            }
            if (r.chance (0.01))
            {
                const float newRate = rates[r.between (0, 3)];
                engine.setSampleRate (newRate);
                reference.setSampleRate (newRate);
            }
            // Once, after the rings have wrapped, so that they wrap again after it.
            if (highRates && ! wasReset && done > 900000)
            {
                engine.reset();
                reference.reset();
                wasReset = true;
            }
            if (r.chance (0.1))
                loud = ! loud;

            const int frames = std::min (totalFrames - done, r.chance (0.1) ? r.between (1, 4) : r.between (1, 700));
            block.resize (2 * static_cast<size_t> (frames));
            for (float& x : block)
                x = loud ? r.uniform (-1.0f, 1.0f) : 0.0f;
            expected = block;

            for (int i = 0; i < frames; ++i)
                reference.processFrame (expected.data() + 2 * i, 2);

            // Every entry point of the engine: frame by frame, in blocks in
            // place, and in blocks from one array per side.
            if (r.chance (0.3))
            {
                for (int i = 0; i < frames; ++i)
                    ASSERT_EQ (engine.processFrame (block.data() + 2 * i, 2), block.data() + 2 * i);
            }
            else if (r.chance (0.5))
            {
                ASSERT_EQ (engine.processFrames (block.data(), frames), block.data());
            }
            else
            {
                std::vector<float> left (static_cast<size_t> (frames)), right (left.size());
                for (size_t i = 0; i < left.size(); ++i)
                {
                    left[i] = block[2 * i];
                    right[i] = block[2 * i + 1];
                }
                ASSERT_EQ (engine.processFrames (left.data(), right.data(), block.data(), frames), block.data());
            }

            for (size_t i = 0; i < block.size(); ++i)
                ASSERT_EQ (bitsOf (block[i]), bitsOf (expected[i]))
                    << "seed " << seed << ", frame " << done + static_cast<int> (i / 2)
                    << (i % 2 == 0 ? " left: " : " right: ") << block[i] << " vs " << expected[i];

            for (float x : block)
            {
                nonFinite += std::isfinite (x) ? 0 : 1;
                energy += static_cast<double> (x) * x;
            }
            done += frames;
        }

        // Guard against a comparison that passes because nothing is heard.
        EXPECT_EQ (nonFinite, 0);
        EXPECT_GT (energy, 1.0);
    }
}

TEST (EngineEquivalence, LongRandomRendersMatchThePlainEngineBitForBit)
{
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE (seed);
        renderAndCompare (seed, 400000);
        if (HasFatalFailure())
            return;
    }
}

// Lines grown for a high rate run across their ends exactly as the plain
// engine's rings of the same length, and a reset in the middle of a render
// leaves both in the same (silent) state.
TEST (EngineEquivalence, GrownLinesAndResetsMatchThePlainEngineBitForBit)
{
    for (std::uint32_t seed = 101; seed <= 103; ++seed)
    {
        SCOPED_TRACE (seed);
        renderAndCompare (seed, 1700000, true);
        if (HasFatalFailure())
            return;
    }
}

namespace
{
    EngineControls controlsOf (const Settings& s)
    {
        EngineControls c;
        c.left = { s.preL, s.delL, s.fbL, s.onL, s.lpL, s.hpL, s.bpL, s.freqL, s.resL, s.panL };
        c.right = { s.preR, s.delR, s.fbR, s.onR, s.lpR, s.hpR, s.bpR, s.freqR, s.resR, s.panR };
        c.sync = s.sync;
        c.tempo = s.bpm;
        c.dotted = s.dotted;
        c.triplet = s.triplet;
        c.pingPong = s.pingPong;
        return c;
    }
}

TEST (EngineEquivalence, OneUpdateIsTheSettersInTheProcessorsOrder)
{
    // update() against the plain engine's 24 setters called in the update's
    // order: the switches and the tempo, then the delays (which read them),
    // then the pre-delays (the left one reads ping-pong and the left delay),
    // then the rest. Settings change often (sync, dotted, triplet, ping-pong
    // and tempo flip between updates) and the same settings are also held
    // for a few updates, in the delay times and in the samples.
    const int updateOrder[24] = { 6, 7, 8, 9, 2, 3, 0, 1, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23 };

    for (std::uint32_t seed = 1; seed <= 4; ++seed)
    {
        SCOPED_TRACE (seed);
        Randomiser r (seed);
        qDelaySyncCS engine;
        ReferenceEngine reference;
        qDelaySyncCS bySetters;     // the same order on the engine's own setters
        engine.setSampleRate (48000.0f);
        reference.setSampleRate (48000.0f);
        bySetters.setSampleRate (48000.0f);

        Settings s = randomSettings (r, 48000.0f);
        std::vector<float> a, b;
        for (int update = 0; update < 400; ++update)
        {
            if (r.chance (0.6))
                s = randomSettings (r, 48000.0f);
            engine.update (controlsOf (s));
            for (const int k : updateOrder)
            {
                applySetter (reference, s, k);
                applySetter (bySetters, s, k);
            }

            ASSERT_EQ (bitsOf (engine.getDelayTimeLeft()), bitsOf (bySetters.getDelayTimeLeft())) << update;
            ASSERT_EQ (bitsOf (engine.getDelayTimeRight()), bitsOf (bySetters.getDelayTimeRight())) << update;
            ASSERT_EQ (bitsOf (engine.getPreDelayTimeLeft()), bitsOf (bySetters.getPreDelayTimeLeft())) << update;
            ASSERT_EQ (bitsOf (engine.getPreDelayTimeRight()), bitsOf (bySetters.getPreDelayTimeRight())) << update;

            const int frames = r.between (1, 300);
            a.resize (2 * static_cast<size_t> (frames));
            for (float& x : a)
                x = r.uniform (-1.0f, 1.0f);
            b = a;
            engine.processFrames (a.data(), frames);
            for (int i = 0; i < frames; ++i)
                reference.processFrame (b.data() + 2 * i, 2);
            ASSERT_EQ (0, std::memcmp (a.data(), b.data(), a.size() * sizeof (float))) << "update " << update;
        }
    }
}

TEST (EngineEquivalence, EveryFilterCombinationOnEitherLineMatches)
{
    // All 2^8 switch patterns of chain, LP, HP, BP on both lines, one after
    // the other on the same pair of engines (so filters switched out keep
    // their history and resume), with resonance and a moving frequency.
    qDelaySyncCS engine;
    ReferenceEngine reference;
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (int pattern = 0; pattern < 256; ++pattern)
    {
        auto setAll = [pattern] (auto& e, float freq)
        {
            e.setDelayLeft (0.0013f);  e.setDelayRight (0.0021f);
            e.setFeedbackLeft (0.7f);  e.setFeedbackRight (0.4f);
            e.setFilterOnLeft ((pattern & 1) ? 1.0f : 0.0f);
            e.setFilterLPLeft ((pattern & 2) ? 1.0f : 0.0f);
            e.setFilterHPLeft ((pattern & 4) ? 1.0f : 0.0f);
            e.setFilterBPLeft ((pattern & 8) ? 1.0f : 0.0f);
            e.setFilterOnRight ((pattern & 16) ? 1.0f : 0.0f);
            e.setFilterLPRight ((pattern & 32) ? 1.0f : 0.0f);
            e.setFilterHPRight ((pattern & 64) ? 1.0f : 0.0f);
            e.setFilterBPRight ((pattern & 128) ? 1.0f : 0.0f);
            e.setFilterFreqLeft (freq);          e.setFilterFreqRight (1.0f - freq);
            e.setFilterResLeft (0.8f);           e.setFilterResRight (0.3f);
            e.setPanLeft (0.2f);                 e.setPanRight (0.7f);
        };

        for (int blockIndex = 0; blockIndex < 8; ++blockIndex)
        {
            const float freq = 0.3f + 0.05f * static_cast<float> (blockIndex);
            setAll (engine, freq);
            setAll (reference, freq);

            float a[2 * 128], b[2 * 128];
            for (float& x : a) x = noise (rng);
            std::memcpy (b, a, sizeof a);
            engine.processFrames (a, 128);
            for (int i = 0; i < 128; ++i)
                reference.processFrame (b + 2 * i, 2);
            ASSERT_EQ (0, std::memcmp (a, b, sizeof a)) << "pattern " << pattern << ", block " << blockIndex;
        }
    }
}

namespace
{
    // A fixed render whose samples are summarised in one number; the number
    // is the same for Debug and Release builds and for the portable lane
    // code, so a build that rounds differently anywhere shows up here.
    template <typename Engine>
    std::uint64_t fixedRenderFingerprint()
    {
        Engine e;
        e.setSampleRate (44100.0f);
        std::uint32_t noise = 12345u;
        auto next = [&noise] { noise = noise * 1664525u + 1013904223u; return static_cast<float> (noise >> 8) / 8388608.0f - 1.0f; };

        std::uint64_t hash = 1469598103934665603ull;
        std::vector<float> block (2 * 2048);

        for (int b = 0; b < 24; ++b)
        {
            const float f = static_cast<float> (b) / 23.0f;
            const float on = (b % 3 != 0) ? 1.0f : 0.0f;
            e.setPreDelayLeft (0.01f * f);
            e.setPreDelayRight (0.02f);
            e.setDelayLeft (0.03f + 0.1f * f);
            e.setDelayRight (0.7f * f);
            e.setFeedbackLeft (0.6f);
            e.setFeedbackRight (0.9f - 0.5f * f);
            e.setSyncAndTempo ((b / 4) % 2 == 1 ? 1.0f : 0.0f, 97.5f + static_cast<float> (b));
            e.setDotted (b % 5 == 2 ? 1.0f : 0.0f);
            e.setTriplet (b % 7 == 3 ? 1.0f : 0.0f);
            e.setPingPong (b >= 12 ? 1.0f : 0.0f);
            e.setFilterOnLeft (on);
            e.setFilterOnRight (b % 2 == 0 ? 1.0f : 0.0f);
            e.setFilterLPLeft (1.0f);
            e.setFilterLPRight (b % 4 < 2 ? 1.0f : 0.0f);
            e.setFilterHPLeft (b % 3 == 1 ? 1.0f : 0.0f);
            e.setFilterHPRight (1.0f);
            e.setFilterBPLeft (b % 2 == 1 ? 1.0f : 0.0f);
            e.setFilterBPRight (b % 5 < 3 ? 1.0f : 0.0f);
            e.setFilterFreqLeft (0.2f + 0.6f * f);
            e.setFilterFreqRight (0.9f - 0.7f * f);
            e.setFilterResLeft (f);
            e.setFilterResRight (0.5f);
            e.setPanLeft (0.3f * f);
            e.setPanRight (0.1f);
            e.setBypass (b == 9 || b == 17);

            for (size_t i = 0; i < block.size(); ++i)
                block[i] = (b % 6 == 5) ? 0.0f : next();
            bool inOneRun = false;
            if constexpr (std::is_same_v<Engine, qDelaySyncCS>)
            {
                inOneRun = b % 2 == 0;
                if (inOneRun)
                    e.processFrames (block.data(), 2048);
            }
            if (! inOneRun)
                for (int i = 0; i < 2048; ++i)
                    e.processFrame (block.data() + 2 * i, 2);

            for (float x : block)
            {
                hash ^= bitsOf (x);
                hash *= 1099511628211ull;
            }
        }
        return hash;
    }

    constexpr std::uint64_t kFixedRenderFingerprint = 0x3436cd8b900ca65full;
}

TEST (EngineEquivalence, FixedRenderIsTheSameInEveryBuild)
{
    const std::uint64_t engine = fixedRenderFingerprint<qDelaySyncCS>();
    EXPECT_EQ (engine, fixedRenderFingerprint<ReferenceEngine>());
    EXPECT_EQ (engine, kFixedRenderFingerprint) << std::hex << "0x" << engine;
}

TEST (EngineEquivalence, SameControlsAfterASampleRateChangeFormTheFiltersForTheNewRate)
{
    // A host keeps sending the same controls while the sample rate changes
    // between blocks. Coefficients the engine formed for the old rate must
    // not survive the change, whichever filter setters follow it: all of
    // them, only the frequencies, only the resonances, or none (then the
    // filters keep their old coefficients, as in the plain engine).
    enum Follow { All, FrequencyOnly, ResonanceOnly, Nothing };
    for (const Follow follow : { All, FrequencyOnly, ResonanceOnly, Nothing })
    {
        SCOPED_TRACE (static_cast<int> (follow));
        qDelaySyncCS engine;
        ReferenceEngine reference;
        std::mt19937 rng (11);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

        Settings s {};
        s.delL = 0.002f;  s.delR = 0.003f;  s.fbL = 0.6f;  s.fbR = 0.5f;  s.bpm = 120.0f;
        s.onL = s.onR = s.lpL = s.lpR = s.hpL = s.hpR = s.bpL = s.bpR = 1.0f;
        s.freqL = 0.55f;  s.freqR = 0.4f;  s.resL = 0.7f;  s.resR = 0.2f;  s.panL = 0.1f;

        engine.setSampleRate (44100.0f);
        reference.setSampleRate (44100.0f);
        for (int k = 0; k < 24; ++k) { applySetter (engine, s, k); applySetter (reference, s, k); }

        for (const float rate : { 96000.0f, 96000.0f, 22050.0f, 48000.0f, 44100.0f })
        {
            engine.setSampleRate (rate);
            reference.setSampleRate (rate);
            for (int k = 0; k < 24; ++k)
            {
                const bool frequency = k == 18 || k == 19, resonance = k == 20 || k == 21;
                if (follow == All || (follow == FrequencyOnly && frequency) || (follow == ResonanceOnly && resonance)
                    || (! frequency && ! resonance))
                {
                    applySetter (engine, s, k);
                    applySetter (reference, s, k);
                }
            }

            float a[2 * 300], b[2 * 300];
            for (float& x : a) x = noise (rng);
            std::memcpy (b, a, sizeof a);
            engine.processFrames (a, 300);
            for (int i = 0; i < 300; ++i)
                reference.processFrame (b + 2 * i, 2);
            ASSERT_EQ (0, std::memcmp (a, b, sizeof a)) << "rate " << rate;
        }
    }
}

// In fade and glide a run of frames carries the readers and the followed
// gains through the run; it must give the samples of the same frames run one
// by one (where each frame reads and steps them on its own). Short and zero
// distances (a read of the sample just written), times changed while a fade
// is under way, feedback and pan moving with them, every filter set-up.
TEST (EngineEquivalence, FadeAndGlideRunsMatchTheFramesOneByOne)
{
    for (TimeMode mode : { TimeMode::fade, TimeMode::glide })
    {
        for (std::uint32_t seed = 1; seed <= 12; ++seed)
        {
            SCOPED_TRACE (::testing::Message() << (mode == TimeMode::fade ? "fade" : "glide") << " seed " << seed);
            Randomiser r (seed);
            const float rate = seed % 3 == 0 ? 96000.0f : 44100.0f;
            qDelaySyncCS byRun, byFrame;
            for (qDelaySyncCS* e : { &byRun, &byFrame })
            {
                e->setSampleRate (rate);
                e->setTimeMode (mode);
            }

            std::vector<float> input, viaRun, viaFrames;
            for (int b = 0; b < 40; ++b)
            {
                EngineControls c;
                const auto time = [&] { return r.chance (0.25) ? static_cast<float> (r.between (0, 2)) / rate : r.uniform (0.0f, 0.04f); };
                c.left.delay = time();
                c.right.delay = time();
                c.left.preDelay = time();
                c.right.preDelay = time();
                c.left.feedback = r.uniform (-0.9f, 0.9f);
                c.right.feedback = r.uniform (-0.9f, 0.9f);
                c.left.pan = r.uniform (0.0f, 1.0f);
                c.right.pan = r.chance (0.5) ? 0.0f : r.uniform (0.0f, 1.0f);
                for (LineControls* line : { &c.left, &c.right })
                {
                    line->filterOn = r.chance (0.7) ? 1.0f : 0.0f;
                    line->lowPass = r.chance (0.5) ? 1.0f : 0.0f;
                    line->highPass = r.chance (0.5) ? 1.0f : 0.0f;
                    line->bandPass = r.chance (0.5) ? 1.0f : 0.0f;
                    line->frequency = r.uniform (0.2f, 0.8f);
                    line->resonance = r.uniform (0.0f, 0.8f);
                }
                byRun.update (c);
                byFrame.update (c);

                const int frames = r.chance (0.3) ? r.between (2, 8) : r.between (9, 1500);
                input.resize (2 * static_cast<size_t> (frames));
                for (float& x : input)
                    x = r.uniform (-1.0f, 1.0f);
                viaRun = viaFrames = input;
                byRun.processFrames (viaRun.data(), frames);
                for (int i = 0; i < frames; ++i)
                    byFrame.processFrame (viaFrames.data() + 2 * i, 2);
                ASSERT_EQ (0, std::memcmp (viaRun.data(), viaFrames.data(), viaRun.size() * sizeof (float))) << "block " << b;
            }
        }
    }
}
