#include "MatchedDesign.h"

#include "SectionFit.h"

#include <algorithm>
#include <cmath>

namespace cs::matched
{

namespace
{
constexpr double pi = 3.14159265358979323846;
// The condition sets a shelf may be fitted through; one more route keeps the
// analogue poles.
constexpr int shelfRoutes = 5;

double squared (double x) noexcept
{
    return x * x;
}

// 10^(gain / 40), the square root of the gain as an amplitude.
double amplitudeOf (double gainDb) noexcept
{
    return std::exp (gainDb * (2.302585092994046 / 40.0));
}

// The top of what is heard, where the fits place their last condition.
double bandTop (double sampleRate) noexcept
{
    return std::min (20000.0, 0.45 * sampleRate);
}

// The analogue prototypes' squared magnitudes.
struct Prototype
{
    enum Kind
    {
        bell,
        lowShelf,
        highShelf,
        lowPass1,
        highPass1,
        lowPass2,
        highPass2
    };

    Prototype (Kind k, double f0, double gain = 1.0, double quality = 1.0) noexcept
        : kind (k), corner (f0), a (gain), q (quality), overCorner2 (1.0 / (f0 * f0)),
          bellTop (squared (gain / quality)), bellBottom (squared (1.0 / (gain * quality)))
    {
    }

    Kind kind;
    double corner;
    double a; // 10^(gain / 40)
    double q;
    double overCorner2, bellTop, bellBottom;

