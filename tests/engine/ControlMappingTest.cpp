/*
 * Checks how knob positions become the values a desk works with: cut filter corners in hertz, band
 * gains in dB, Q and release time. The functions take one desk's specification and a position and
 * keep no state, so each check is a plain call on a table entry. Two results carry a special
 * meaning: a corner of 0 Hz is a filter that is off, and a negative release time is AUTO.
 */
#include "ControlMapping.h"
#include "DeskTable.h"

#include <gtest/gtest.h>

#include <cmath>

// The last 2 % of travel at one end is the off zone: below 0.02 for the high-pass, above 0.98 for
// the low-pass. The edge itself already belongs to the sweep. A desk without the filter gives 0 at
// any position tried here.
TEST (ControlMapping, CutFiltersHaveAnOffEnd)
{
    const auto& solid = cs::desk (0);
    const auto& melbourn = cs::desk (1);
    const auto& autopro = cs::desk (2);

    EXPECT_EQ (cs::highPassHz (solid.hpf, 0.0f), 0.0f);
    EXPECT_EQ (cs::highPassHz (solid.hpf, 0.019f), 0.0f);
    EXPECT_FLOAT_EQ (cs::highPassHz (solid.hpf, 0.02f), 16.0f);
    EXPECT_FLOAT_EQ (cs::highPassHz (solid.hpf, 1.0f), 350.0f);
    EXPECT_FLOAT_EQ (cs::highPassHz (melbourn.hpf, 0.02f), 50.0f); // first step
    EXPECT_EQ (cs::highPassHz (autopro.hpf, 0.5f), 0.0f);          // no high-pass at all

    EXPECT_EQ (cs::lowPassHz (solid.lpf, 1.0f), 0.0f);
    EXPECT_EQ (cs::lowPassHz (solid.lpf, 0.981f), 0.0f);
    EXPECT_FLOAT_EQ (cs::lowPassHz (solid.lpf, 0.98f), 22000.0f);
    EXPECT_FLOAT_EQ (cs::lowPassHz (solid.lpf, 0.0f), 3000.0f);
    EXPECT_EQ (cs::lowPassHz (melbourn.lpf, 0.5f), 0.0f);
}

TEST (ControlMapping, SteppedGainTakesTheNearestStepAndZeroWinsTies)
{
    const auto& lf = cs::desk (2).bands[0]; // "AutoPro 550": 2, 4, 6, 9, 12 dB
    const struct
    {
        // Zero counts as a step although the table leaves it out: 1.0 lies midway between 0 and 2
        // and gives 0. Likewise 7.5 below zero lies midway between 6 and 9 and gives -6. Beyond
        // the last step the gain stays at 12.
        float in, out;
    } cases[] = {
        { 2.9f, 2 },   { 3.0f, 2 },     { 3.1f, 4 },   { 1.0f, 0 },  { 1.1f, 2 },   { -10.4f, -9 },
        { -10.6f, -12 }, { -7.4f, -6 }, { -7.5f, -6 }, { 18.0f, 12 }, { -18.0f, -12 }, { 0.0f, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (cs::bandGainDb (lf, c.in), c.out) << "gain " << c.in;
}

TEST (ControlMapping, ContinuousGainIsOnlyClamped)
{
    const auto& solidLf = cs::desk (0).bands[0]; // +-15 dB
    EXPECT_FLOAT_EQ (cs::bandGainDb (solidLf, 18.0f), 15.0f);
    EXPECT_FLOAT_EQ (cs::bandGainDb (solidLf, -16.0f), -15.0f);
    EXPECT_FLOAT_EQ (cs::bandGainDb (solidLf, 3.3f), 3.3f);
    EXPECT_FLOAT_EQ (cs::bandGainDb (cs::desk (5).bands[2], 11.0f), 10.0f); // "Sol 69" mid, +-10 dB
}

TEST (ControlMapping, WidthKnobSweepsQLogarithmically)
{
    const auto& lmf = cs::desk (4).bands[1]; // "Nashville 32": Q 0.4 to 3
    EXPECT_FLOAT_EQ (cs::widthQ (lmf, 0.0f), 0.4f);
    EXPECT_NEAR (cs::widthQ (lmf, 1.0f), 3.0f, 1e-5);
    // Halfway is the geometric mean, about 1.1, where a linear knob would give 1.7.
    EXPECT_NEAR (cs::widthQ (lmf, 0.5f), std::sqrt (0.4 * 3.0), 1e-5);
    EXPECT_NEAR (cs::widthQ (lmf, 5.0f), 3.0f, 1e-5);
}

TEST (ControlMapping, ReleaseKnobEndsInAutoOnDesksThatHaveIt)
{
    // With AUTO on top the four times share the travel up to 0.92, so 0.46 is the middle and gives
    // 0.8 s. Without AUTO the range runs to 1.0.
    const auto& melbourn = cs::desk (1).comp; // steps 0.1, 0.4, 0.8, 1.5 s, AUTO on top
    const auto& solid = cs::desk (0).comp;    // 0.1 .. 4 s, no AUTO
    const struct
    {
        const cs::CompSpec* comp;
        float position, seconds; // negative: AUTO
    } cases[] = {
        { &melbourn, 0.0f, 0.1f }, { &melbourn, 0.46f, 0.8f }, { &melbourn, 0.92f, 1.5f },
        { &melbourn, 0.93f, -1 },  { &melbourn, 1.0f, -1 },    { &solid, 1.0f, 4.0f },
        { &solid, 0.0f, 0.1f },
    };
    for (const auto& c : cases)
    {
        const float t = cs::releaseSeconds (*c.comp, c.position);
        // Only the sign tells AUTO, so no particular negative number is expected.
        if (c.seconds < 0)
            EXPECT_LT (t, 0.0f) << "position " << c.position;
        else
            EXPECT_NEAR (t, c.seconds, 1e-5) << "position " << c.position;
    }
}
