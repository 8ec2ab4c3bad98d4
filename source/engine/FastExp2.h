#pragma once

#include "PieceFit.h"

#include <cstdint>
#include <cstring>

namespace cs::fast
{

// 2^x and decibels for the compressor, each a table of 256 quadratics over one
// octave (Chebyshev fits, built before main): relative error below 1e-9 for
// 2^x, absolute below 1e-8 dB for the decibels, where the float output
// resolves 6e-8, at a fraction of the library's cost and with a short wait
// for the result. Exact at 0 dB, so unity gain stays unity.

constexpr int tablePieceBits = 8;
constexpr int tablePieces = 1 << tablePieceBits;
constexpr int tablePlaceBits = 52 - tablePieceBits;

struct Exp2Tables
{
    double exp2[tablePieces][3];          // 2^((j + t) / 256), t in [-0.5, 0.5]
    double decibels[tablePieces][3];      // 20 log10 (1 + (j + x) / 256), taking the raw place bits
    double powerDecibels[tablePieces][3]; // 10 log10 (1 + (j + x) / 256), taking the raw place bits
    Exp2Tables() noexcept;
};

extern const Exp2Tables tables;

// 2^x as a power of two times the rest, so a caller can scale by the first
// while the second is being found.
struct Exp2Parts
{
    double octave, fraction;
};

namespace detail
{
// 2^(scaled / 256).
inline Exp2Parts exp2Parts (double scaled) noexcept
{
    if (! (scaled >= -1022.0 * tablePieces))
        return { 0.0, 1.0 };
    // Adding 1.5 2^52 rounds to the nearest integer k, which the sum then holds
    // in its low bits: t comes straight from the sum, without the wait for a
    // trip through an integer register. The low eight bits of k pick the
    // piece, the rest is the octave.
    constexpr double shifter = 6755399441055744.0;
    const double rounded = scaled + shifter;
    const double t = scaled - (rounded - shifter); // in [-0.5, 0.5]
    uint64_t bits;
    std::memcpy (&bits, &rounded, sizeof bits);
    const int64_t k = (int64_t) (bits & ((uint64_t (1) << 52) - 1)) - (int64_t (1) << 51);
    const double* c = tables.exp2[bits & (tablePieces - 1)];
    const uint64_t octave = (uint64_t) ((k >> tablePieceBits) + 1023) << 52;
    double scale;
    std::memcpy (&scale, &octave, sizeof scale);
    return { scale, evalQuadratic (c, t) };
}

// 2^(scaled / 256) times factor. The factor joins the power of two while
// the polynomial is evaluated: the same bits as multiplying afterwards, one
// step sooner.
inline double exp2Scaled (double scaled, double factor) noexcept
{
    const Exp2Parts parts = exp2Parts (scaled);
    return (parts.octave * factor) * parts.fraction;
}

// table (mantissa of x) plus `perOctave` times x's octave, less offset.
inline double logarithm (double x, const double (&table)[tablePieces][3], double perOctave, double offset) noexcept
{
    uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    const int e = (int) ((bits >> 52) & 0x7ff) - 1023;
    const double* c = table[(bits >> tablePlaceBits) & (tablePieces - 1)];
    const double t = (double) (bits & ((uint64_t (1) << tablePlaceBits) - 1));
    // The octave joins the constant term while the table is read, so the sum
    // waits for the polynomial alone.
    return ((c[0] + ((double) e * perOctave - offset)) + c[1] * t) + (t * t) * c[2];
}
} // namespace detail

// 2^x times `factor`; 0 below -1022, and x must stay below 1024.
inline double exp2 (double x, double factor = 1.0) noexcept
{
    return detail::exp2Scaled (x * tablePieces, factor);
}

// 10^(db / 20) times `factor`, as exp2 (db log2 (10) / 20) with the two
// scalings in one multiplication.
inline double gainOfDb (double db, double factor = 1.0) noexcept
{
    return detail::exp2Scaled (db * (0.16609640474436813 * tablePieces), factor);
}

// 10^(db / 20) in parts.
inline Exp2Parts gainOfDbParts (double db) noexcept
{
    return detail::exp2Parts (db * (0.16609640474436813 * tablePieces));
}

// 20 log10 (x) - offset, for a positive, normal, finite x.
inline double decibels (double x, double offset = 0.0) noexcept
{
    return detail::logarithm (x, tables.decibels, 6.0205999132796239, offset);
}

// 10 log10 (x) - offset (decibels of a power), for a positive, normal, finite x.
inline double powerDecibels (double x, double offset = 0.0) noexcept
{
    return detail::logarithm (x, tables.powerDecibels, 3.0102999566398120, offset);
}

} // namespace cs::fast
