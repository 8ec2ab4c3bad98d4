#include "FastExp2.h"

#include <gtest/gtest.h>

#include <cmath>

// Against the library on dense grids (scores of points in each of the 256
// pieces of an octave) over the whole range the compressor feeds them, with
// their ends. The float output resolves a relative 6e-8.

TEST (FastExp2, PowersOfTwoAgreeWithTheLibrary)
{
    double worst = 0.0;
    for (double x = -200.0; x < 200.0; x += 1.0 / 8192.0 + 1e-9)
        worst = std::max (worst, std::abs (cs::fast::exp2 (x) - std::exp2 (x)) / std::exp2 (x));
    EXPECT_LT (worst, 1e-9);

    EXPECT_EQ (cs::fast::exp2 (0.0), 1.0);
    EXPECT_EQ (cs::fast::exp2 (-3.0), 0.125);
    EXPECT_EQ (cs::fast::exp2 (10.0, 0.5), 512.0);
    EXPECT_EQ (cs::fast::exp2 (-1023.0), 0.0);
    EXPECT_EQ (cs::fast::exp2 (-1e300), 0.0);
    EXPECT_EQ (cs::fast::exp2 (std::nan ("")), 0.0);
    EXPECT_GT (cs::fast::exp2 (-1022.0), 0.0);
}

TEST (FastExp2, DecibelsToGainAgreeWithTheLibrary)
{
    double worst = 0.0;
    for (double db = -200.0; db < 60.0; db += 1.0 / 1024.0 + 1e-9)
    {
        const double exact = std::pow (10.0, db / 20.0) * 1.7;
        worst = std::max (worst, std::abs (cs::fast::gainOfDb (db, 1.7) - exact) / exact);
    }
    EXPECT_LT (worst, 1e-9);
    EXPECT_EQ (cs::fast::gainOfDb (0.0), 1.0);
    EXPECT_EQ (cs::fast::gainOfDb (-0.0, 2.0), 2.0);
}

TEST (FastExp2, DecibelsAgreeWithTheLibrary)
{
    // From the detector's floor (1e-9, and 5e-19 for a power) to far above full scale.
    double worstDb = 0.0, worstPowerDb = 0.0;
    for (double x = 1e-19; x < 1e6; x *= 1.000002)
    {
        worstDb = std::max (worstDb, std::abs (cs::fast::decibels (x, -3.0) - (20.0 * std::log10 (x) + 3.0)));
        worstPowerDb = std::max (worstPowerDb, std::abs (cs::fast::powerDecibels (x, 1.5) - (10.0 * std::log10 (x) - 1.5)));
    }
    // 2e-8 dB is a gain error of 2.3e-9.
    EXPECT_LT (worstDb, 2e-8);
    EXPECT_LT (worstPowerDb, 2e-8);

    EXPECT_EQ (cs::fast::decibels (1.0, 6.0), -6.0);
    EXPECT_EQ (cs::fast::decibels (0.25), -2.0 * 6.0205999132796239);
    EXPECT_EQ (cs::fast::powerDecibels (1.0), 0.0);
}
