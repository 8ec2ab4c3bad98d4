/*
 * Turns conditions on a section's squared magnitude into biquad coefficients and measures the
 * result. The work is done in phi, where numerator and denominator are each fixed by their values
 * at phi 0 and 1 plus a mixed term, the form squaredAt evaluates. matchThree keeps given poles and
 * solves only for the numerator, while fitFive solves a linear system for both. Each hands its
 * squared polynomials to numeratorOf to recover coefficients, and fitFive also requires stable
 * before accepting. Nothing is kept between calls.
 */
#include "SectionFit.h"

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
} // namespace

// sin x for 0 <= x <= pi / 2 from its series, to within a unit in the last
// place: the designs ask for it several times a section, and the library's
// sine is many times dearer.
double sineOfAQuarterTurn (double x) noexcept
{
    const double x2 = x * x;
    double sum = 0.0;
    // 1 / (2k + 1)! for k = 10 down to 1, alternating in sign.
    constexpr double c[10] = { 1.0 / 51090942171709440000.0,  -1.0 / 121645100408832000.0,
                               1.0 / 355687428096000.0,       -1.0 / 1307674368000.0,
                               1.0 / 6227020800.0,            -1.0 / 39916800.0,
                               1.0 / 362880.0,                -1.0 / 5040.0,
                               1.0 / 120.0,                   -1.0 / 6.0 };
    for (double k : c)
        sum = sum * x2 + k;
    // The leading x is added last, so rounding in the series touches only the smaller correction.
    return x + x * x2 * sum;
}

double phiOf (double frequency, double sampleRate) noexcept
{
    // Half the angular frequency: a quarter of the rate gives x = pi / 4 and phi = 0.5. Negative,
    // NaN or above half the rate goes to the library sine, since the series covers one quarter
    // turn.
    const double x = pi * frequency / sampleRate;
    return squared (x >= 0.0 && x <= 0.5 * pi ? sineOfAQuarterTurn (x) : std::sin (x));
}

double squaredMagnitude (const Biquad& s, double frequency, double sampleRate) noexcept
{
    const double w = 2.0 * pi * frequency / sampleRate;
    const double c1 = std::cos (w), s1 = std::sin (w), c2 = std::cos (2.0 * w), s2 = std::sin (2.0 * w);
    // The imaginary sums have their sign flipped, which the squaring below cancels.
    const double nr = s.b0 + s.b1 * c1 + s.b2 * c2, ni = s.b1 * s1 + s.b2 * s2;
    const double dr = 1.0 + s.a1 * c1 + s.a2 * c2, di = s.a1 * s1 + s.a2 * s2;
    return (nr * nr + ni * ni) / (dr * dr + di * di);
}

double squaredAt (const Biquad& s, double phi) noexcept
{
    // This is sin^2 w, zero at phi 0 and 1, so the ends depend only on the coefficient sums.
    const double q = 4.0 * phi * (1.0 - phi);
    const double num = squared (s.b0 + s.b1 + s.b2) * (1.0 - phi) + squared (s.b0 - s.b1 + s.b2) * phi - 4.0 * s.b0 * s.b2 * q;
    const double den = squared (1.0 + s.a1 + s.a2) * (1.0 - phi) + squared (1.0 - s.a1 + s.a2) * phi - 4.0 * s.a2 * q;
    return num / den;
}

bool stable (const Biquad& s) noexcept
{
    // Strict comparisons reject poles on the unit circle, and NaN coefficients too.
    return std::fabs (s.a2) < 1.0 && std::fabs (s.a1) < 1.0 + s.a2;
}

bool minimumPhase (const Biquad& s) noexcept
{
    if (! (s.b0 > 0.0))
        return false;
    const double c1 = s.b1 / s.b0, c2 = s.b2 / s.b0;
    // The tolerance admits zeros on the circle: 1, 2, 1 gives c1 = 2 and c2 = 1, which passes.
    return std::fabs (c2) <= 1.0 + 1e-12 && std::fabs (c1) <= 1.0 + c2 + 1e-12;
}

Biquad inverse (const Biquad& h) noexcept
{
    // Swaps numerator and denominator, then divides by b0 to make the new denominator lead with 1;
    // b0 must not be zero.
    return { 1.0 / h.b0, h.a1 / h.b0, h.a2 / h.b0, h.b1 / h.b0, h.b2 / h.b0 };
}

