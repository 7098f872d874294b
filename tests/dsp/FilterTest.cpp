// Two-pole filters and their numeric helpers: note-to-frequency, the usable
// band, the cosine approximation, and measured gains at DC, Nyquist and the
// centre frequency of rendered tones.

#include "dsp/EngineMath.h"
#include "tests/dsp/ScalarParts.h"
#include "tests/dsp/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

TEST (EngineMath, NoteToFrequency)
{
    // The tolerances pin the curve at the bottom, the middle, note 69 and the top of the 0 to 127
    // range, and they allow note 69 to fall just short of 440 Hz.
    EXPECT_NEAR (noteToFrequency (0.0f), 8.1774f, 1e-4f);
    EXPECT_NEAR (noteToFrequency (63.5f), 320.25f, 0.01f);
    EXPECT_NEAR (noteToFrequency (69.0f), 439.9998f, 1e-3f);
    EXPECT_NEAR (noteToFrequency (127.0f), 12541.75f, 0.01f);
    // Twelve notes up is very nearly, but not exactly, an octave.
    EXPECT_NEAR (noteToFrequency (81.0f) / noteToFrequency (69.0f), 2.0f, 1e-4f);
}

TEST (EngineMath, LimitFrequencyKeepsTheUsableBand)
{
    // Each case gives the rate, the requested frequency, the expected result and how far the
    // result may stray from it.
    struct Case { float rate, in, out, tolerance; };
    // In-band values come back exactly (tolerance 0), while zero or negative values rise to the
    // lower bound; both bounds scale with the rate, since going from 48 kHz to 96 kHz doubles
    // 22588.24 and 1.9531.
    const Case cases[] = {
        { 44100.0f, 30000.0f, 20752.94f, 0.01f },
        { 44100.0f, 1.0f, 1.7944f, 1e-4f },
        { 44100.0f, 1000.0f, 1000.0f, 0.0f },
        { 44100.0f, -5.0f, 1.7944f, 1e-4f },
        { 48000.0f, 1e9f, 22588.24f, 0.01f },
        { 48000.0f, 0.0f, 1.9531f, 1e-4f },
        { 96000.0f, 50000.0f, 45176.47f, 0.01f },
        { 96000.0f, 3.0f, 3.9063f, 1e-4f },
    };
    for (const Case& c : cases)
        EXPECT_NEAR (limitFrequency (c.in, c.rate), c.out, c.tolerance) << c.rate << " Hz, " << c.in;
}

TEST (EngineMath, FastCosIsCloseToTheCosineOverTheFilterAngles)
{
    double worst = 0.0;
    // The sweep takes steps of 0.0005 rad and records the worst absolute error against the
    // double-precision cosine.
    for (double w = 0.0; w <= 2.957; w += 0.0005)
        worst = std::max (worst, std::abs (fastCos (static_cast<float> (w)) - std::cos (w)));
    EXPECT_LT (worst, 5e-4);
    EXPECT_GT (worst, 1e-6);      // an approximation, not the library cosine
}

namespace
{
    enum class Type { lowPass, highPass, bandPass };

    // The sample rate is set before the frequency because a new rate only counts from the next
    // coefficient update, so this order forms the coefficients for this rate.
    std::unique_ptr<ScalarFilter> makeFilter (Type type, float rate, float hz, float resonance)
    {
        std::unique_ptr<ScalarFilter> f;
        switch (type)
        {
            case Type::lowPass:  f = std::make_unique<ScalarFilter> (ScalarFilter::make<qLP2p>()); break;
            case Type::highPass: f = std::make_unique<ScalarFilter> (ScalarFilter::make<qHP2p>()); break;
            case Type::bandPass: f = std::make_unique<ScalarFilter> (ScalarFilter::make<qBP2p>()); break;
        }
        f->setSampleRate (rate);
        f->setFrequency (hz);
        f->setResonance (resonance);
        return f;
    }

    struct GainCase
    {
        const char* name;
        Type type;
        float resonance;
        double probeHz;      // -1: the filter's own frequency
        // This is a linear amplitude ratio, not decibels.
        double expected;
        double tolerance;
    };

    class FilterGain : public ::testing::TestWithParam<GainCase> {};

    constexpr float kRate = 44100.0f;
    constexpr float kCentre = 1000.0f;
}

