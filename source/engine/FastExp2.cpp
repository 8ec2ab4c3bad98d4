#include "FastExp2.h"


#include <cmath>

namespace cs::fast
{

Exp2Log2Tables::Exp2Log2Tables() noexcept
{
    constexpr int pieces = piecesPerOctave;
    for (int j = 0; j < pieces; ++j)
    {
        fitCubic ([j] (double x) { return std::exp2 ((j + x) / pieces); }, exp2[j]);
        fitCubic ([j] (double x) { return std::log2 (1.0 + (j + x) / pieces); }, log2[j]);
        fitCubic ([j] (double x) { return 20.0 * std::log10 (1.0 + (j + x) / pieces); }, decibels[j]);
        takeRawPlace (log2[j]);
        takeRawPlace (decibels[j]);
    }
    // The ends of the octave exactly: 2^0 = 1 and log2 (1) = 0.
    exp2[0][0] = 1.0;
    log2[0][0] = 0.0;
    decibels[0][0] = 0.0;
}

const Exp2Log2Tables tables;

} // namespace cs::fast
