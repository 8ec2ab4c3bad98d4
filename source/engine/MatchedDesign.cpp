#include "MatchedDesign.h"

#include <algorithm>
#include <cmath>

namespace cs::matched
{

namespace
{
constexpr double pi = 3.14159265358979323846;

double squared (double x) noexcept
{
    return x * x;
}

// sin^2 (w / 2): every section's squared magnitude is a ratio of quadratics in it.
double phiOf (double frequency, double sampleRate) noexcept
{
    return squared (std::sin (pi * frequency / sampleRate));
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

double squaredMagnitude (const Biquad& s, double frequency, double sampleRate) noexcept
{
    const double w = 2.0 * pi * frequency / sampleRate;
    const double c1 = std::cos (w), s1 = std::sin (w), c2 = std::cos (2.0 * w), s2 = std::sin (2.0 * w);
    const double nr = s.b0 + s.b1 * c1 + s.b2 * c2, ni = s.b1 * s1 + s.b2 * s2;
    const double dr = 1.0 + s.a1 * c1 + s.a2 * c2, di = s.a1 * s1 + s.a2 * s2;
    return (nr * nr + ni * ni) / (dr * dr + di * di);
}

bool stable (const Biquad& s) noexcept
{
    return std::fabs (s.a2) < 1.0 && std::fabs (s.a1) < 1.0 + s.a2;
}

// Zeros inside the unit circle, so that the inverse section is stable too.
bool minimumPhase (const Biquad& s) noexcept
{
    if (! (s.b0 > 0.0))
        return false;
    const double c1 = s.b1 / s.b0, c2 = s.b2 / s.b0;
    return std::fabs (c2) <= 1.0 + 1e-12 && std::fabs (c1) <= 1.0 + c2 + 1e-12;
}

Biquad inverse (const Biquad& h) noexcept
{
    return { 1.0 / h.b0, h.a1 / h.b0, h.a2 / h.b0, h.b1 / h.b0, h.b2 / h.b0 };
}

// The analogue pole pair of natural frequency w (radians per sample) and
// damping zeta, by impulse invariance.
void polesOf (double w, double zeta, double& a1, double& a2) noexcept
{
    const double r = std::exp (-zeta * w);
    a1 = zeta <= 1.0 ? -2.0 * r * std::cos (w * std::sqrt (1.0 - zeta * zeta))
                     : -2.0 * r * std::cosh (w * std::sqrt (zeta * zeta - 1.0));
    a2 = r * r;
}

// A numerator from its squared magnitude at DC (m0), at half the rate (m1)
// and m2 = -4 b0 b2. False, with the nearest numerator, when none has them.
bool numeratorOf (double m0, double m1, double m2, Biquad& b) noexcept
{
    bool ok = m0 >= 0.0 && m1 >= 0.0;
    const double r0 = std::sqrt (std::max (m0, 0.0));
    double r1 = std::sqrt (std::max (m1, 0.0));
    double w = 0.5 * (r0 + r1), disc = w * w + m2;
    if (disc < 0.0)
    {
        // Zeros on the real axis between DC and half the rate: N(-1) has the other sign.
        const double w2 = 0.5 * (r0 - r1), disc2 = w2 * w2 + m2;
        if (disc2 >= 0.0)
        {
            r1 = -r1;
            w = w2;
            disc = disc2;
        }
        else
        {
            disc = 0.0;
            ok = false;
        }
    }
    b.b0 = 0.5 * (w + (w >= 0.0 ? 1.0 : -1.0) * std::sqrt (disc));
    b.b1 = 0.5 * (r0 - r1);
    b.b2 = b.b0 != 0.0 ? -m2 / (4.0 * b.b0) : 0.0;
    return ok;
}

// Keeps poles a1, a2 and matches the squared magnitude t0 at DC, tn at half
// the rate and tm where sin^2 (w / 2) = pm.
Biquad matchThree (double a1, double a2, double t0, double tn, double pm, double tm) noexcept
{
    const double d0 = squared (1.0 + a1 + a2), d1 = squared (1.0 - a1 + a2), d2 = -4.0 * a2;
    const double dm = d0 * (1.0 - pm) + d1 * pm + d2 * 4.0 * pm * (1.0 - pm);
    const double m0 = d0 * t0, m1 = d1 * tn;
    Biquad b;
    b.a1 = a1;
    b.a2 = a2;
    numeratorOf (m0, m1, (tm * dm - m0 * (1.0 - pm) - m1 * pm) / (4.0 * pm * (1.0 - pm)), b);
    return b;
}

// One condition on the squared magnitude: its value t at phi, or with
// `slope`, also its derivative dt by phi there.
struct Condition
{
    double phi, t, dt = 0.0;
    bool slope = false;
};

// The section whose squared magnitude (n0 + n1 phi + n2 phi^2) / (1 + d1 phi + d2 phi^2)
// meets five conditions, the first its value at DC (which is n0). False when
// none does, or it is not a stable section.
bool fitFive (const Condition (&c)[5], Biquad& out) noexcept
{
    const double n0 = c[0].t;
    // The other four in n1, n2, d1, d2; a value's row divided through by its phi.
    double m[4][5];
    for (int i = 0; i < 4; ++i)
    {
        const double p = c[i + 1].phi, t = c[i + 1].t, dt = c[i + 1].dt;
        const double value[5] = { 1.0, p, -t, -t * p, (t - n0) / p };
        const double slope[5] = { 1.0, 2.0 * p, -(t + dt * p), -(2.0 * t * p + dt * p * p), dt };
        std::copy (c[i + 1].slope ? slope : value, (c[i + 1].slope ? slope : value) + 5, m[i]);
    }
    for (int col = 0; col < 4; ++col)
    {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs (m[r][col]) > std::fabs (m[pivot][col]))
                pivot = r;
        if (! (std::fabs (m[pivot][col]) > 1e-300))
            return false;
        if (pivot != col)
            std::swap (m[col], m[pivot]);
        for (int r = col + 1; r < 4; ++r)
        {
            const double k = m[r][col] / m[col][col];
            for (int j = col + 1; j < 5; ++j)
                m[r][j] -= k * m[col][j];
        }
    }
    double u[4];
    for (int r = 3; r >= 0; --r)
    {
        double sum = m[r][4];
        for (int j = r + 1; j < 4; ++j)
            sum -= m[r][j] * u[j];
        u[r] = sum / m[r][r];
    }
    const double n1 = u[0], n2 = u[1], d1 = u[2], d2 = u[3];

    Biquad num, den;
    if (! numeratorOf (n0, n0 + n1 + n2, -n2 / 4.0, num) || ! numeratorOf (1.0, 1.0 + d1 + d2, -d2 / 4.0, den)
        || ! (den.b0 > 0.0))
        return false;
    out = { num.b0 / den.b0, num.b1 / den.b0, num.b2 / den.b0, den.b1 / den.b0, den.b2 / den.b0 };
    return std::isfinite (out.b0) && std::isfinite (out.b1) && std::isfinite (out.b2) && stable (out);
}

// The prototype's derivative by phi at `frequency`.
double slopeAt (const Prototype& proto, double frequency, double sampleRate) noexcept
{
    const double h = 1e-4 * frequency;
    return (proto.at (frequency + h) - proto.at (frequency - h)) /
           (phiOf (frequency + h, sampleRate) - phiOf (frequency - h, sampleRate));
}

// Where the fits look beyond the corner: most of the way to the top of the
// band, or, for a corner at the top, half way to half the rate.
double upperPoint (double corner, double sampleRate) noexcept
{
    const double top = bandTop (sampleRate);
    return corner < 0.9 * top ? corner + 0.85 * (top - corner)
                              : std::min (0.49 * sampleRate, corner + 0.5 * (0.5 * sampleRate - corner));
}

// A bell or shelf through DC, half the corner, the corner with its slope and
// the upper point; failing that, through DC, half, three quarters and all of
// the corner, and the top of the band. A corner above the band is fitted
// through points spread over it.
bool fitAroundCorner (const Prototype& proto, double sampleRate, Biquad& out) noexcept
{
    const double f0 = proto.corner, top = bandTop (sampleRate);
    auto at = [&] (double f) { return Condition { phiOf (f, sampleRate), proto.at (f) }; };
    const Condition dc { 0.0, proto.at (0.0) };
    if (! (f0 < 0.45 * sampleRate))
    {
        const Condition c[5] = { dc, at (0.3 * top), at (0.6 * top), at (0.85 * top), at (top) };
        return fitFive (c, out) && minimumPhase (out);
    }
    const double p0 = phiOf (f0, sampleRate), t0 = proto.at (f0);
    // Half the corner's angle: sin^2 (a / 2) = (1 - cos a) / 2.
    const Condition half { 0.5 * (1.0 - std::sqrt (1.0 - p0)), proto.at (0.5 * f0) };
    // A bell peaks at its corner, so its slope there is zero.
    const double slope = proto.kind == Prototype::bell ? 0.0 : slopeAt (proto, f0, sampleRate);
    const Condition c[5] = { dc, half, { p0, t0 }, { p0, t0, slope, true }, at (upperPoint (f0, sampleRate)) };
    if (fitFive (c, out) && minimumPhase (out))
        return true;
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

Biquad boost (const Prototype& proto, double sampleRate) noexcept
{
    Biquad b;
    if (fitAroundCorner (proto, sampleRate, b))
        return b;
    return boostWithAnaloguePoles (proto, sampleRate);
}

// The shelf whose poles sit below its corner (a low-shelf boost or a
// high-shelf cut): its other sign is the inverse of it.
Biquad lowPoledShelf (const Prototype& proto, double sampleRate) noexcept
{
    Biquad b;
    if (fitAroundCorner (proto, sampleRate, b))
        return b;
    const double w0 = 2.0 * pi * proto.corner / sampleRate;
    double a1, a2;
    polesOf (proto.kind == Prototype::highShelf ? w0 * std::sqrt (proto.a) : w0 / std::sqrt (proto.a),
             1.0 / (2.0 * proto.q), a1, a2);
    const double fm = std::min (0.7 * proto.corner, 0.4 * sampleRate);
    return matchThree (a1, a2, proto.at (0.0), proto.at (0.5 * sampleRate), phiOf (fm, sampleRate), proto.at (fm));
}
} // namespace

Biquad peak (double frequency, double gainDb, double q, double sampleRate) noexcept
{
    // A cut is the inverse of the boost: the pair stays mirror images.
    const Prototype boostProto { Prototype::bell, frequency, std::pow (10.0, std::fabs (gainDb) / 40.0), q };
    const Biquad b = boost (boostProto, sampleRate);
    return gainDb < 0.0 ? inverse (b) : b;
}

Biquad shelf (double frequency, double gainDb, double slope, bool high, double sampleRate) noexcept
{
    const bool invert = high ? gainDb > 0.0 : gainDb < 0.0;
    const double g = invert ? -gainDb : gainDb;
    const double a = std::pow (10.0, g / 40.0);
    const double q = 1.0 / std::sqrt ((a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0);
    const Prototype proto { high ? Prototype::highShelf : Prototype::lowShelf, frequency, a, q };
    const Biquad b = lowPoledShelf (proto, sampleRate);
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