    double at (double frequency) const noexcept
    {
        const double x2 = frequency * frequency * overCorner2;
        switch (kind)
        {
            case bell:
            {
                const double u = squared (1.0 - x2);
                return (u + bellTop * x2) / (u + bellBottom * x2);
            }
            case lowShelf:
            case highShelf:
            {
                const double c = a / (q * q);
                const double low = squared (a - x2) + c * x2;
                const double high = squared (1.0 - a * x2) + c * x2;
                return kind == lowShelf ? a * a * low / high : a * a * high / low;
            }
            case lowPass1:
                return 1.0 / (1.0 + x2);
            case highPass1:
                return x2 / (1.0 + x2);
            case lowPass2:
                return 1.0 / (squared (1.0 - x2) + x2 / (q * q));
            case highPass2:
                return x2 * x2 / (squared (1.0 - x2) + x2 / (q * q));
        }
        return 1.0;
    }
};

// Where the fits look beyond the corner: most of the way to the top of the
// band, or, for a corner at the top, half way to half the rate.
double upperPoint (double corner, double sampleRate) noexcept
{
    const double top = bandTop (sampleRate);
    return corner < 0.9 * top ? corner + 0.85 * (top - corner)
                              : std::min (0.49 * sampleRate, corner + 0.5 * (0.5 * sampleRate - corner));
}

// A bell through DC, half its corner, the corner where it peaks (slope zero)
// and the upper point; failing that, through DC, half, three quarters and all
// of the corner, and the top of the band. A corner above the band is fitted
// through points spread over it.
bool fitBell (const Prototype& proto, double sampleRate, Biquad& out, int& route) noexcept
{
    const double f0 = proto.corner, top = bandTop (sampleRate);
    auto at = [&] (double f) { return Condition { phiOf (f, sampleRate), proto.at (f) }; };
    const Condition dc { 0.0, proto.at (0.0) };
    if (! (f0 < 0.45 * sampleRate))
    {
        route = 2;
        const Condition c[5] = { dc, at (0.3 * top), at (0.6 * top), at (0.85 * top), at (top) };
        return fitFive (c, out) && minimumPhase (out);
    }
    const double p0 = phiOf (f0, sampleRate), t0 = proto.at (f0);
    // Half the corner's angle: sin^2 (a / 2) = (1 - cos a) / 2.
    const Condition half { 0.5 * (1.0 - std::sqrt (1.0 - p0)), proto.at (0.5 * f0) };
    const Condition c[5] = { dc, half, { p0, t0 }, { p0, t0, 0.0, true }, at (upperPoint (f0, sampleRate)) };
    route = 0;
    if (fitFive (c, out) && minimumPhase (out))
        return true;
    route = 1;
    const Condition d[5] = { dc, half, at (0.75 * f0), { p0, t0 }, at (top) };
    return fitFive (d, out) && minimumPhase (out);
}

// A boost only: the bell's poles, matched at DC, at the corner (or, above
// the band, at a quarter of the rate) and at half the rate.
Biquad boostWithAnaloguePoles (const Prototype& proto, double sampleRate) noexcept
{
    double a1, a2;
    polesOf (2.0 * pi * proto.corner / sampleRate, 1.0 / (2.0 * proto.a * proto.q), a1, a2);
    const double fm = proto.corner < 0.45 * sampleRate ? proto.corner : 0.25 * sampleRate;
    return matchThree (a1, a2, 1.0, proto.at (0.5 * sampleRate), phiOf (fm, sampleRate), proto.at (fm));
}

Biquad boost (const Prototype& proto, double sampleRate, int& route) noexcept
{
    Biquad b;
    if (fitBell (proto, sampleRate, b, route))
        return b;
    route = 3;
    return boostWithAnaloguePoles (proto, sampleRate);
}

// A shelf's derivative by phi at its corner, in closed form: with u = x^2,
// d|H|^2/du at u = 1 times du/df = 2 / f0, over dphi/df = (pi / fs) sin 2a,
// where sin^2 a = phi.
double cornerSlope (const Prototype& proto, double p0, double sampleRate) noexcept
{
    const double a = proto.a, c = a / (proto.q * proto.q);
    const double low = squared (a - 1.0) + c, high = squared (1.0 - a) + c;
    const double dLow = -2.0 * (a - 1.0) + c, dHigh = -2.0 * a * (1.0 - a) + c;
    const double dLowShelf = a * a * (dLow * high - low * dHigh) / (high * high);
    const double dHighShelf = a * a * (dHigh * low - high * dLow) / (low * low);
    const double byU = proto.kind == Prototype::lowShelf ? dLowShelf : dHighShelf;
    const double dPhiByF = pi / sampleRate * 2.0 * std::sqrt (p0 * (1.0 - p0));
    return byU * (2.0 / proto.corner) / dPhiByF;
}

// Where a fit is checked between and beyond its conditions, where one close
// to having no stable section can swing: the frequencies' phi and the
// prototype there.
struct Checks
{
    // p0 is the corner's phi; the points below the corner follow from it by
    // half angles, sin^2 (a / 2) = (1 - cos a) / 2.
    Checks() = default;
    Checks (const Prototype& proto, double sampleRate, double p0) noexcept
    {
        const double f0 = proto.corner, top = bandTop (sampleRate);
        auto halfOf = [] (double p) { return 0.5 * (1.0 - std::sqrt (1.0 - p)); };
        const double pHalf = halfOf (p0), pEighth = halfOf (halfOf (pHalf));
        // Five eighths of the corner: sin (a/2 + a/8).
        const double sinSum = std::sqrt (pHalf * (1.0 - pEighth)) + std::sqrt ((1.0 - pHalf) * pEighth);
        const double above = 0.5 * (f0 + top);
        phi[0] = pEighth;
        phi[1] = sinSum * sinSum;
        phi[2] = phiOf (above, sampleRate);
        target[0] = proto.at (0.125 * f0);
        target[1] = proto.at (0.625 * f0);
        target[2] = proto.at (above);
    }

    // How far the section strays, as the larger of its ratio to the prototype and the inverse.
    double strayOf (const Biquad& b) const noexcept
    {
        double worst = 1.0;
        for (int k = 0; k < 3; ++k)
        {
            const double r = squaredAt (b, phi[k]) / target[k];
            worst = std::max (worst, r > 1.0 ? r : 1.0 / r);
        }
        return worst;
    }

