// The compressor's static curve: the plain gain computer against the textbook
// soft knee, and the fast per-sample step against the plain gain computer,
// through each desk's knee.

#include "DeskTable.h"
#include "Dynamics.h"
#include "GainComputer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The textbook soft-knee compressor in output-over-input terms (a knee W wide
// centred on the threshold, slope S of reduction above it), written apart
// from GainComputer so that each checks the other.
double textbookReductionDb (double overDb, double slope, double kneeDb)
{
    if (overDb <= -kneeDb / 2.0)
        return 0.0;
    if (overDb >= kneeDb / 2.0)
        return slope * overDb;
    const double x = overDb + kneeDb / 2.0;
    return slope * x * x / (2.0 * kneeDb);
}

// Levels over the threshold through a knee W wide: well below it, at its
// foot, a quarter in, at the threshold, three quarters in, at its top, and
// well above it.
std::vector<double> throughTheKnee (double kneeDb)
{
    const double h = kneeDb / 2.0;
    return { -h - 6.0, -h, -h / 2.0, 0.0, h / 2.0, h, h + 0.01, h + 6.0, h + 20.0 };
}

// The ratio knob at a few positions on every desk.
constexpr float ratioKnobs[] = { 0.2f, 0.35f, 0.6f, 0.9f };
} // namespace

TEST (GainComputer, FollowsTheTextbookKneeOnEveryDesk)
{
    for (int d = 0; d < cs::kNumDesks; ++d)
        for (float knob : ratioKnobs)
        {
            const auto& comp = cs::desk (d).comp;
            const auto curve = cs::GainComputer::of (comp, comp.ratio.at (knob));
            for (double over : throughTheKnee (comp.kneeDb))
                EXPECT_NEAR (curve.reductionDb (over), textbookReductionDb (over, curve.slope, comp.kneeDb), 1e-12)
                    << cs::desk (d).name << ", ratio knob " << knob << ", " << over << " dB over";
        }
}

// Above the knee a feed-forward design leaves 1/ratio of each decibel over
// the threshold; a feedback design, whose detector hears the reduced signal,
// is given a steeper slope.
TEST (GainComputer, AboveTheKneeTheRatioHolds)
{
    for (int d = 0; d < cs::kNumDesks; ++d)
        for (float knob : ratioKnobs)
        {
            const auto& comp = cs::desk (d).comp;
            const double ratio = comp.ratio.at (knob);
            const auto curve = cs::GainComputer::of (comp, ratio);
            const double over = comp.kneeDb / 2.0 + 10.0;
            if (ratio <= 1.0)
                EXPECT_EQ (curve.reductionDb (over), 0.0) << cs::desk (d).name;
            else if (comp.feedback)
                EXPECT_GT (curve.slope, 1.0 - 1.0 / ratio) << cs::desk (d).name << ", ratio " << ratio;
            else
                EXPECT_NEAR (over - curve.reductionDb (over), over / ratio, 1e-9) << cs::desk (d).name << ", ratio " << ratio;
        }
}

// One step of the fast compressor from rest, with the detector reading a
// given level: the reduction it aims for is the plain curve's, in every
// region of every desk's knee.
TEST (GainComputer, TheFastStepAimsWhereThePlainCurveSays)
{
    const cs::Tolerances neutral;
    constexpr double thresholdDb = -20.0;
    for (int d = 0; d < cs::kNumDesks; ++d)
        for (float knob : ratioKnobs)
        {
            const auto& comp = cs::desk (d).comp;
            const auto curve = cs::GainComputer::of (comp, comp.ratio.at (knob));
            for (double over : throughTheKnee (comp.kneeDb))
            {
                cs::Params p;
                p.desk = d;
                p.compOn = true;
                p.compRatio = knob;
                p.compThresh = (float) thresholdDb;
                cs::Dynamics dynamics;
                dynamics.reset (48000.0);
                cs::Dynamics::Block block;
                ASSERT_TRUE (dynamics.begin (block, p, neutral));
                // The detector reads the sample's peak: the gain computer alone is under test here.
                block.feedback = block.rms = block.sidechainHpf = false;
                block.autoRelease = false;
                const double level = std::pow (10.0, (thresholdDb + over) / 20.0);
                block.step (cs::pairOf (level, level));
                // From rest, one step moves the reduction the attack's share of the way to its aim.
                const double aimed = block.e.grState / block.attackRest;
                EXPECT_NEAR (aimed, curve.reductionDb (over), 1e-6)
                    << cs::desk (d).name << ", ratio knob " << knob << ", " << over << " dB over";
            }
        }
}
