#include "FastExp2.h"

#include <cmath>

namespace cs::fast
{

Exp2Tables::Exp2Tables() noexcept
{
    constexpr int n = tablePieces;
    for (int j = 0; j < n; ++j)
    {
        // Fitted over [0, 1] as x = t + 1/2, then moved to t.
        double c[3];
        fitPolynomial ([j] (double x) { return std::exp2 ((j + x - 0.5) / n); }, c);
        exp2[j][0] = c[0] + 0.5 * c[1] + 0.25 * c[2];
        exp2[j][1] = c[1] + c[2];
        exp2[j][2] = c[2];
        fitPolynomial ([j] (double x) { return 20.0 * std::log10 (1.0 + (j + x) / n); }, decibels[j]);
        fitPolynomial ([j] (double x) { return 10.0 * std::log10 (1.0 + (j + x) / n); }, powerDecibels[j]);
        takeRawPlace (decibels[j], tablePlaceBits);
        takeRawPlace (powerDecibels[j], tablePlaceBits);
    }
    // The ends of the octave exactly: 2^0 = 1 and 0 dB at 1.
    exp2[0][0] = 1.0;
    decibels[0][0] = 0.0;
    powerDecibels[0][0] = 0.0;
}

const Exp2Tables tables;

} // namespace cs::fast
