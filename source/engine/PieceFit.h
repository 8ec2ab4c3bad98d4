#pragma once

#include <cmath>
#include <cstddef>

namespace cs
{

// The fast functions of the audio path keep a smooth function as cubic
// pieces, 64 to an octave, found from the bits of the argument.
constexpr int piecesPerOctave = 64;
constexpr int pieceBits = 6;      // the top mantissa bits that pick the piece
constexpr int placeBits = 52 - pieceBits; // the rest: the place in the piece

// The polynomial of degree n - 1 through f at the n Chebyshev nodes of
// [0, 1], as coefficients of powers of x: c[0] + c[1] x + ... On a 64th of an
// octave of the curves here a cubic is within a few parts in 1e10 of f.
template <typename F, std::size_t size>
void fitPolynomial (F f, double (&c)[size]) noexcept
{
    constexpr int n = (int) size;
    double xs[size], d[size];
    for (int k = 0; k < n; ++k)
    {
        xs[k] = 0.5 - 0.5 * std::cos (M_PI * (2 * k + 1) / (2.0 * n));
        d[k] = f (xs[k]);
    }
    for (int l = 1; l < n; ++l) // divided differences
        for (int k = n - 1; k >= l; --k)
            d[k] = (d[k] - d[k - 1]) / (xs[k] - xs[k - l]);
    for (auto& v : c) // Newton form to powers of x
        v = 0.0;
    for (int k = n - 1; k >= 0; --k)
    {
        for (int l = n - 1; l >= 1; --l)
            c[l] = c[l - 1] - xs[k] * c[l];
        c[0] = -xs[k] * c[0] + d[k];
    }
}

// Rescales c so that it takes x 2^bits instead of x (the raw mantissa bits of
// the place): the same values to the last bit (only powers of two change),
// and one multiplication less per use.
template <std::size_t size>
void takeRawPlace (double (&c)[size], int bits = placeBits) noexcept
{
    constexpr int n = (int) size;
    for (int k = 1; k < n; ++k)
        c[k] = std::ldexp (c[k], -bits * k);
}

// In two halves rather than one chain, so a result that is waited for comes sooner.
inline double evalCubic (const double* c, double x) noexcept
{
    const double x2 = x * x;
    return (c[0] + c[1] * x) + x2 * (c[2] + c[3] * x);
}

// The same halves for a quintic: c[0] + ... + c[5] x^5.
inline double evalQuintic (const double* c, double x) noexcept
{
    const double x2 = x * x;
    return (c[0] + c[1] * x) + x2 * ((c[2] + c[3] * x) + x2 * (c[4] + c[5] * x));
}

inline double evalQuadratic (const double* c, double x) noexcept
{
    return (c[0] + c[1] * x) + (x * x) * c[2];
}

} // namespace cs
