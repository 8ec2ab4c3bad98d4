#pragma once

#include "PieceFit.h"

#include <cstdint>
#include <cstring>

namespace cs::fast
{

// 2^x, log2 and decibels for the compressor, each a table of 64 cubics over
// one octave (Chebyshev fits, built before main): relative error below 5e-12
// for 2^x, absolute below 2e-10 for log2, where the float output resolves
// 6e-8, at a fraction of the library's cost. Exact at 0 dB, so unity gain
// stays unity.

struct Exp2Log2Tables
{
    double exp2[piecesPerOctave][4];     // 2^((j + x) / 64), x in [0, 1)
    double log2[piecesPerOctave][4];     // log2 (1 + (j + x) / 64), taking the raw place bits
    double decibels[piecesPerOctave][4]; // 20 log10 (1 + (j + x) / 64), taking the raw place bits
    Exp2Log2Tables() noexcept;
};

extern const Exp2Log2Tables tables;

namespace detail
{
// 2^(scaled / 64) times factor.
inline double exp2Scaled (double scaled, double factor) noexcept
{
    if (! (scaled >= -1022.0 * piecesPerOctave))
        return 0.0;
    // k = floor (scaled): its low six bits pick the piece, the rest is the octave.
    int64_t k = (int64_t) scaled;
    if ((double) k > scaled)
        --k;
    const double t = scaled - (double) k;
    const double* c = tables.exp2[k & (piecesPerOctave - 1)];
    const uint64_t bits = (uint64_t) ((k >> pieceBits) + 1023) << 52;
    double scale;
    std::memcpy (&scale, &bits, sizeof scale);
    // The factor joins the power of two while the cubic is evaluated: the same
    // bits as multiplying afterwards, one step sooner.
    return (scale * factor) * evalCubic (c, t);
}
} // namespace detail

// 2^x times `factor`; 0 below -1022, and x must stay below 1024.
inline double exp2 (double x, double factor = 1.0) noexcept
{
    return detail::exp2Scaled (x * piecesPerOctave, factor);
}

// 10^(db / 20) times `factor`, as exp2 (db log2 (10) / 20) with the two
// scalings in one multiplication.
inline double gainOfDb (double db, double factor = 1.0) noexcept
{
    return detail::exp2Scaled (db * (0.16609640474436813 * piecesPerOctave), factor);
}

namespace detail
{
// The piece of the mantissa's octave x falls in and the place in it.
inline const double* mantissaPiece (double x, const double (&table)[piecesPerOctave][4], int& exponent,
                                    double& place) noexcept
{
    uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    exponent = (int) ((bits >> 52) & 0x7ff) - 1023;
    place = (double) (bits & ((uint64_t (1) << placeBits) - 1));
    return table[(bits >> placeBits) & (piecesPerOctave - 1)];
}
} // namespace detail

// log2 of a positive, normal, finite x.
inline double log2 (double x) noexcept
{
    int e;
    double t;
    const double* c = detail::mantissaPiece (x, tables.log2, e, t);
    return (double) e + evalCubic (c, t);
}

// 20 log10 (x) of a positive, normal, finite x, less `offset`.
inline double decibels (double x, double offset = 0.0) noexcept
{
    int e;
    double t;
    const double* c = detail::mantissaPiece (x, tables.decibels, e, t);
    return ((double) e * 6.0205999132796239 - offset) + evalCubic (c, t); // 20 log10 (2) an octave
}

} // namespace cs::fast
