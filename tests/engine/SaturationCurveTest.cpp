// The saturation curves' antiderivative, which the finest quality takes the
// curve's mean from: its differences against the kept curve integrated
// numerically, across pieces, octaves, zero and the ends of the kept range.

#include "DeskTable.h"
#include "SaturationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<const cs::SaturationCurve*> deskCurves()
{
    cs::SaturationCurve::prepareDeskCurves();
    std::vector<const cs::SaturationCurve*> curves { &cs::SaturationCurve::tanh() };
    for (int d = 0; d < 6; ++d)
        if (cs::desk (d).pre.curveKnee > 1.01f)
            curves.push_back (&cs::SaturationCurve::forKnee (cs::desk (d).pre.curveKnee));
    return curves;
}

// The mean of the kept curve over [a, b] by Gauss-Legendre on 64 equal parts.
double meanByQuadrature (const cs::SaturationCurve& curve, double a, double b)
{
    constexpr double node = 0.7745966692414834, wNode = 5.0 / 9.0, wMiddle = 8.0 / 9.0;
    constexpr int parts = 64;
    const double h = (b - a) / parts;
    double sum = 0.0;
    for (int i = 0; i < parts; ++i)
    {
        const double mid = a + (i + 0.5) * h;
        sum += wMiddle * curve (mid) + wNode * (curve (mid - node * h / 2) + curve (mid + node * h / 2));
    }
    return sum / (2.0 * parts);
}
} // namespace

TEST (SaturationCurve, TheAntiderivativesDifferencesAreTheCurvesMeans)
{
    const double ends[][2] = {
        { 0.1, 0.35 },     { -0.2, 0.9 },     { 0.49, 0.51 },  { 1.0, 1.0 + 1.0 / 64 }, // within and across pieces
        { 0.03, 3.7 },     { -2.5, -0.25 },   { 0.9, 2.2 },    { 3.0, 9.0 },            // across octaves
        { 1.0e-7, 2.0e-6 }, { -5.0e-5, 4.0e-5 },                                         // under the kept octaves
        { 20.0, 60.0 },    { 3000.0, 5000.0 },                                          // at and over the top
    };
    for (const auto* curve : deskCurves())
        for (const auto& e : ends)
        {
            const double a = e[0], b = e[1];
            const double mean = (curve->antiderivative (b) - curve->antiderivative (a)) / (b - a);
            const double expected = meanByQuadrature (*curve, a, b);
            EXPECT_NEAR (mean, expected, 1e-9 * std::max (1.0, std::fabs (expected))) << a << " .. " << b;
        }
}

TEST (SaturationCurve, TheAntiderivativeIsEvenAndContinuousAtEveryPieceStart)
{
    for (const auto* curve : deskCurves())
    {
        EXPECT_EQ (curve->antiderivative (0.0), 0.0);
        for (int octave = -10; octave < 4; ++octave)
            for (int piece = 0; piece < 64; ++piece)
            {
                const double v = std::ldexp (1.0 + piece / 64.0, octave);
                EXPECT_EQ (curve->antiderivative (-v), curve->antiderivative (v));
                // Just under a piece's start, the last piece's end: the same value.
                const double before = std::nextafter (v, 0.0);
                EXPECT_NEAR (curve->antiderivative (before), curve->antiderivative (v),
                             1e-14 * curve->antiderivative (v))
                    << v;
            }
    }
}
