#include "FastExp2.h"

#include <cmath>

namespace cs::fast
{

Exp2Tables::Exp2Tables() noexcept
{
    constexpr int n = tablePieces;
    for (int j = 0; j < n; ++j)
    {
        fitPolynomial ([j] (double x) { return std::exp2 ((j + x) / n); }, exp2[j]);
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
