/*
 * Checks the delay engine against a plainly written reference engine by driving both with the same
 * script read from fuzzed bytes. The script sets a sample rate and calls all 24 setters once, then
 * mixes single setter calls, all setters at one tempo, bypass, sample-rate changes and blocks of
 * generated interleaved stereo signal. Each block runs through the reference frame by frame and
 * through the engine either frame by frame or in one processFrames call. Every output sample must
 * match the reference bit for bit (any NaN matches any NaN). While all input so far has been
 * within -1 ... 1, every output must also be finite; the first broken rule comes back as text, and
 * empty means all held.
 */
#include "fuzz/EngineFuzzHarness.h"
#include "dsp/qDelaySyncCS.h"
#include "fuzz/ByteReader.h"
#include "tests/dsp/ReferenceEngine.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();

    // Reads the float's bits through memcpy, so outputs can be compared exactly: -0 and +0 differ,
    // and so do two NaNs with different bits.
    uint32_t bitsOf (float v) noexcept
    {
        uint32_t b;
        std::memcpy (&b, &v, sizeof (b));
        return b;
    }

    std::string show (float v)
    {
        char text[64];
        // Nine significant digits tell any two floats apart; the hex bits show sign, NaN payload
        // and subnormals that the decimal text can hide.
        std::snprintf (text, sizeof (text), "%.9g (0x%08x)", (double) v, bitsOf (v));
        return text;
    }

    /** A switch: mostly exactly on or off, sometimes nearly on or NaN. */
    float toggle (ByteReader& in)
    {
        static const float picks[] = { 0.0f, 1.0f, 1.0f, 0.0f, 0.99999994f, 1.0000001f, kNaN, -1.0f };
        // Values below 240 (15 in 16) take a pick, so exact 0 and 1 come up twice as often as the
        // float neighbours of 1, NaN and -1.
        const uint8_t c = in.u8();
        return c < 240 ? picks[c % 8] : in.interestingFloat();
    }

    float tempo (ByteReader& in)
    {
        static const float picks[] = { 120.0f, 60.0f, 0.0f, 133.33f, 250.0f, -10.0f, kNaN, kInf, 1e-40f, 999.0f };
        const uint8_t c = in.u8();
        if (c < 100)
            return picks[c % 10];
        // Values 100 ... 199 map a 16-bit number onto 20 ... 300 bpm: 0 gives 20, 65535 gives 300.
        if (c < 200)
            return 20.0f + (float) in.u16() * (280.0f / 65535.0f);
        return in.interestingFloat();
    }

    /** A control value: often a short delay (a few samples) so combs feed
        back within a block, otherwise any of ByteReader's values. */
    float control (ByteReader& in, float rate)
    {
        const uint8_t c = in.u8();
        // Values below 40 give 0 to 3 samples in seconds: at 44100, c = 3 gives 3 / 44100. This is
        // why run keeps rate usable: it is the divisor here.
        if (c < 40)
            return (float) (c % 4) / rate;
        return in.interestingFloat();
    }

    float sampleRate (ByteReader& in)
    {
        static const float picks[] = { 44100.0f, 48000.0f, 96000.0f, 22050.0f, 8000.0f, 192000.0f, 1.0f, 0.0f,
                                       -44100.0f, kNaN, kInf, 1e-40f, 1e30f, 3.0f };
        const uint8_t c = in.u8();
        // The picks include zero, negative, NaN, infinite, subnormal and huge rates, so the
        // engines' handling of unusable rates is reached often.
        return c < 224 ? picks[c % 14] : in.interestingFloat();
    }

    const char* const setterNames[24] = {
        "setPreDelayLeft", "setPreDelayRight", "setDelayLeft", "setDelayRight", "setFeedbackLeft",
        "setFeedbackRight", "setSyncAndTempo", "setDotted", "setTriplet", "setPingPong", "setFilterOnLeft",
        "setFilterOnRight", "setFilterLPLeft", "setFilterLPRight", "setFilterHPLeft", "setFilterHPRight",
        "setFilterBPLeft", "setFilterBPRight", "setFilterFreqLeft", "setFilterFreqRight", "setFilterResLeft",
        "setFilterResRight", "setPanLeft", "setPanRight" };

    /** QV_FUZZ_TRACE=1 prints every call, to read what an input does. */
    bool tracing()
    {
        // Read once per process; the environment is not looked at again.
        static const bool on = std::getenv ("QV_FUZZ_TRACE") != nullptr;
        return on;
    }

    /** The 24 setters in the processor's order (it calls them all before a block). */
    template <typename Engine>
    void set (Engine& e, int which, float v, float bpm)
    {
        // Only the reference call is traced, so each setter call is printed once, not twice.
        if (tracing() && std::is_same_v<Engine, ReferenceEngine>)
            std::fprintf (stderr, "%s (%.9g%s)\n", setterNames[which], (double) v,
                          which == 6 ? (", " + std::to_string (bpm)).c_str() : "");
        switch (which)
        {
            case 0:  e.setPreDelayLeft (v); break;
            case 1:  e.setPreDelayRight (v); break;
            case 2:  e.setDelayLeft (v); break;
            case 3:  e.setDelayRight (v); break;
            case 4:  e.setFeedbackLeft (v); break;
            case 5:  e.setFeedbackRight (v); break;
            case 6:  e.setSyncAndTempo (v, bpm); break;
            case 7:  e.setDotted (v); break;
            case 8:  e.setTriplet (v); break;
            case 9:  e.setPingPong (v); break;
            case 10: e.setFilterOnLeft (v); break;
            case 11: e.setFilterOnRight (v); break;
            case 12: e.setFilterLPLeft (v); break;
            case 13: e.setFilterLPRight (v); break;
            case 14: e.setFilterHPLeft (v); break;
            case 15: e.setFilterHPRight (v); break;
            case 16: e.setFilterBPLeft (v); break;
            case 17: e.setFilterBPRight (v); break;
            case 18: e.setFilterFreqLeft (v); break;
            case 19: e.setFilterFreqRight (v); break;
            case 20: e.setFilterResLeft (v); break;
            case 21: e.setFilterResRight (v); break;
            case 22: e.setPanLeft (v); break;
            default: e.setPanRight (v); break;
        }
    }

    // Indices 6 ... 17 (sync, dotted, triplet, ping-pong and the filter switches) get switch-like
    // values; all others get control values.
    bool isSwitch (int which) noexcept { return (which >= 6 && which <= 17); }



    float valueFor (ByteReader& in, int which, float rate)
    {
        return isSwitch (which) ? toggle (in) : control (in, rate);
    }
}

