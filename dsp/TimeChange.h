#pragma once

// How a delay line's read position reaches a new delay time, and how the
// engine's gains reach new values.
//
//   jump   the read position moves at the next sample (the engine's own
//          whole-sample read); gains change at the block.
//   fade   the line is read at the old and the new distance together, and
//          the output crossfades from one to the other over kFadeSeconds.
//          The weights sum to 1 at every sample (an equal-gain fade): the
//          two reads come from one line, and for the small changes of a knob
//          drag or a tempo nudge they are nearly the same signal, which an
//          equal-power fade would lift by up to 3 dB halfway. Between two
//          unrelated reads the equal-gain fade dips by at most 3 dB for a few
//          tens of milliseconds, which is far less audible than a swell on
//          every knob step. The weight follows 6t^5 - 15t^4 + 10t^3: flat at
//          both ends up to the second derivative, so the crossfade adds no
//          corner of its own to the spectrum. A change that arrives during a
//          fade waits for it to finish and then fades on from where it ended:
//          every fade is whole, so nothing ever cuts one short.
//   glide  the read position travels to the new distance like a tape head:
//          it follows the target through two one-pole stages
//          (kGlideSeconds each, so the speed starts and ends at 0 without a
//          corner) and never faster than kGlideMaxSpeed samples of distance
//          per sample, so echoes bend in pitch by at most +-kGlideMaxSpeed
//          (up by a factor 1.25, down by 0.75) while it moves. Between
//          samples the line is read with a 4-point cubic Hermite
//          (Catmull-Rom) interpolation: unlike a linear read it keeps the
//          slope continuous across sample intervals and barely lowers the
//          top of the band at half-sample positions, so a moving fraction
//          neither rings with zipper noise nor dulls the echoes, and it costs
//          only four reads and a few multiplications.
//
// In fade and glide the engine's gains (feedback and pan shares) follow new
// values through a one-pole stage of kGainSeconds.
//
// Nothing here allocates; the engine holds one RingReader per ring.

#include <cmath>
#include <cstdint>

enum class TimeMode : int
{
    jump = 0,
    fade = 1,
    glide = 2
};

namespace timechange
{
    constexpr double kFadeSeconds = 0.03;
    constexpr double kGlideSeconds = 0.03;
    constexpr double kGlideMaxSpeed = 0.25;
    constexpr double kGainSeconds = 0.005;

    // Number of modes, and the mode a stored number stands for (anything
    // unknown is jump).
    constexpr int kModeCount = 3;
    TimeMode modeFromIndex (int index) noexcept;

    // The per-sample figures of the constants above at one sample rate.
    struct Rates
    {
        int fadeLength = 1;              // samples, at least 1
        float fadeStep = 1.0f;           // 1 / fadeLength
        double glideCoefficient = 1.0;   // of each one-pole stage
        double glideMaxSpeed = kGlideMaxSpeed;
        float gainCoefficient = 1.0f;

        static Rates forSampleRate (float sampleRate) noexcept;
    };

    // The sample `distance` samples behind the write position w.
    inline float sampleAt (const float* ring, int w, int distance, int length) noexcept
    {
        const int r = w - distance;
        return ring[r < 0 ? r + length : r];
    }

    // The line between whole samples: position p >= 0 samples behind w, by
    // cubic Hermite interpolation of the four samples around it.
    float interpolatedAt (const float* ring, int w, double position, int length) noexcept;

    // The fade's weight of the new read after `done` of `length` samples.
    float fadeWeight (int done, const Rates& r) noexcept;
}

// One ring's read position in fade and glide. Settled, it reads the whole
// distance it is at, as the jump read does.
class RingReader
{
public:
    // Settled at `distance`, forgetting any move.
    void settle (int distance) noexcept;

    bool isSettledAt (int distance) const noexcept   { return ! moving && at == distance; }

    // The line's output for the frame whose write position is w, with
    // `target` as the distance wanted; advances the move by one sample.
    float readFade (const float* ring, int w, int length, int target, const timechange::Rates& r) noexcept;
    float readGlide (const float* ring, int w, int length, int target, const timechange::Rates& r) noexcept;

    // Where the read stands, for code that carries it through many frames
    // at once (the engine's runs) and hands it back: after n frames it must
    // stand where n calls of readFade or readGlide leave it.
    struct Head
    {
        int at, from, fadeDone;
        bool moving;
        double position, approach;
    };

