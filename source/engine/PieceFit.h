#pragma once

#include <cmath>

namespace cs
{

// The fast functions of the audio path keep a smooth function as cubic
// pieces, 64 to an octave, found from the bits of the argument.
constexpr int piecesPerOctave = 64;
constexpr int pieceBits = 6;      // the top mantissa bits that pick the piece
constexpr int placeBits = 52 - pieceBits; // the rest: the place in the piece

// The cubic through f at the four Chebyshev nodes of [0, 1], as coefficients
// of powers of x: c[0] + c[1] x + c[2] x^2 + c[3] x^3. On a 64th of an octave
// of the curves here it is within a few parts in 1e10 of f.
template <typename F>
void fitCubic (F f, double (&c)[4]) noexcept
{
    constexpr int n = 4;
    double xs[n], d[n];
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

// Rescales c so that it takes the place's raw mantissa bits (x 2^placeBits)
// instead of x: the same values to the last bit (only powers of two change),
// and one multiplication less per use.
inline void takeRawPlace (double (&c)[4]) noexcept
{
    for (int k = 1; k < 4; ++k)
        c[k] = std::ldexp (c[k], -placeBits * k);
}

// In two halves rather than one chain, so a result that is waited for comes sooner.
inline double evalCubic (const double* c, double x) noexcept
{
    const double x2 = x * x;
    return (c[0] + c[1] * x) + x2 * (c[2] + c[3] * x);
}

} // namespace cs
