#pragma once

#include "FramePair.h"
#include "Pair.h"
#include "PieceFit.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace cs
{

// An odd saturation curve z = f(u), kept as u * g(|u|) with g as cubic
// pieces, 64 an octave, found straight from the exponent and the top mantissa
// bits, their coefficients by Chebyshev interpolation of the exact curve.
// Several times faster than the library functions and within a relative 5e-10
// of them, where a float output resolves 6e-8. Below the kept octaves the
// curve is u itself (g is 1 there to better than 1e-10), above them the exact
// form.
class SaturationCurve
{
public:
    // tanh (u).
    static const SaturationCurve& tanh();

    // The hardening knee u / (1 + |u|^2k)^(1/2k) for a desk's knee k.
    static const SaturationCurve& forKnee (float k);

    // Builds every curve a desk uses; the first call allocates, so make it
    // before audio runs. Afterwards tanh() and forKnee() of a desk's knee only
    // look up.
    static void prepareDeskCurves();

    double operator() (double u) const noexcept
    {
        const double v = u < 0.0 ? -u : u;
        uint64_t bits;
        __builtin_memcpy (&bits, &v, sizeof bits);
        const int e = (int) ((bits >> 52) & 0x7ff) - 1023;
        if (e < lowOctave)
            return u;
        if (e >= highOctave)
            return exact (u);
        const int j = (int) ((bits >> placeBits) & (piecesPerOctave - 1));
        const double x = (double) (bits & ((uint64_t (1) << placeBits) - 1));
        const double* c = &coefficients[(std::size_t) (((e - lowOctave) * piecesPerOctave + j) * 4)];
        return u * evalCubic (c, x);
    }

    // Both lanes at once, with the same bits as two calls of the above; the
    // polynomial runs once for both.
    Pair operator() (Pair u) const noexcept
    {
        typedef uint64_t Bits __attribute__ ((vector_size (16)));
        const Bits bits = (Bits) u & 0x7fffffffffffffffULL; // |u|
        const Bits biased = bits >> 52;
        const uint64_t low = (uint64_t) (lowOctave + 1023), span = (uint64_t) (highOctave - lowOctave);
        // Outside the kept octaves (silence, say): one lane at a time.
        if (biased[0] - low >= span || biased[1] - low >= span)
            return Pair { (*this) (u[0]), (*this) (u[1]) };

        const Bits piece = ((biased - low) << pieceBits) | ((bits >> placeBits) & (piecesPerOctave - 1));
        const double* l = &coefficients[(std::size_t) piece[0] * 4];
        const double* r = &coefficients[(std::size_t) piece[1] * 4];
        // The place bits as a double, exactly: under 2^52's exponent, less 2^52.
        const uint64_t placeMask = (uint64_t (1) << placeBits) - 1;
        const Pair x = (Pair) ((bits & placeMask) | 0x4330000000000000ULL) - 4503599627370496.0;
        const Pair x2 = x * x;
        const Pair c0 { l[0], r[0] }, c1 { l[1], r[1] }, c2 { l[2], r[2] }, c3 { l[3], r[3] };
        return u * ((c0 + c1 * x) + x2 * (c2 + c3 * x));
    }

    // Two stereo frames at once, with the same bits as four calls of the
    // scalar form: each lane's cubic is a row of the table, turned into
    // columns so the polynomial runs once for all four.
    CS_INLINE SplitFrames operator() (SplitFrames u) const noexcept { return { (*this) (u.earlier), (*this) (u.later) }; }

    CS_INLINE FramePair operator() (FramePair u) const noexcept
    {
        const FramePairBits bits = (FramePairBits) u & 0x7fffffffffffffffULL; // |u|
        const FramePairBits octave = (bits >> 52) - (uint64_t) (lowOctave + 1023);
        const uint64_t span = (uint64_t) (highOctave - lowOctave);
        if (octave[0] >= span || octave[1] >= span || octave[2] >= span || octave[3] >= span)
            return FramePair { (*this) (u[0]), (*this) (u[1]), (*this) (u[2]), (*this) (u[3]) };

        const FramePairBits piece = (octave << pieceBits) | ((bits >> placeBits) & (piecesPerOctave - 1));
        const double* table = coefficients.data();
        FramePair c[4];
        transposeRows (rowAt (table + piece[0] * 4), rowAt (table + piece[1] * 4), rowAt (table + piece[2] * 4),
                       rowAt (table + piece[3] * 4), c);
        const uint64_t placeMask = (uint64_t (1) << placeBits) - 1;
        const FramePair x = (FramePair) ((bits & placeMask) | 0x4330000000000000ULL) - 4503599627370496.0;
        const FramePair x2 = x * x;
        return u * ((c[0] + c[1] * x) + x2 * (c[2] + c[3] * x));
    }

    // The library form, for tests and outside the kept octaves.
    double exact (double u) const noexcept;

    // F (u), the integral of the kept curve from 0 to u: the kept pieces
    // integrated exactly (quintics in the place), so that the difference of
    // two values over the difference of their arguments is the curve's mean
    // between them, to rounding. Above the kept octaves the curve counts as 1.
    double antiderivative (double u) const noexcept
    {
        const double v = u < 0.0 ? -u : u;
        uint64_t bits;
        __builtin_memcpy (&bits, &v, sizeof bits);
        const int e = (int) ((bits >> 52) & 0x7ff) - 1023;
        if (e < lowOctave)
            return 0.5 * v * v;
        if (e >= highOctave)
            return integralAtTop + (v - std::ldexp (1.0, highOctave));
        const int j = (int) ((bits >> placeBits) & (piecesPerOctave - 1));
        const double x = (double) (bits & ((uint64_t (1) << placeBits) - 1));
        return evalQuintic (&integrals[(std::size_t) (((e - lowOctave) * piecesPerOctave + j) * 6)], x);
    }

    // Both lanes at once, with the same bits as two calls of the above.
    Pair antiderivative (Pair u) const noexcept
    {
        typedef uint64_t Bits __attribute__ ((vector_size (16)));
        const Bits bits = (Bits) u & 0x7fffffffffffffffULL; // |u|
        const Bits biased = bits >> 52;
        const uint64_t low = (uint64_t) (lowOctave + 1023), span = (uint64_t) (highOctave - lowOctave);
        if (biased[0] - low >= span || biased[1] - low >= span)
            return Pair { antiderivative (u[0]), antiderivative (u[1]) };

        const Bits piece = ((biased - low) << pieceBits) | ((bits >> placeBits) & (piecesPerOctave - 1));
        const double* l = &integrals[(std::size_t) piece[0] * 6];
        const double* r = &integrals[(std::size_t) piece[1] * 6];
        const uint64_t placeMask = (uint64_t (1) << placeBits) - 1;
        const Pair x = (Pair) ((bits & placeMask) | 0x4330000000000000ULL) - 4503599627370496.0;
        const Pair x2 = x * x;
        const Pair c0 { l[0], r[0] }, c1 { l[1], r[1] }, c2 { l[2], r[2] }, c3 { l[3], r[3] }, c4 { l[4], r[4] },
            c5 { l[5], r[5] };
        return (c0 + c1 * x) + x2 * ((c2 + c3 * x) + x2 * (c4 + c5 * x));
    }

    // Two stereo frames at once, with the same bits as four calls of the
    // scalar form.
    CS_INLINE SplitFrames antiderivative (SplitFrames u) const noexcept
    {
        return { antiderivative (u.earlier), antiderivative (u.later) };
    }

    CS_INLINE FramePair antiderivative (FramePair u) const noexcept
    {
        const FramePairBits bits = (FramePairBits) u & 0x7fffffffffffffffULL; // |u|
        const FramePairBits octave = (bits >> 52) - (uint64_t) (lowOctave + 1023);
        const uint64_t span = (uint64_t) (highOctave - lowOctave);
        if (octave[0] >= span || octave[1] >= span || octave[2] >= span || octave[3] >= span)
            return FramePair { antiderivative (u[0]), antiderivative (u[1]), antiderivative (u[2]),
                               antiderivative (u[3]) };

        const FramePairBits piece = (octave << pieceBits) | ((bits >> placeBits) & (piecesPerOctave - 1));
        const double* table = integrals.data();
        // Each piece's six numbers as two rows of four (the second row runs
        // into the next piece, or the table's two spare numbers at its end).
        FramePair c[4], d[4];
        transposeRows (rowAt (table + piece[0] * 6), rowAt (table + piece[1] * 6), rowAt (table + piece[2] * 6),
                       rowAt (table + piece[3] * 6), c);
        transposeRows (rowAt (table + piece[0] * 6 + 4), rowAt (table + piece[1] * 6 + 4),
                       rowAt (table + piece[2] * 6 + 4), rowAt (table + piece[3] * 6 + 4), d);
        const uint64_t placeMask = (uint64_t (1) << placeBits) - 1;
        const FramePair x = (FramePair) ((bits & placeMask) | 0x4330000000000000ULL) - 4503599627370496.0;
        const FramePair x2 = x * x;
        return (c[0] + c[1] * x) + x2 * ((c[2] + c[3] * x) + x2 * (d[0] + d[1] * x));
    }

    // The curve's slope df/du at u (library form).
    double slopeAt (double u) const noexcept;

private:
    SaturationCurve (double twoK, int lowOctave, int highOctave);
    void addIntegral (int e, int j, const double (&g)[4]);

    const double twoK; // 0 for tanh
    const int lowOctave, highOctave;
    std::vector<double> coefficients;
    // Per piece: F at its start, then the quintic's five coefficients; two
    // spare zeros at the end for the four-lane form's reads.
    std::vector<double> integrals;
    double integralAtTop = 0.0;
};

} // namespace cs
