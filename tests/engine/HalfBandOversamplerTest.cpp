// The oversampler's four-lane filters against a plain one-sample-at-a-time
// polyphase half-band, and its unrolled chain against its plain loop.

#include "HalfBandOversampler.h"
#include "OversamplerDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// The textbook polyphase form on one side, in double: the even chain makes
// the even output samples, the odd chain the odd ones; coming down, the
// output is half the sum of the even chain's and the delayed odd chain's.
struct PlainChain
{
    std::vector<double> a, m;

    PlainChain (const float* coefficients, int count)
    {
        a.assign (coefficients, coefficients + count);
        m.assign (a.size(), 0.0);
    }

    double operator() (double x)
    {
        for (size_t k = 0; k < a.size(); ++k)
        {
            const double y = a[k] * x + m[k];
            m[k] = x - a[k] * y;
            x = y;
        }
        return x;
    }
};

struct PlainHalfBand
{
    PlainChain even, odd;

    explicit PlainHalfBand (const cs::HalfBandDesign& d)
        : even (d.coefficients, d.count - d.count / 2), odd (d.coefficients + (d.count - d.count / 2), d.count / 2)
    {
    }
};

std::vector<float> noise (int n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = u (random);
    return x;
}

constexpr int length = 4096;
// The float lanes against the double reference: rounding of a few
// all-pass sections on signals of magnitude one.
constexpr double tolerance = 2.0e-6;
} // namespace

TEST (HalfBandOversampler, UpAndDownMatchThePlainPolyphaseForm)
{
    cs::HalfBandOversampler o;
    cs::designOversampler (o);
    const auto left = noise (length, 1), right = noise (length, 2);
    std::vector<float> twice (4 * length), outLeft (length), outRight (length);
    o.up (left.data(), right.data(), length, twice.data());
    o.down (twice.data(), length, outLeft.data(), outRight.data());

    for (int side = 0; side < 2; ++side)
    {
        const auto& x = side == 0 ? left : right;
        const auto& out = side == 0 ? outLeft : outRight;
        PlainHalfBand up (cs::oversamplingUp), down (cs::oversamplingDown);
        double heldOdd = 0.0;
        double worstUp = 0.0, worstDown = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double evenFrame = up.even (x[(size_t) i]), oddFrame = up.odd (x[(size_t) i]);
            worstUp = std::max (worstUp, std::fabs (evenFrame - twice[(size_t) (4 * i + side)]));
            worstUp = std::max (worstUp, std::fabs (oddFrame - twice[(size_t) (4 * i + 2 + side)]));
            // Down from the oversampler's own frames, so that each filter is checked on its own.
            const double evenOut = down.even (twice[(size_t) (4 * i + side)]);
            const double expected = 0.5 * (evenOut + heldOdd);
            heldOdd = down.odd (twice[(size_t) (4 * i + 2 + side)]);
            worstDown = std::max (worstDown, std::fabs (expected - out[(size_t) i]));
        }
        EXPECT_LT (worstUp, tolerance) << "side " << side;
        EXPECT_LT (worstDown, tolerance) << "side " << side;
    }
}

TEST (HalfBandOversampler, TheDesignsInUseRunUnrolled)
{
    // The unrolled chain is compiled for one shape of design; a design with
    // another count of sections would quietly fall back to the slower loop.
    cs::HalfBandOversampler o;
    cs::designOversampler (o);
    EXPECT_TRUE (o.runsUnrolled()) << "the oversampling filters no longer fit the unrolled chain: "
                                   << cs::oversamplingUp.count << " coefficients up, " << cs::oversamplingDown.count
                                   << " down";
    for (const auto* d : { &cs::oversamplingUp, &cs::oversamplingDown })
        EXPECT_LE (d->count, cs::HalfBandOversampler::maxStages);
}

TEST (HalfBandOversampler, UnrolledChainEqualsThePlainLoopToTheBit)
{
    cs::HalfBandOversampler unrolled, plain;
    cs::designOversampler (unrolled);
    cs::designOversampler (plain);
    plain.usePlainChain (true);

    // Blocks of uneven lengths, so that memories carry across calls.
    const auto left = noise (length, 3), right = noise (length, 4);
    std::vector<float> twiceA (4 * length), twiceB (4 * length);
    std::vector<float> a[2] = { std::vector<float> (length), std::vector<float> (length) };
    std::vector<float> b[2] = { std::vector<float> (length), std::vector<float> (length) };
    std::vector<float> c[2] = { left, right }, d[2] = { left, right };
    for (int start = 0, n = 1; start < length; start += n, n = n * 3 % 509 + 1)
    {
        n = std::min (n, length - start);
        unrolled.up (left.data() + start, right.data() + start, n, twiceA.data() + 4 * start);
        plain.up (left.data() + start, right.data() + start, n, twiceB.data() + 4 * start);
        unrolled.down (twiceA.data() + 4 * start, n, a[0].data() + start, a[1].data() + start);
        plain.down (twiceB.data() + 4 * start, n, b[0].data() + start, b[1].data() + start);
    }
    EXPECT_EQ (twiceA, twiceB);
    EXPECT_EQ (a[0], b[0]);
    EXPECT_EQ (a[1], b[1]);

    unrolled.reset();
    plain.reset();
    unrolled.upDown (c[0].data(), c[1].data(), length);
    plain.upDown (d[0].data(), d[1].data(), length);
    EXPECT_EQ (c[0], d[0]);
    EXPECT_EQ (c[1], d[1]);
}
