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

namespace
{
const cs::HalfBandDesign* const designsInUse[] = { &cs::oversamplingUp, &cs::oversamplingDown,
                                                   &cs::oversamplingDownFine, &cs::oversamplingFour,
                                                   &cs::oversamplingEight };

// Runs both through the same blocks and requires the same bits.
void checkUnrolledAgainstPlain (cs::HalfBandOversampler& unrolled, cs::HalfBandOversampler& plain);
} // namespace

TEST (HalfBandOversampler, TheDesignsInUseRunUnrolled)
{
    // The unrolled chain is compiled for a few shapes of design; a design
    // with another count of sections would quietly fall back to the slower loop.
    for (const auto* d : designsInUse)
    {
        cs::HalfBandOversampler o;
        cs::designOversampler (o, *d, *d);
        EXPECT_TRUE (o.runsUnrolled()) << "a design of " << d->count
                                       << " coefficients no longer fits the unrolled chain";
        EXPECT_LE (d->count, cs::HalfBandOversampler::maxStages);
    }
}

// Each design keeps the stop band it was made for: a tone anywhere in it,
// coming down, is that far under where it went in.
TEST (HalfBandOversampler, EachDesignHoldsItsStopBand)
{
    for (const auto* d : designsInUse)
    {
        const double stopStart = 0.25 + 0.5 * d->transitionWidth; // of the higher rate
        for (double f = stopStart; f < 0.5; f += (0.5 - stopStart) / 7.0)
        {
            cs::HalfBandOversampler o;
            cs::designOversampler (o, *d, *d);
            std::vector<float> frames (4 * length), left (length), right (length);
            for (int i = 0; i < 2 * length; ++i)
                frames[(size_t) (2 * i)] = frames[(size_t) (2 * i + 1)] = (float) std::sin (2.0 * M_PI * f * i);
            o.down (frames.data(), length, left.data(), right.data());
            float peak = 0.0f;
            for (int i = length / 2; i < length; ++i)
                peak = std::max (peak, std::fabs (left[(size_t) i]));
            EXPECT_LT (20.0 * std::log10 (peak + 1e-30), -d->stopbandDb + 0.5)
                << d->count << " coefficients, a tone at " << f << " of the rate";
        }
    }
}

TEST (HalfBandOversampler, UnrolledChainEqualsThePlainLoopToTheBit)
{
    cs::HalfBandOversampler unrolled, plain;
    cs::designOversampler (unrolled);
    cs::designOversampler (plain);
    plain.usePlainChain (true);
    checkUnrolledAgainstPlain (unrolled, plain);
}

// Every shape in use (one to four sections, with and without the even
// chain's extra one), and the interleaved form of each step.
TEST (HalfBandOversampler, EveryShapeUnrolledEqualsThePlainLoopToTheBit)
{
    for (const auto* d : designsInUse)
    {
        cs::HalfBandOversampler unrolled, plain;
        cs::designOversampler (unrolled, *d, *d);
        cs::designOversampler (plain, *d, *d);
        plain.usePlainChain (true);
        checkUnrolledAgainstPlain (unrolled, plain);

        // Frames in and out interleaved: the same samples as the two sides apart.
        cs::HalfBandOversampler apart, interleaved;
        cs::designOversampler (apart, *d, *d);
        cs::designOversampler (interleaved, *d, *d);
        const auto left = noise (length, 5), right = noise (length, 6);
        std::vector<float> frames (2 * length), twiceA (4 * length), twiceB (4 * length);
        for (int i = 0; i < length; ++i)
        {
            frames[(size_t) (2 * i)] = left[(size_t) i];
            frames[(size_t) (2 * i + 1)] = right[(size_t) i];
        }
        apart.up (left.data(), right.data(), length, twiceA.data());
        interleaved.upFrames (frames.data(), length, twiceB.data());
        ASSERT_EQ (twiceA, twiceB) << d->count << " coefficients";
        std::vector<float> outLeft (length), outRight (length), outFrames (2 * length);
        apart.down (twiceA.data(), length, outLeft.data(), outRight.data());
        interleaved.downFrames (twiceB.data(), length, outFrames.data());
        for (int i = 0; i < length; ++i)
        {
            ASSERT_EQ (outFrames[(size_t) (2 * i)], outLeft[(size_t) i]) << i;
            ASSERT_EQ (outFrames[(size_t) (2 * i + 1)], outRight[(size_t) i]) << i;
        }
    }
}

namespace
{
void checkUnrolledAgainstPlain (cs::HalfBandOversampler& unrolled, cs::HalfBandOversampler& plain)
{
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
} // namespace
