#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <vector>

// Welch averages over Hann-windowed frames of 4096 samples, half overlapping:
// the spectra the alignment and hiss tests compare.
struct Spectra
{
    static constexpr int order = 12, size = 1 << order;

    // Power spectrum of x, one value per bin up to half the rate.
    static std::vector<double> power (const std::vector<float>& x)
    {
        std::vector<double> result (size / 2 + 1, 0.0);
        forEachFrame (x, x, [&result] (const std::vector<std::complex<float>>& a, const std::vector<std::complex<float>>&)
                      {
                          for (size_t k = 0; k < result.size(); ++k)
                              result[k] += std::norm (a[k]);
                      });
        return result;
    }

    // |H| of the system that made y from x (cross spectrum over input power).
    static std::vector<double> transferMagnitude (const std::vector<float>& x, const std::vector<float>& y)
    {
        std::vector<std::complex<double>> cross (size / 2 + 1);
        std::vector<double> input (size / 2 + 1, 0.0);
        forEachFrame (x, y, [&] (const std::vector<std::complex<float>>& a, const std::vector<std::complex<float>>& b)
                      {
                          for (size_t k = 0; k < input.size(); ++k)
                          {
                              cross[k] += std::complex<double> (std::conj (a[k]) * b[k]);
                              input[k] += std::norm (a[k]);
                          }
                      });
        std::vector<double> h (input.size());
        for (size_t k = 0; k < h.size(); ++k)
            h[k] = std::abs (cross[k]) / input[k];
        return h;
    }

    template <typename Each>
    static void forEachFrame (const std::vector<float>& x, const std::vector<float>& y, Each&& each)
    {
        juce::dsp::FFT fft (order);
        std::vector<std::complex<float>> inX (size), inY (size), a (size), b (size);
        for (size_t start = 0; start + size <= x.size(); start += size / 2)
        {
            for (int i = 0; i < size; ++i)
            {
                const float w = 0.5f - 0.5f * (float) std::cos (2.0 * M_PI * i / size);
                inX[(size_t) i] = x[start + (size_t) i] * w;
                inY[(size_t) i] = y[start + (size_t) i] * w;
            }
            fft.perform (inX.data(), a.data(), false);
            fft.perform (inY.data(), b.data(), false);
            each (a, b);
        }
    }
};

// Phase delay of y against x at `freq`, in samples: single-bin transforms of
// both over the same stretch of whole cycles.
inline double phaseDelay (const std::vector<float>& x, const std::vector<float>& y, size_t from, double freq,
                          double rate)
{
    std::complex<double> a, b;
    for (size_t i = from; i < x.size(); ++i)
    {
        const auto e = std::polar (1.0, -2.0 * M_PI * freq * (double) i / rate);
        a += (double) x[i] * e;
        b += (double) y[i] * e;
    }
    double phase = std::arg (b / a);
    if (phase > M_PI / 2.0)
        phase -= 2.0 * M_PI; // a delay of up to three quarters of a cycle
    return -phase / (2.0 * M_PI * freq / rate);
}