void polesOf (double w, double zeta, double& a1, double& a2) noexcept
{
    const double r = std::exp (-zeta * w);
    // a1 is minus the sum of the poles and a2 their product. Above zeta = 1 the pair is real and
    // the cosine becomes a cosh.
    a1 = zeta <= 1.0 ? -2.0 * r * std::cos (w * std::sqrt (1.0 - zeta * zeta))
                     : -2.0 * r * std::cosh (w * std::sqrt (zeta * zeta - 1.0));
    a2 = r * r;
}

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
    // b0 and b2 have sum w and product -m2 / 4, so they are roots of one quadratic. Taking the
    // root of larger size avoids cancellation, and b2 follows from the product.
    b.b0 = 0.5 * (w + (w >= 0.0 ? 1.0 : -1.0) * std::sqrt (disc));
    b.b1 = 0.5 * (r0 - r1);
    b.b2 = b.b0 != 0.0 ? -m2 / (4.0 * b.b0) : 0.0;
    return ok;
}

Biquad matchThree (double a1, double a2, double t0, double tn, double pm, double tm) noexcept
{
    const double d0 = squared (1.0 + a1 + a2), d1 = squared (1.0 - a1 + a2), d2 = -4.0 * a2;
    const double dm = d0 * (1.0 - pm) + d1 * pm + d2 * 4.0 * pm * (1.0 - pm);
    const double m0 = d0 * t0, m1 = d1 * tn;
    Biquad b;
    b.a1 = a1;
    b.a2 = a2;
    // The mixed term is what tm still needs after the end values, so pm must lie strictly between
    // 0 and 1. With a1 = a2 = 0, t0 = tn = 1, pm = 0.5 and tm = 4 it is 3, giving b0 = 1.5, b1 =
    // 0, b2 = -0.5.
    numeratorOf (m0, m1, (tm * dm - m0 * (1.0 - pm) - m1 * pm) / (4.0 * pm * (1.0 - pm)), b);
    return b;
}

bool fitFive (const Condition (&c)[5], Biquad& out) noexcept
{
    const double n0 = c[0].t;
    // The other four in n1, n2, d1, d2, each row [1, ., ., . | .]: a value's
    // row divided through by its phi.
    double m[4][4];
    for (int i = 0; i < 4; ++i)
    {
        const double p = c[i + 1].phi, t = c[i + 1].t, dt = c[i + 1].dt;
        // A slope row imposes only the derivative, using t as the known value there; matching both
        // takes two conditions at the same phi. A value row needs a nonzero phi.
        if (c[i + 1].slope)
        {
            m[i][0] = 2.0 * p;
            m[i][1] = -(t + dt * p);
            m[i][2] = -(2.0 * t * p + dt * p * p);
            m[i][3] = dt;
        }
        else
        {
            m[i][0] = p;
            m[i][1] = -t;
            m[i][2] = -t * p;
            m[i][3] = (t - n0) / p;
        }
    }
    // n1's column is all ones: the first row taken from the others leaves
    // three equations in n2, d1, d2.
    double e[3][4];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            e[i][j] = m[i + 1][j] - m[0][j];
    for (int col = 0; col < 3; ++col)
    {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::fabs (e[r][col]) > std::fabs (e[pivot][col]))
                pivot = r;
        // Written as a negation so that a NaN pivot fails as well as a vanishing one.
        if (! (std::fabs (e[pivot][col]) > 1e-300))
            return false;
        if (pivot != col)
            std::swap (e[col], e[pivot]);
        for (int r = col + 1; r < 3; ++r)
        {
            const double k = e[r][col] / e[col][col];
            for (int j = col + 1; j < 4; ++j)
                e[r][j] -= k * e[col][j];
        }
    }
    double u[4];
    for (int r = 2; r >= 0; --r)
    {
        double sum = e[r][3];
        for (int j = r + 1; j < 3; ++j)
            sum -= e[r][j] * u[j + 1];
        u[r + 1] = sum / e[r][r];
    }
    u[0] = m[0][3] - m[0][0] * u[1] - m[0][1] * u[2] - m[0][2] * u[3];
    const double n1 = u[0], n2 = u[1], d1 = u[2], d2 = u[3];

    Biquad num, den;
    // The phi^2 coefficient equals -4 times the mixed term, hence the division by -4. The
    // denominator is factored the same way, then scaled to lead with 1.
    if (! numeratorOf (n0, n0 + n1 + n2, -n2 / 4.0, num) || ! numeratorOf (1.0, 1.0 + d1 + d2, -d2 / 4.0, den)
        || ! (den.b0 > 0.0))
        return false;
    out = { num.b0 / den.b0, num.b1 / den.b0, num.b2 / den.b0, den.b1 / den.b0, den.b2 / den.b0 };
    return std::isfinite (out.b0) && std::isfinite (out.b1) && std::isfinite (out.b2) && stable (out);
}

} // namespace cs::matched
