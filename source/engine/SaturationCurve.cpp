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
            takeRawPlace (c);
            std::memcpy (&coefficients[(std::size_t) (((e - lowOctave) * piecesPerOctave + j) * 4)], c, sizeof c);
        }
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