    Head head() const noexcept   { return { at, from, fadeDone, moving, position, approach }; }

    void setHead (const Head& h) noexcept
    {
        at = h.at;
        from = h.from;
        fadeDone = h.fadeDone;
        moving = h.moving;
        position = h.position;
        approach = h.approach;
    }

private:
    int at = 0;                 // settled: the distance; fading: the one faded to
    int from = 0;               // fading: the one faded from
    int fadeDone = 0;
    bool moving = false;
    double position = 0.0;      // gliding: where the head is, and the first stage
    double approach = 0.0;
};

// A set of gains following their targets in fade and glide.
template <int N>
struct GainFollower
{
    float value[N] = {};

    void settle (const float* target) noexcept
    {
        for (int i = 0; i < N; ++i)
            value[i] = target[i];
    }

    bool isSettledAt (const float* target) const noexcept
    {
        for (int i = 0; i < N; ++i)
            if (! (value[i] == target[i]))
                return false;
        return true;
    }

    // One sample of the one-pole stage; within 1e-6 of the target it lands.
    void step (const float* target, float coefficient) noexcept
    {
        for (int i = 0; i < N; ++i)
        {
            const float d = target[i] - value[i];
            value[i] = (d <= 1.0e-6f && d >= -1.0e-6f) ? target[i] : value[i] + coefficient * d;
        }
    }
};

// Inline: the engine calls these for every frame of a change.
namespace timechange
{
inline float interpolatedAt (const float* ring, int w, double position, int length) noexcept
    {
        const int d = static_cast<int> (position);
        const float f = static_cast<float> (position - d);
        const float x0 = sampleAt (ring, w, d, length);
        if (f == 0.0f)
            return x0;

        // Newer (xm1) to older (x2); at distance 0 nothing newer is written yet,
        // and at the end of the ring nothing older is kept.
        const int last = length - 1;
        const float xm1 = d > 0 ? sampleAt (ring, w, d - 1, length) : x0;
        const float x1 = sampleAt (ring, w, d + 1 < last ? d + 1 : last, length);
        const float x2 = sampleAt (ring, w, d + 2 < last ? d + 2 : last, length);

        const float c1 = 0.5f * (x1 - xm1);
        const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
        const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
        return ((c3 * f + c2) * f + c1) * f + x0;
    }

    inline float fadeWeight (int done, const Rates& r) noexcept
    {
        if (done >= r.fadeLength)
            return 1.0f;

        const float t = static_cast<float> (done) * r.fadeStep;
        return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
    }
}

inline void RingReader::settle (int distance) noexcept
{
    at = from = distance;
    fadeDone = 0;
    moving = false;
    position = approach = static_cast<double> (distance);
}

inline float RingReader::readFade (const float* ring, int w, int length, int target, const timechange::Rates& r) noexcept
{
    using namespace timechange;

    if (! moving)
    {
        if (target == at)
            return sampleAt (ring, w, at, length);

        from = at;
        at = target;
        fadeDone = 0;
        moving = true;
    }

    ++fadeDone;
    const float g = fadeWeight (fadeDone, r);
    const float older = sampleAt (ring, w, from, length);
    const float newer = sampleAt (ring, w, at, length);
    if (fadeDone >= r.fadeLength)
        moving = false;

    return (1.0f - g) * older + g * newer;
}

inline float RingReader::readGlide (const float* ring, int w, int length, int target, const timechange::Rates& r) noexcept
{
    using namespace timechange;

    if (! moving)
    {
        if (target == at)
            return sampleAt (ring, w, at, length);

        position = approach = static_cast<double> (at);
        moving = true;
    }

    const double goal = static_cast<double> (target);
    approach += r.glideCoefficient * (goal - approach);

    double speed = r.glideCoefficient * (approach - position);
    if (speed > r.glideMaxSpeed)
        speed = r.glideMaxSpeed;
    else if (speed < -r.glideMaxSpeed)
        speed = -r.glideMaxSpeed;
    position += speed;

    // A thousandth of a sample from the goal, with the first stage there
    // too, the head lands on it.
    if (std::fabs (goal - position) < 1.0e-3 && std::fabs (goal - approach) < 1.0e-3)
    {
        at = target;
        moving = false;
        position = approach = goal;
        return sampleAt (ring, w, at, length);
    }

    if (position < 0.0)
        position = 0.0;
    return interpolatedAt (ring, w, position, length);
}
