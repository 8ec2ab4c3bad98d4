// The dry signal's path: the oversampler's filters without the preamp.

#include "DryPath.h"
#include "OversamplerDesign.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

// The dry path (up and straight down in one pass) gives the samples of up
// then down bit for bit, across blocks and a silence; and its delay is the
// phase delay a tone really shows.
TEST (DryPath, UpDownIsUpThenDownAndItsDelayIsMeasured)
{
    cs::HalfBandOversampler apart, together;
    cs::designOversampler (apart);
    cs::designOversampler (together);
    juce::Random random (4);
    std::vector<float> twice (4 * 512), left (512), right (512);
    for (int block = 0; block < 30; ++block)
    {
        const int n = 1 + random.nextInt (512);
        std::vector<float> l ((size_t) n), r ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            const bool silent = block >= 10 && block < 20;
            l[(size_t) i] = silent ? 0.0f : random.nextFloat() * 2.0f - 1.0f;
            r[(size_t) i] = silent ? 0.0f : 0.5f * std::sin (0.01f * (float) i);
        }
        apart.up (l.data(), r.data(), n, twice.data());
        apart.down (twice.data(), n, left.data(), right.data());
        together.upDown (l.data(), r.data(), n);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ (l[(size_t) i], left[(size_t) i]) << block << " " << i;
            ASSERT_EQ (r[(size_t) i], right[(size_t) i]) << block << " " << i;
        }
    }

    for (double f : { 0.01, 1000.0 / 48000.0, 0.1, 0.3, 0.4 })
    {
        cs::HalfBandOversampler filters;
        cs::designOversampler (filters);
        const int n = 16384;
        std::vector<float> l ((size_t) n), r ((size_t) n);
        for (int i = 0; i < n; ++i)
            l[(size_t) i] = r[(size_t) i] = (float) std::sin (2.0 * M_PI * f * i);
        const std::vector<float> in = l;
        filters.upDown (l.data(), r.data(), n);
        std::complex<double> a, b;
        for (int i = n / 2; i < n; ++i)
        {
            const auto e = std::polar (1.0, -2.0 * M_PI * f * i);
            a += (double) in[(size_t) i] * e;
            b += (double) l[(size_t) i] * e;
        }
        // Compare as phases, so a whole cycle either way does not matter.
        const double measured = std::arg (b / a), predicted = -2.0 * M_PI * f * filters.delayAt (f);
        EXPECT_NEAR (std::remainder (measured - predicted, 2.0 * M_PI), 0.0, 1e-3) << f;
        EXPECT_NEAR (std::abs (b / a), 1.0, 1e-3) << f; // a pass-through in the band
    }
}

// Stopped while nothing listens, the path comes back as if it had run all
// along: after its warm-up its samples are the always-running path's, at
// every quality.
TEST (DryPath, ComesBackAsIfItHadNeverStopped)
{
    for (cs::Quality q : { cs::Quality::twice, cs::Quality::four, cs::Quality::eight })
    {
        cs::DryPath always, sometimes;
        always.filters().choose (q);
        sometimes.filters().choose (q);
        always.reset();
        sometimes.reset();
        juce::Random random (21);
        int pos = 0;
        for (int block = 0; block < 80; ++block)
        {
            const int n = 1 + random.nextInt (700);
            std::vector<float> l ((size_t) n), r ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                l[(size_t) i] = 0.5f * (float) std::sin (0.031 * (pos + i)) + 0.3f * (random.nextFloat() - 0.5f);
                r[(size_t) i] = 0.4f * (float) std::sin (0.17 * (pos + i));
            }
            pos += n;
            auto l2 = l, r2 = r;
            always.process (l.data(), r.data(), n, true);
            const bool needed = (block / 10) % 2 == 1; // off and on in stretches of ten blocks
            sometimes.process (l2.data(), r2.data(), n, needed);
            if (needed)
                for (int i = 0; i < n; ++i)
                {
                    ASSERT_NEAR (l2[(size_t) i], l[(size_t) i], 1e-6f) << (int) q << " " << block << " " << i;
                    ASSERT_NEAR (r2[(size_t) i], r[(size_t) i], 1e-6f) << (int) q << " " << block << " " << i;
                }
        }
    }
}

// At every quality the chain's up and down with nothing between is a
// pass-through in the band, delayed by what it says.
TEST (DryPath, EveryQualitysDelayIsMeasured)
{
    for (cs::Quality q : { cs::Quality::twice, cs::Quality::four, cs::Quality::eight })
        for (double f : { 0.01, 1000.0 / 48000.0, 0.1, 0.3, 0.4 })
        {
            cs::OversamplingChain chain;
            chain.choose (q);
            const int n = 16384;
            std::vector<float> l ((size_t) n), r ((size_t) n);
            for (int i = 0; i < n; ++i)
                l[(size_t) i] = r[(size_t) i] = (float) std::sin (2.0 * M_PI * f * i);
            const std::vector<float> in = l;
            chain.upDown (l.data(), r.data(), n);
            std::complex<double> a, b;
            for (int i = n / 2; i < n; ++i)
            {
                const auto e = std::polar (1.0, -2.0 * M_PI * f * i);
                a += (double) in[(size_t) i] * e;
                b += (double) l[(size_t) i] * e;
            }
            const double measured = std::arg (b / a), predicted = -2.0 * M_PI * f * chain.delayAt (f);
            EXPECT_NEAR (std::remainder (measured - predicted, 2.0 * M_PI), 0.0, 1e-3) << (int) q << " " << f;
            EXPECT_NEAR (std::abs (b / a), 1.0, 1e-3) << (int) q << " " << f;
        }
}
