#include "DeskTable.h"
#include "Preamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double fs2 = 96000.0; // the preamp runs at twice a 48 kHz host rate

std::vector<float> runPreamp (int desk, float drive, const std::vector<float>& input, cs::ColourSums& colour)
{
    cs::Preamp preamp;
    preamp.reset (fs2);
    cs::Params p;
    p.desk = desk;
    p.drive = drive;
    const cs::Tolerances neutral;
    // Both sides get the input; the left one is returned.
    std::vector<float> frames (2 * input.size());
    for (size_t i = 0; i < input.size(); ++i)
        frames[2 * i] = frames[2 * i + 1] = input[i];
    for (size_t pos = 0; pos < input.size(); pos += 1024)
    {
        const int n = (int) std::min<size_t> (1024, input.size() - pos);
        preamp.process (frames.data() + 2 * pos, n, cs::desk (desk), p, neutral, colour);
    }
    std::vector<float> out (input.size());
    for (size_t i = 0; i < input.size(); ++i)
        out[i] = frames[2 * i];
    return out;
}
} // namespace

TEST (Preamp, DeEmphasisUndoesTheLowBoostAtDc)
{
    // "Melbourn 80" lifts the lows by 2.2x before its curve and takes them back after.
    std::vector<float> dc ((size_t) fs2, 0.01f);
    cs::ColourSums colour;
    const auto out = runPreamp (1, 0.0f, dc, colour);
    EXPECT_NEAR (out.back(), 0.01f, 0.01f * 0.005f);
    EXPECT_GT (std::fabs (out[10] - 0.01f), std::fabs (out.back() - 0.01f)) << "it settles towards the input";
}

TEST (Preamp, ColourIsTheDistortionBelowTheSignal)
{
    std::vector<float> sine ((size_t) fs2 / 10);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * (float) std::sin (2.0 * M_PI * 1000.0 * (double) i / fs2);

    cs::ColourSums clean, driven;
    runPreamp (5, 0.0f, sine, clean);
    runPreamp (5, 24.0f, sine, driven);
    EXPECT_LT (clean.db(), driven.db());
    EXPECT_GT (driven.db(), -15.0f);

    cs::ColourSums silent;
    runPreamp (0, 12.0f, std::vector<float> (1000, 0.0f), silent);
    EXPECT_EQ (silent.db(), -100.0f);
}

TEST (Preamp, HardKneeCurveLimitsWithoutBlowingUp)
{
    // "AutoPro 550" (knee 3) driven far past its ceiling stays bounded and finite.
    std::vector<float> loud (20000);
    for (size_t i = 0; i < loud.size(); ++i)
        loud[i] = (float) std::sin (2.0 * M_PI * 200.0 * (double) i / fs2);
    cs::ColourSums colour;
    const auto out = runPreamp (2, 24.0f, loud, colour);
    float peak = 0.0f;
    for (float v : out)
    {
        ASSERT_TRUE (std::isfinite (v));
        peak = std::max (peak, std::fabs (v));
    }
    EXPECT_LT (peak, 0.2f) << "the output is the limited curve divided by the drive gain";
}

// Automated drive glides instead of stepping once a block: a driven sine's
// level changes without a jump, and the block size does not matter.
TEST (Preamp, DriveGlidesInsteadOfSteppingWithTheBlock)
{
    constexpr int total = 16384, change = 8192;
    auto render = [] (int block)
    {
        cs::Preamp preamp;
        preamp.reset (fs2);
        cs::Params p;
        p.desk = 5; // "Sol 69", tanh
        std::vector<float> frames (2 * total);
        for (int i = 0; i < total; ++i)
            frames[2 * (size_t) i] = frames[2 * (size_t) i + 1] = 0.5f * (float) std::sin (2.0 * M_PI * 500.0 * i / fs2);
        cs::ColourSums colour;
        for (int pos = 0; pos < total; pos += block)
        {
            p.drive = pos >= change ? 18.0f : 0.0f;
            preamp.process (frames.data() + 2 * pos, std::min (block, total - pos), cs::desk (5), p, cs::Tolerances(),
                            colour);
        }
        std::vector<float> left (total);
        for (int i = 0; i < total; ++i)
            left[(size_t) i] = frames[2 * (size_t) i];
        return left;
    };

    const auto out = render (256);
    // The second difference shows a jump wherever it lands on the sine.
    auto largestBend = [&out] (int from, int to)
    {
        float most = 0.0f;
        for (int i = from; i < to; ++i)
            most = std::max (most, std::fabs (out[(size_t) i] - 2.0f * out[(size_t) i - 1] + out[(size_t) i - 2]));
        return most;
    };
    const float own = std::max (largestBend (change / 2, change), largestBend (total - 4000, total));
    EXPECT_LE (largestBend (change - 100, change + 4000), own * 1.02f);

    const auto small = render (32);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR (small[i], out[i], 1e-6f) << "frame " << i;
}

