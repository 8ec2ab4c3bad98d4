#pragma once

#include "Pair.h"

#include <cmath>
#include <cstdint>

namespace cs
{

// tanh of a magnitude for the compressor's feedback loop, where every cycle
// from one sample to the next counts: cubic pieces 1/64 wide over [0, 8),
// each centred on a multiple of 1/64. One addition rounds v to its centre and
// leaves the piece's number in the sum's low bits, so no octave or mantissa
// has to be taken apart on the way to the table. Within 1e-10 of the library
// (which a float output cannot show) and exactly 0 at 0; at 8 and above, and
// for NaN, the library form.
struct TanhPieces
{
    static constexpr int perUnit = 64;
    static constexpr int pieces = 8 * perUnit + 1;
    double c[pieces][4]; // c0 + c1 x + c2 x^2 + c3 x^3, x = v less the centre

    TanhPieces() noexcept;

    // tanh of both lanes, each at or above zero.
    Pair operator() (Pair v) const noexcept
    {
        if (! (v[0] < 8.0 && v[1] < 8.0))
            return Pair { std::tanh (v[0]), std::tanh (v[1]) };
        constexpr double shifter = 70368744177664.0; // 2^46: its sums are kept to the nearest 1/64
        const Pair rounded = v + shifter;
        const Pair x = v - (rounded - shifter); // within 1/128 of the centre
        typedef uint64_t Bits __attribute__ ((vector_size (16)));
        const Bits k = (Bits) rounded & (uint64_t) 1023;
        const double* l = c[k[0]];
        const double* r = c[k[1]];
        const Pair x2 = x * x;
        const Pair x3 = x2 * x;
        // The coefficients come last, from the table: each waits for one multiply and two adds.
        const Pair c0 { l[0], r[0] }, c1 { l[1], r[1] }, c2 { l[2], r[2] }, c3 { l[3], r[3] };
        return (c0 + c1 * x) + (c2 * x2 + c3 * x3);
    }
};

extern const TanhPieces tanhPieces;

} // namespace cs