    double phi[3] = {}, target[3] = {};
};

// The shelf whose poles sit below its corner (a low-shelf boost or a
// high-shelf cut): its other sign is the inverse of it. Near half the rate a
// shelf's fit through one set of points can swing or fail where another
// holds, so the sets are tried in turn and the one that strays least kept.
Biquad lowPoledShelf (const Prototype& proto, double sampleRate, int& route) noexcept
{
    const double f0 = proto.corner, top = bandTop (sampleRate);
    Biquad best;
    double bestStray = 1e300;
    route = shelfRoutes;
    if (f0 < 0.45 * sampleRate)
    {
        auto at = [&] (double f) { return Condition { phiOf (f, sampleRate), proto.at (f) }; };
        const Condition dc { 0.0, proto.at (0.0) };
        const double p0 = phiOf (f0, sampleRate), t0 = proto.at (f0);
        // Well below half the rate the fit around the corner always holds.
        const bool checked = f0 > 0.2 * sampleRate;
        const Checks checks = checked ? Checks (proto, sampleRate, p0) : Checks();
        const double closeEnough = 1.0116; // 0.05 dB of power
        const Condition corner { p0, t0 };
        const Condition half { 0.5 * (1.0 - std::sqrt (1.0 - p0)), proto.at (0.5 * f0) };
        // Each set only when the ones before it would not do.
        auto conditions = [&] (int k, Condition (&c)[5])
        {
            switch (k)
            {
                case 0:
                    c[1] = half;
                    c[2] = corner;
                    c[3] = { p0, t0, cornerSlope (proto, p0, sampleRate), true };
                    c[4] = at (upperPoint (f0, sampleRate));
                    break;
                case 1: c[1] = half; c[2] = at (0.75 * f0); c[3] = corner; c[4] = at (top); break;
                case 2: c[1] = at (f0 / 3.0); c[2] = at (2.0 * f0 / 3.0); c[3] = corner; c[4] = at (top); break;
                case 3: c[1] = at (0.25 * f0); c[2] = at (0.6 * f0); c[3] = corner; c[4] = at (top); break;
                default: c[1] = at (0.15 * f0); c[2] = half; c[3] = at (0.8 * f0); c[4] = corner; break;
            }
            c[0] = dc;
        };
        for (int k = 0; k < shelfRoutes && bestStray > closeEnough; ++k)
        {
            Condition c[5];
            conditions (k, c);
            Biquad b;
            if (! (fitFive (c, b) && minimumPhase (b)))
                continue;
            const double stray = checked ? checks.strayOf (b) : 1.0;
            if (stray < bestStray)
            {
                best = b;
                bestStray = stray;
                route = k;
            }
        }
        if (route < shelfRoutes)
            return best;
    }
    const double w0 = 2.0 * pi * f0 / sampleRate;
    double a1, a2;
    polesOf (proto.kind == Prototype::highShelf ? w0 * std::sqrt (proto.a) : w0 / std::sqrt (proto.a),
             1.0 / (2.0 * proto.q), a1, a2);
    const double fm = std::min (0.7 * f0, 0.4 * sampleRate);
    return matchThree (a1, a2, proto.at (0.0), proto.at (0.5 * sampleRate), phiOf (fm, sampleRate), proto.at (fm));
}
} // namespace

Biquad peak (double frequency, double gainDb, double q, double sampleRate, int* route) noexcept
{
    // A cut is the inverse of the boost: the pair stays mirror images.
    const Prototype boostProto { Prototype::bell, frequency, amplitudeOf (std::fabs (gainDb)), q };
    int taken = 0;
    const Biquad b = boost (boostProto, sampleRate, taken);
    if (route != nullptr)
        *route = taken;
    return gainDb < 0.0 ? inverse (b) : b;
}

Biquad shelf (double frequency, double gainDb, double slope, bool high, double sampleRate, int* route) noexcept
{
    const bool invert = high ? gainDb > 0.0 : gainDb < 0.0;
    const double g = invert ? -gainDb : gainDb;
    const double a = amplitudeOf (g);
    const double q = 1.0 / std::sqrt ((a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0);
    const Prototype proto { high ? Prototype::highShelf : Prototype::lowShelf, frequency, a, q };
    int taken = 0;
    const Biquad b = lowPoledShelf (proto, sampleRate, taken);
    if (route != nullptr)
        *route = taken;
    return invert ? inverse (b) : b;
}

Biquad firstOrder (double frequency, bool highPass, double sampleRate) noexcept
{
    if (! highPass)
    {
        // Squared magnitude (n0 + n1 phi) / (1 + d1 phi) through DC and two points in the band.
        const Prototype lp { Prototype::lowPass1, frequency };
        const double top = bandTop (sampleRate), m = std::min (frequency, top);
        const double f1 = 0.5 * m, p1 = phiOf (f1, sampleRate), t1 = lp.at (f1);
        const double p2 = phiOf (top, sampleRate), t2 = lp.at (top);
        // n0 = 1; n1 - t d1 = (t - 1) / phi at each point.
        const double r1 = (t1 - 1.0) / p1, r2 = (t2 - 1.0) / p2;
        const double d1 = (r1 - r2) / (t2 - t1);
        const double n1 = r1 + t1 * d1;
        // The pole's (1 - a1)^2 / (1 + a1)^2 is 1 + d1; the numerator's sum and difference follow.
        const double v2 = 1.0 + d1, atHalf = 1.0 + n1;
        if (std::isfinite (d1) && v2 > 0.0 && atHalf >= 0.0 && t2 != t1)
        {
            const double v = std::sqrt (v2);
            Biquad b;
            b.a1 = (1.0 - v) / (1.0 + v);
            const double sum = 1.0 + b.a1, difference = std::sqrt (atHalf) * (1.0 + b.a1);
            b.b0 = 0.5 * (sum + difference);
            b.b1 = 0.5 * (sum - difference);
            if (std::fabs (b.a1) < 1.0)
                return b;
        }
    }

    // The analogue pole, matched at DC and at half the rate.
    const Prototype proto { highPass ? Prototype::highPass1 : Prototype::lowPass1, frequency };
    const double pole = std::exp (-2.0 * pi * frequency / sampleRate);
    const double atHalfRate = (1.0 + pole) * std::sqrt (proto.at (0.5 * sampleRate));
    Biquad b;
    b.a1 = -pole;
    b.b0 = highPass ? 0.5 * atHalfRate : 0.5 * ((1.0 - pole) + atHalfRate);
    b.b1 = highPass ? -b.b0 : 0.5 * ((1.0 - pole) - atHalfRate);
    return b;
}

Biquad secondOrder (double frequency, double q, bool highPass, double sampleRate, const Biquad* ahead) noexcept
{
    const Prototype proto { highPass ? Prototype::highPass2 : Prototype::lowPass2, frequency, 1.0, q };
    const Prototype aheadProto { Prototype::lowPass1, frequency };
    if (! highPass)
    {
        // What this section must be for the pair to follow its prototype.
        auto target = [&] (double f)
        {
            const double t = proto.at (f);
            return ahead == nullptr || f <= 0.0 ? t : t * aheadProto.at (f) / squaredMagnitude (*ahead, f, sampleRate);
        };
        const double m = std::min (frequency, bandTop (sampleRate));
        const Condition c[5] = { { 0.0, 1.0 },
                                { phiOf (0.25 * m, sampleRate), target (0.25 * m) },
                                { phiOf (0.5 * m, sampleRate), target (0.5 * m) },
                                { phiOf (0.8 * m, sampleRate), target (0.8 * m) },
                                { phiOf (m, sampleRate), target (m) } };
        Biquad b;
        if (fitFive (c, b))
            return b;
    }

    // The analogue poles; a high-pass matched at its corner, a low-pass at DC
    // and its corner.
    const double f0 = std::min (frequency, 0.49 * sampleRate);
    double a1, a2;
    polesOf (2.0 * pi * f0 / sampleRate, 1.0 / (2.0 * q), a1, a2);
    const double d0 = squared (1.0 + a1 + a2), d1 = squared (1.0 - a1 + a2), d2 = -4.0 * a2;
    const double p = phiOf (f0, sampleRate);
    const double atCorner = d0 * (1.0 - p) + d1 * p + d2 * 4.0 * p * (1.0 - p);
    Biquad b;
    b.a1 = a1;
    b.a2 = a2;
    if (highPass)
    {
        b.b0 = q * std::sqrt (atCorner) / (4.0 * p);
        b.b1 = -2.0 * b.b0;
        b.b2 = b.b0;
    }
    else
    {
        const double m1 = std::max (0.0, (atCorner * q * q - d0 * (1.0 - p)) / p);
        b.b0 = 0.5 * (std::sqrt (d0) + std::sqrt (m1));
        b.b1 = std::sqrt (d0) - b.b0;
        b.b2 = 0.0;
    }
    return b;
}

} // namespace cs::matched