TEST_P (FilterGain, MeasuredOnARenderedTone)
{
    const GainCase c = GetParam();
    auto filter = makeFilter (c.type, kRate, kCentre, c.resonance);
    // A probe of -1 stands for the centre frequency, so the same case table can test both the
    // centre and fixed probes.
    const double hz = c.probeHz < 0.0 ? kCentre : c.probeHz;
    // The filter is fed one sample per call and keeps its state between calls, so the measured
    // gain is that of a running filter.
    const double gain = signals::measuredGain ([&] (float x) { return filter->processSample (x); }, hz, kRate);
    EXPECT_NEAR (gain, c.expected, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P (Responses, FilterGain, ::testing::Values (
    GainCase { "LowPassDC", Type::lowPass, 0.0f, 0.0, 1.0, 1e-5 },
    GainCase { "LowPassNyquist", Type::lowPass, 0.0f, kRate / 2, 0.0, 1e-5 },
    GainCase { "LowPassDCResonant", Type::lowPass, 0.95f, 0.0, 1.0, 1e-4 },
    GainCase { "LowPassCentre", Type::lowPass, 0.0f, -1.0, 0.5, 2e-3 },          // Q = 0.5
    GainCase { "LowPassCentreResonant", Type::lowPass, 0.95f, -1.0, 10.0, 0.1 },  // Q = 10
    GainCase { "HighPassDC", Type::highPass, 0.0f, 0.0, 0.0, 1e-5 },
    GainCase { "HighPassNyquist", Type::highPass, 0.0f, kRate / 2, 1.0, 1e-5 },
    GainCase { "HighPassNyquistResonant", Type::highPass, 0.5f, kRate / 2, 1.0, 1e-4 },
    GainCase { "BandPassDC", Type::bandPass, 0.0f, 0.0, 0.0, 1e-5 },
    GainCase { "BandPassNyquist", Type::bandPass, 0.0f, kRate / 2, 0.0, 1e-5 },
    GainCase { "BandPassCentre", Type::bandPass, 0.0f, -1.0, 0.5, 2e-3 },
    GainCase { "BandPassCentreHalfResonance", Type::bandPass, 0.5f, -1.0, 1.0, 5e-3 },
    GainCase { "BandPassCentreFullResonance", Type::bandPass, 0.95f, -1.0, 10.0, 0.1 },
    GainCase { "BandPassOctaveAboveResonant", Type::bandPass, 0.95f, 2 * kCentre, 0.67, 0.05 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (Filters, FrequencyOutsideTheBandIsLimitedWhenCoefficientsAreFormed)
{
    auto requested = makeFilter (Type::lowPass, kRate, 30000.0f, 0.3f);
    auto limited = makeFilter (Type::lowPass, kRate, limitFrequency (30000.0f, kRate), 0.3f);
    // The filter reports the frequency as requested, while its coefficients are formed from the
    // limited one.
    EXPECT_EQ (requested->getFrequency(), 30000.0f);

    for (int n = 0; n < 1000; ++n)
    {
        const float x = static_cast<float> (std::sin (0.37 * n));
        // The outputs must be bit-identical for every sample, which shows that both filters hold
        // the same coefficients.
        ASSERT_EQ (requested->processSample (x), limited->processSample (x)) << n;
    }
}

TEST (Filters, NewCoefficientsKeepTheHistory)
{
    // A filter retuned mid-signal continues from its history: its next
    // output differs from that of a fresh filter with the same settings.
    auto moving = makeFilter (Type::bandPass, kRate, 500.0f, 0.8f);
    for (int n = 0; n < 500; ++n)
        moving->processSample (static_cast<float> (std::sin (0.07 * n)));
    const TwoPoleHistory<float> before = moving->getHistory();

    moving->setFrequency (2000.0f);
    moving->setResonance (0.2f);
    const TwoPoleHistory<float> after = moving->getHistory();
    // Retuning must leave all the history values byte for byte as they were.
    EXPECT_EQ (0, std::memcmp (&before, &after, sizeof before));

    auto fresh = makeFilter (Type::bandPass, kRate, 2000.0f, 0.2f);
    // Both filters get zero input, so any difference comes from the history the retuned filter
    // kept.
    EXPECT_NE (moving->processSample (0.0f), fresh->processSample (0.0f));
}

TEST (Filters, SampleRateCountsFromTheNextCoefficientUpdate)
{
    auto filter = makeFilter (Type::lowPass, 44100.0f, 5000.0f, 0.0f);
    const qFilter2p::Coefficients at44 = filter->getCoefficients();
    filter->setSampleRate (96000.0f);
    const qFilter2p::Coefficients unchanged = filter->getCoefficients();
    EXPECT_EQ (0, std::memcmp (&at44, &unchanged, sizeof at44));   // not yet
    // The frequency is the same as before, yet setting it forms new coefficients at 96 kHz, so b0
    // changes.
    filter->setFrequency (5000.0f);
    EXPECT_NE (at44.b0, filter->getCoefficients().b0);
}

TEST (Filters, SilenceAfterASignalNeverProducesSubnormals)
{
    for (Type type : { Type::lowPass, Type::highPass, Type::bandPass })
    {
        auto filter = makeFilter (type, kRate, 300.0f, 0.9f);
        // The input is a square wave with a period of 50 samples (25 at +1, 25 at -1), which
        // leaves the resonant filter well excited.
        for (int n = 0; n < 2000; ++n)
            filter->processSample (n % 50 < 25 ? 1.0f : -1.0f);

        float y = 1.0f;
        // Half a million samples, about 11 s at 44.1 kHz, give the filter's decay time to pass
        // through the subnormal range.
        for (int n = 0; n < 500000; ++n)
        {
            y = filter->processSample (0.0f);
            const TwoPoleHistory<float> h = filter->getHistory();
            // The output and all four history values are checked on every sample, since a
            // subnormal in the state would feed back into later outputs.
            ASSERT_FALSE (signals::isSubnormal (y) || signals::isSubnormal (h.y1) || signals::isSubnormal (h.y2)
                          || signals::isSubnormal (h.x1) || signals::isSubnormal (h.x2))
                << "type " << static_cast<int> (type) << ", sample " << n;
        }
        // The output must also have decayed, not just stayed out of the subnormal range at some
        // constant level.
        EXPECT_LT (std::abs (y), 1e-10f);
    }
}
