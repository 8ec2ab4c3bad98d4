#include "SaturationCurve.h"

#include "DeskTable.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace cs
{

SaturationCurve::SaturationCurve (double k2, int low, int high)
    : twoK (k2), lowOctave (low), highOctave (high), coefficients ((size_t) ((high - low) * piecesPerOctave * 4))
{
    for (int e = lowOctave; e < highOctave; ++e)
        for (int j = 0; j < piecesPerOctave; ++j)
        {
            // g at v = 2^e (1 + (j + x) / 64), x in [0, 1].
            auto g = [this, e, j] (double x)
            {
                const double v = std::ldexp (1.0 + (j + x) / piecesPerOctave, e);
                return exact (v) / v;
            };
            double c[4];
            fitPolynomial (g, c);
            addIntegral (e, j, c);
            takeRawPlace (c);
            std::memcpy (&coefficients[(std::size_t) (((e - lowOctave) * piecesPerOctave + j) * 4)], c, sizeof c);
        }
    integrals.insert (integrals.end(), 2, 0.0);
}

// With v = v0 + w t on the piece, f = v g (t) and g = sum c_k t^k, the
// integral from v0 is w sum c_k (v0 t^(k+1) / (k+1) + w t^(k+2) / (k+2)).
// Pieces are added in order, so each starts where the last one ended.
void SaturationCurve::addIntegral (int e, int j, const double (&g)[4])
{
    const double v0 = std::ldexp (1.0 + (double) j / piecesPerOctave, e);
    const double w = std::ldexp (1.0 / piecesPerOctave, e);
    if (integrals.empty())
    {
        integrals.reserve (coefficients.size() / 4 * 6 + 2);
        integralAtTop = 0.5 * v0 * v0; // below the kept octaves the curve is u
    }
    double p[6] = { integralAtTop, 0, 0, 0, 0, 0 };
    for (int k = 0; k < 4; ++k)
    {
        p[k + 1] += w * v0 * g[k] / (k + 1);
        p[k + 2] += w * w * g[k] / (k + 2);
    }
    integralAtTop = ((((p[5] + p[4]) + p[3]) + p[2]) + p[1]) + p[0];
    takeRawPlace (p);
    integrals.insert (integrals.end(), p, p + 6);
}

double SaturationCurve::exact (double u) const noexcept
{
    if (twoK == 0.0)
        return std::tanh (u);
    return u / std::pow (1.0 + std::pow (std::fabs (u), twoK), 1.0 / twoK);
}

double SaturationCurve::slopeAt (double u) const noexcept
{
    if (twoK == 0.0)
    {
        const double t = std::tanh (u);
        return 1.0 - t * t;
    }
    return std::pow (1.0 + std::pow (std::fabs (u), twoK), -1.0 / twoK - 1.0);
}

const SaturationCurve& SaturationCurve::tanh()
{
    // tanh (u) / u is 1 - u^2/3 near zero (3e-13 off at 2^-20) and tanh is 1 in
    // double precision beyond 19.1.
    static const SaturationCurve curve (0.0, -20, 5);
    return curve;
}

const SaturationCurve& SaturationCurve::forKnee (float k)
{
    static std::mutex lock;
    static std::map<float, std::unique_ptr<SaturationCurve>> curves;
    const std::lock_guard<std::mutex> hold (lock);
    auto& curve = curves[k];
    if (curve == nullptr) // g is 1 - v^2k / 2k near zero: within 1e-10 at 2^-12
        curve.reset (new SaturationCurve (2.0 * (double) k, -12, 12));
    return *curve;
}

void SaturationCurve::prepareDeskCurves()
{
    tanh();
    for (int d = 0; d < 6; ++d)
        if (desk (d).pre.curveKnee > 1.01f)
            forKnee (desk (d).pre.curveKnee);
}

} // namespace cs
