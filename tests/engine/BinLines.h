#pragma once

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

// The discrete Fourier transform of a stretch whose tones sit exactly on
// bins (whole cycles in the stretch), so that every line is one bin and no
// window is needed. Radix 2: the stretch's length must be a power of two.
inline std::vector<std::complex<double>> binLines (const float* x, int n)
{
    std::vector<std::complex<double>> a (x, x + n);
    for (int i = 1, j = 0; i < n; ++i)
    {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[(size_t) i], a[(size_t) j]);
    }
    for (int length = 2; length <= n; length <<= 1)
    {
        const auto turn = std::polar (1.0, -2.0 * M_PI / length);
        for (int start = 0; start < n; start += length)
        {
            std::complex<double> w = 1.0;
            for (int k = 0; k < length / 2; ++k, w *= turn)
            {
                auto& even = a[(size_t) (start + k)];
                auto& odd = a[(size_t) (start + k + length / 2)];
                const auto t = odd * w;
                odd = even - t;
                even += t;
            }
        }
    }
    return a;
}