// Silence in is silence out on every desk, whatever the bias, the Drift and
// the drive: the offset removed is the curve's own at the bias.
TEST (Preamp, SilenceStaysExactlySilentOnEveryDesk)
{
    for (int d = 0; d < 6; ++d)
        for (float drive : { -12.0f, 0.0f, 24.0f })
            for (uint32_t seed : { 1u, 99u, 123456u })
            {
                cs::Preamp preamp;
                preamp.reset (fs2);
                cs::Params p;
                p.desk = d;
                p.drive = drive;
                const auto tol = cs::Tolerances::make (seed, 1.0f);
                std::vector<float> frames (2048, 0.0f);
                cs::ColourSums colour;
                preamp.process (frames.data(), 1024, cs::desk (d), p, tol, colour);
                for (float v : frames)
                    ASSERT_EQ (v, 0.0f) << cs::desk (d).name << " drive " << drive << " seed " << seed;
            }
}

namespace
{
// Both sides different (noise and two sines, peaks near -1 dBFS), in blocks
// of uneven lengths, with a drive change mid-way that glides, through a
// preamp with a desk's drifted parts; the frames and the colour sums.
struct PathRun
{
    std::vector<float> frames;
    cs::ColourSums colour;
};

std::vector<float> pathInput()
{
    std::vector<float> frames;
    uint32_t noise = 12345u;
    for (int i = 0; i < 20000; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        const float n = 0.3f * ((float) (noise >> 8) / 8388608.0f - 1.0f);
        frames.push_back (0.6f * (float) std::sin (0.013 * i) + n);
        frames.push_back (0.5f * (float) std::sin (0.21 * i) - 0.5f * n);
    }
    return frames;
}

PathRun runPaths (int desk, float drive, const cs::PathChoice& paths)
{
    cs::Preamp preamp;
    preamp.choosePaths (paths);
    preamp.reset (fs2);
    const cs::Tolerances drifted = cs::Tolerances::make (31337u + (uint32_t) desk, 1.0f);
    cs::Params p;
    p.desk = desk;
    p.drive = drive;

    PathRun run { pathInput(), {} };
    int frame = 0;
    for (int n = 1; frame < 20000; n = n * 7 % 1531 + 2)
    {
        n = std::min (n, 20000 - frame);
        if (frame > 9000 && p.drive == drive)
            p.drive = drive - 9.0f;
        preamp.process (run.frames.data() + 2 * frame, n, cs::desk (desk), p, drifted, run.colour);
        frame += n;
    }
    return run;
}
} // namespace

// The steady passes over pairs of frames against the plain loop one frame
// at a time: the same arithmetic in double, rounded in another order, so the
// float samples agree to within one step of the float at their size and the
// colour sums to a relative 1e-12.
TEST (Preamp, StepsOverFramePairsMatchTheFrameByFrameLoop)
{
    cs::PathChoice perFrame;
    perFrame.preampPerFrame = true;
    for (int desk = 0; desk < 6; ++desk)
        for (float drive : { 0.0f, 12.0f, 24.0f })
        {
            const PathRun fast = runPaths (desk, drive, {});
            const PathRun plain = runPaths (desk, drive, perFrame);
            ASSERT_EQ (fast.frames.size(), plain.frames.size());
            for (size_t i = 0; i < fast.frames.size(); ++i)
            {
                const float a = fast.frames[i], b = plain.frames[i];
                const float size = std::max (std::fabs (a), std::fabs (b));
                ASSERT_LE (std::fabs (a - b), std::nextafter (size, INFINITY) - size)
                    << "desk " << desk << " drive " << drive << " at " << i / 2 << (i % 2 ? " right" : " left");
            }
            EXPECT_NEAR (fast.colour.distortion, plain.colour.distortion, 1e-12 * plain.colour.distortion) << desk;
            EXPECT_NEAR (fast.colour.signal, plain.colour.signal, 1e-12 * plain.colour.signal) << desk;
        }
}

// The three steps a finer quality takes (drive and emphasis, curve, de-emphasis
// and level), run on frames at one rate with the curve unsmoothed, against
// the one-pass loop: the same arithmetic, but for the float frames between
// the steps, through a drive change that glides and blocks of uneven lengths.
TEST (Preamp, TheStepsAroundAFinerCurveAreTheOnePassLoop)
{
    for (int desk = 0; desk < 6; ++desk)
    {
        cs::PathChoice perFrame;
        perFrame.preampPerFrame = true;
        const PathRun onePass = runPaths (desk, 12.0f, perFrame);

        cs::Preamp preamp;
        preamp.reset (fs2, cs::Quality::four);
        const cs::Tolerances drifted = cs::Tolerances::make (31337u + (uint32_t) desk, 1.0f);
        cs::Params p;
        p.desk = desk;
        p.drive = 12.0f;
        PathRun steps { pathInput(), {} };
        int frame = 0;
        for (int n = 1; frame < 20000; n = n * 7 % 1531 + 2)
        {
            n = std::min (n, 20000 - frame);
            if (frame > 9000 && p.drive == 12.0f)
                p.drive = 3.0f;
            float* f = steps.frames.data() + 2 * frame;
            preamp.emphasise (f, n, cs::desk (desk), p, drifted);
            preamp.shape (f, n, steps.colour);
            preamp.deEmphasise (f, n);
            frame += n;
        }
        double worst = 0.0;
        for (size_t i = 0; i < steps.frames.size(); ++i)
            worst = std::max (worst, (double) std::fabs (steps.frames[i] - onePass.frames[i]));
        EXPECT_LT (worst, 2e-6) << cs::desk (desk).name;
        EXPECT_NEAR (steps.colour.db(), onePass.colour.db(), 0.01) << cs::desk (desk).name;
    }
}
