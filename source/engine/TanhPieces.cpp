#include "TanhPieces.h"

#include "PieceFit.h"

namespace cs
{

TanhPieces::TanhPieces() noexcept
{
    for (int k = 0; k < pieces; ++k)
    {
        // Fitted over s in [0, 1], v = (k + s - 1/2) / 64, then moved to
        // x = v - k / 64 = (s - 1/2) / 64.
        double f[4];
        fitPolynomial ([k] (double s) { return std::tanh ((k + s - 0.5) / perUnit); }, f);
        const double shifted[4] = { f[0] + f[1] / 2.0 + f[2] / 4.0 + f[3] / 8.0, f[1] + f[2] + 0.75 * f[3],
                                    f[2] + 1.5 * f[3], f[3] };
        for (int i = 0; i < 4; ++i)
            c[k][i] = std::ldexp (shifted[i], 6 * i);
    }
    // tanh is odd: the piece around zero has no even terms, so 0 gives exactly 0.
    c[0][0] = 0.0;
    c[0][2] = 0.0;
}

const TanhPieces tanhPieces;

} // namespace cs
