#include "TanhPieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The compressor's tanh against the library, on a grid that lands scores of
// times in every piece (and on the edges between them), then at its ends.

TEST (TanhPieces, AgreesWithTheLibraryAcrossTheWholeRange)
{
    double worst = 0.0;
    for (double v = 0.0; v < 12.0; v += 1.0 / 4096.0 + 1e-9)
    {
        // The other lane somewhere else, so each lane finds its own piece.
        const cs::Pair t = cs::tanhPieces (cs::Pair { v, v / 3.0 });
        worst = std::max (worst, std::abs (t[0] - std::tanh (v)));
        worst = std::max (worst, std::abs (t[1] - std::tanh (v / 3.0)));
    }
    // A float output resolves 6e-8 at full scale.
    EXPECT_LT (worst, 1e-10);

    // Between the pieces: the numbers either side of a piece's edge give nearly the same value.
    for (int k = 1; k < 8 * cs::TanhPieces::perUnit; ++k)
    {
        const double edge = (k + 0.5) / cs::TanhPieces::perUnit;
        const cs::Pair t = cs::tanhPieces (cs::Pair { std::nextafter (edge, 0.0), std::nextafter (edge, 9.0) });
        EXPECT_NEAR (t[0], t[1], 1e-10) << edge;
    }
}

TEST (TanhPieces, SilenceStaysExactAndTheEndsAreTheLibrarys)
{
    const cs::Pair zero = cs::tanhPieces (cs::Pair { 0.0, 1e-300 });
    EXPECT_EQ (zero[0], 0.0);
    EXPECT_NEAR (zero[1], 1e-300, 1e-310);

    const cs::Pair ends = cs::tanhPieces (cs::Pair { 8.0, 1e300 });
    EXPECT_EQ (ends[0], std::tanh (8.0));
    EXPECT_EQ (ends[1], 1.0);

    const cs::Pair bad = cs::tanhPieces (cs::Pair { std::numeric_limits<double>::quiet_NaN(), 0.5 });
    EXPECT_TRUE (std::isnan (bad[0]));
    EXPECT_NEAR (bad[1], std::tanh (0.5), 1e-10);
}