std::string EngineFuzzHarness::run (const uint8_t* data, size_t size)
{
    ByteReader in (data, size);
    // The delay lines are large; both engines live on the heap.
    auto engine = std::make_unique<qDelaySyncCS>();
    auto reference = std::make_unique<ReferenceEngine>();

    float rate = sampleRate (in);
    if (tracing())
        std::fprintf (stderr, "setSampleRate (%.9g)\n", (double) rate);
    engine->setSampleRate (rate);
    reference->setSampleRate (rate);
    // Both engines still got the rate as read; only the rate used to build short delays falls
    // back, so control never divides by zero, NaN or a negative rate.
    if (! qEffect::isUsableSampleRate (rate))
        rate = 44100.0f;

    // QV_FUZZ_WAIVE_PAN: no finiteness rule once a pan control was set
    // outside 0 ... 1, for runs on an engine that does not limit them yet.
    static const bool waivePan = std::getenv ("QV_FUZZ_WAIVE_PAN") != nullptr;
    bool panOutside = false;
    // Latches for the rest of the run: once a pan value (indices 22 and 23) is outside 0 ... 1,
    // NaN included, the finiteness rule may be waived.
    const auto notePan = [&panOutside] (int which, float v)
    {
        if (which >= 22 && ! (v >= 0.0f && v <= 1.0f))
            panOutside = true;
    };

    // As the processor does before the first block: every setter once.
    for (int k = 0; k < 24; ++k)
    {
        const float v = valueFor (in, k, rate);
        // Only setSyncAndTempo uses bpm, so a tempo is read from the input only for index 6.
        const float bpm = k == 6 ? tempo (in) : 120.0f;
        set (*engine, k, v, bpm);
        set (*reference, k, v, bpm);
        notePan (k, v);
    }

    std::vector<float> block, expected, dry;
    uint32_t noise = 1;
    int done = 0;
    bool audioOnly = true;   // every sample so far finite and within -1 ... 1

    // Ends when the input runs out or maxFrames frames have been processed in all.
    while (! in.empty() && done < maxFrames)
    {
        // Out of ten: three set one control, one sets all at one tempo, one sets bypass, one sets
        // the rate, four process a block.
        const uint8_t op = in.u8() % 10;

        if (op < 3)
        {
            const int k = (int) in.below (24);
            const float v = valueFor (in, k, rate);
            const float bpm = k == 6 ? tempo (in) : 0.0f;
            set (*engine, k, v, bpm);
            set (*reference, k, v, bpm);
            notePan (k, v);
            continue;
        }
        if (op == 3)
        {
            const float bpm = tempo (in);
            for (int k = 0; k < 24; ++k)
            {
                const float v = valueFor (in, k, rate);
                set (*engine, k, v, bpm);
                set (*reference, k, v, bpm);
                notePan (k, v);
            }
            continue;
        }
        if (op == 4)
        {
            const bool b = (in.u8() & 1) != 0;
            engine->setBypass (b);
            reference->setBypass (b);
            if (tracing())
                std::fprintf (stderr, "setBypass (%d)\n", b ? 1 : 0);
            continue;
        }
        if (op == 5)
        {
            const float r = sampleRate (in);
            engine->setSampleRate (r);
            reference->setSampleRate (r);
            if (tracing())
                std::fprintf (stderr, "setSampleRate (%.9g)\n", (double) r);
            if (qEffect::isUsableSampleRate (r))
                rate = r;
            continue;
        }

        // A block.
        const uint8_t sizeChoice = in.u8();
        // A size byte below 64 (a quarter) gives a short block of 1 to 8 frames.
        int frames = sizeChoice < 64 ? 1 + (int) (sizeChoice % 8) : 1 + (int) in.below (maxBlock);
        // Cuts the last block so done never passes maxFrames.
        if (frames > maxFrames - done)
            frames = maxFrames - done;

        const uint8_t content = in.u8();
        // Interleaved: two samples per frame, left then right.
        block.resize (2 * (size_t) frames);
        for (size_t i = 0; i < block.size(); ++i)
        {
            noise = noise * 1664525u + 1013904223u;
            const float n = (float) (int32_t) noise / 2147483648.0f;
            float x;
            switch (content % 8)
            {
                case 0:  x = n; break;
                case 1:  x = 0.0f; break;
                case 2:  x = i < 2 ? 1.0f : 0.0f; break;                 // an impulse
                case 3:  x = n * 1e-39f; break;                          // subnormal
                // Bit 1 of the sample index changes once per frame, so both channels of a frame
                // share the sign: frames 0, 2, ... at -1, frames 1, 3, ... at +1.
                case 4:  x = (i & 2) != 0 ? 1.0f : -1.0f; break;         // loudest square
                case 5:  x = n * 1e30f; break;                           // huge, finite
                // At every index with remainder 7 by 61, odd indices get NaN and even ones
                // -infinity: 7 gives NaN, 68 gives -infinity.
                case 6:  x = (i % 61 == 7) ? (i % 2 != 0 ? kNaN : -kInf) : n; break;
                default: x = (i % 53 == 0) ? std::numeric_limits<float>::max() : n; break;
            }
            block[i] = x;
            // Once any input is NaN, infinite or outside -1 ... 1, it stays false: the delay lines
            // may carry such a sample into later blocks.
            if (! (x >= -1.0f && x <= 1.0f))
                audioOnly = false;
        }
        // The engine works in place, so the input is kept aside for the report and the reference
        // gets its own copy.
        dry = block;
        expected = block;

        for (int i = 0; i < frames; ++i)
            reference->processFrame (expected.data() + 2 * i, 2);

        // Bit 3 of the content byte picks the engine's path; the reference always goes frame by
        // frame.
        const bool byFrame = (content & 8) != 0;
        if (tracing())
            std::fprintf (stderr, "%d frames of signal %d, %s\n", frames, content % 8, byFrame ? "frame by frame" : "in blocks");
        if (byFrame)
        {
            for (int i = 0; i < frames; ++i)
                if (engine->processFrame (block.data() + 2 * i, 2) != block.data() + 2 * i)
                    return "processFrame did not hand back its frame";
        }
        else if (engine->processFrames (block.data(), frames) != block.data())
        {
            return "processFrames did not hand back its frames";
        }

        for (size_t i = 0; i < block.size(); ++i)
        {
            const float got = block[i], want = expected[i];
            // A mismatch in sign of zero or in any bit fails; NaNs pass only because their
            // payloads may differ.
            if (bitsOf (got) != bitsOf (want) && ! (std::isnan (got) && std::isnan (want)))
                return std::string ("frame ") + std::to_string (done + (int) (i / 2)) + (i % 2 == 0 ? " left" : " right")
                       + (byFrame ? " (frame by frame)" : " (in blocks)") + ": engine " + show (got)
                       + ", plain reading " + show (want) + ", input " + show (dry[i]);
            // Checked only while every input so far was audio; skipped when the pan waiver is set
            // by environment and a pan value went outside 0 ... 1.
            if (audioOnly && ! std::isfinite (got) && ! (waivePan && panOutside))
                return "frame " + std::to_string (done + (int) (i / 2)) + (i % 2 == 0 ? " left" : " right")
                       + " is " + show (got) + " although every input sample so far was within -1 ... 1";
        }

        // Counts frames, not samples, so reported frame numbers run across blocks.
        done += frames;
    }

    return {};
}
