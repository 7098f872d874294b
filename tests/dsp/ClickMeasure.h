#pragma once

// Measures of a click: the largest sample-to-sample step in a stretch of a
// signal, and the share of a stretch's energy above a frequency (Hann
// window, zero-padded FFT) in dB. And the two test signals the time-change
// measures use: a sine and a speech-like sound.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace clicks
{
    constexpr double kPi = 3.14159265358979323846;

    // Largest |x[n] - x[n - 1]| for n in [begin + 1, end).
    inline double largestStep (const std::vector<float>& x, size_t begin, size_t end)
    {
        double most = 0.0;
        end = std::min (end, x.size());
        for (size_t n = begin + 1; n < end; ++n)
            most = std::max (most, std::abs (static_cast<double> (x[n]) - x[n - 1]));
        return most;
    }

    inline void fft (std::vector<std::complex<double>>& a)
    {
        const size_t n = a.size();
        for (size_t i = 1, j = 0; i < n; ++i)
        {
            size_t bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap (a[i], a[j]);
        }
        for (size_t len = 2; len <= n; len <<= 1)
        {
            const double angle = -2.0 * kPi / static_cast<double> (len);
            const std::complex<double> wl (std::cos (angle), std::sin (angle));
            for (size_t i = 0; i < n; i += len)
            {
                std::complex<double> w (1.0, 0.0);
                for (size_t k = 0; k < len / 2; ++k)
                {
                    const auto u = a[i + k], v = a[i + k + len / 2] * w;
                    a[i + k] = u + v;
                    a[i + k + len / 2] = u - v;
                    w *= wl;
                }
            }
        }
    }

    // Energy above `hz` against the whole energy of x[begin, begin + count),
    // in dB (Hann window). A silent stretch gives -300.
    inline double energyAboveDb (const std::vector<float>& x, size_t begin, size_t count, double hz, double rate)
    {
        size_t size = 1;
        while (size < count)
            size <<= 1;
        std::vector<std::complex<double>> a (size);
        for (size_t i = 0; i < count && begin + i < x.size(); ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (2.0 * kPi * (static_cast<double> (i) + 0.5) / static_cast<double> (count));
            a[i] = w * x[begin + i];
        }
        fft (a);

        double above = 0.0, all = 0.0;
        for (size_t k = 1; k <= size / 2; ++k)
        {
            const double e = std::norm (a[k]);
            all += e;
            if (static_cast<double> (k) * rate / static_cast<double> (size) > hz)
                above += e;
        }
        all += std::norm (a[0]);
        if (all <= 0.0 || above <= 0.0)
            return -300.0;
        return 10.0 * std::log10 (above / all);
    }

    inline std::vector<float> sine (double hz, double rate, size_t frames, float amplitude = 0.5f)
    {
        std::vector<float> x (frames);
        for (size_t n = 0; n < frames; ++n)
            x[n] = amplitude * static_cast<float> (std::sin (2.0 * kPi * hz * static_cast<double> (n) / rate));
        return x;
    }

    // A voice-like sound: a glottal-like harmonic series on a wandering
    // pitch (110 to 170 Hz), shaped by three formants that move from vowel
    // to vowel, under a syllable envelope that never falls silent, with a
    // little breath noise. Deterministic.
    inline std::vector<float> speechLike (double rate, size_t frames)
    {
        std::vector<float> x (frames);
        double phase = 0.0;
        std::uint32_t seed = 12345u;
        const double vowels[4][3] = { { 730, 1090, 2440 }, { 270, 2290, 3010 }, { 530, 1840, 2480 }, { 300, 870, 2240 } };
        for (size_t n = 0; n < frames; ++n)
        {
            const double t = static_cast<double> (n) / rate;
            const double f0 = 140.0 + 30.0 * std::sin (2.0 * kPi * 0.7 * t);
            phase += 2.0 * kPi * f0 / rate;
            const double syllable = t * 4.0;
            const int v = static_cast<int> (syllable) % 4, next = (v + 1) % 4;
            const double blend = syllable - std::floor (syllable);
            double sum = 0.0;
            for (int h = 1; h * f0 < 4000.0; ++h)
            {
                double gain = 0.0;
                for (int f = 0; f < 3; ++f)
                {
                    const double formant = vowels[v][f] * (1.0 - blend) + vowels[next][f] * blend;
                    const double d = (h * f0 - formant) / (60.0 + 20.0 * f);
                    gain += std::exp (-0.5 * d * d) / (1.0 + f);
                }
                sum += (gain + 0.05) / h * std::sin (h * phase);
            }
            seed = seed * 1664525u + 1013904223u;
            const double noise = (static_cast<double> (seed >> 8) / 16777216.0 - 0.5) * 0.02;
            const double envelope = 0.6 + 0.4 * std::sin (2.0 * kPi * 4.0 * t);
            x[n] = static_cast<float> (0.3 * envelope * sum + noise);
        }
        return x;
    }
}
