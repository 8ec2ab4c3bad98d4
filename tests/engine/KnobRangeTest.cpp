/*
 * Checks how KnobRange::at turns a knob position into a value: a range with a step table yields
 * one of its entries, one with just two ends sweeps between them, and a position below 0, above 1
 * or NaN still lands on an end.
 */
#include "DeskTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
cs::KnobRange stepped (const float* values, int count)
{
    cs::KnobRange r;
    r.steps = { values, count };
    return r;
}

cs::KnobRange swept (float lo, float hi)
{
    cs::KnobRange r;
    r.min = lo;
    r.max = hi;
    return r;
}
} // namespace

TEST (KnobRange, SteppedPositionsRoundToTheNearestStep)
{
    const float four[] = { 10, 20, 30, 40 };
    const auto r = stepped (four, 4);
    // Four entries put the last index at 3: 0.166 * 3 = 0.498 stays on the first, 0.167 * 3 =
    // 0.501 reaches the second.
    const struct
    {
        float position, expected;
    } cases[] = {
        { 0.0f, 10 },   { 0.166f, 10 }, { 0.167f, 20 }, { 0.5f, 30 }, // round(1.5) goes up
        { 1.0f, 40 },   { -0.5f, 10 },  { 7.0f, 40 },
        { std::numeric_limits<float>::quiet_NaN(), 10 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (r.at (c.position), c.expected) << "position " << c.position;
}

TEST (KnobRange, OneStepTableGivesItsEntryEverywhere)
{
    const auto& hf = cs::desk (1).bands[3].freq; // "Melbourn 80" HF
    for (float p : { 0.0f, 0.3f, 0.5f, 1.0f })
        EXPECT_EQ (hf.at (p), 12000.0f);
}

TEST (KnobRange, ContinuousPositionsSweepLogarithmically)
{
    const auto r = swept (200, 2500);
    EXPECT_NEAR (r.at (0.5f), std::sqrt (200.0 * 2500.0), 0.01); // about 707 Hz
    // 12.5 is 2500 / 200, so a quarter of the travel gives about 376, where a linear sweep would
    // give 775.
    EXPECT_NEAR (r.at (0.25f), 200.0 * std::pow (12.5, 0.25), 0.01);
    EXPECT_FLOAT_EQ (r.at (0.0f), 200);
    EXPECT_FLOAT_EQ (r.at (1.0f), 2500);
    EXPECT_FLOAT_EQ (r.at (-3.0f), 200);
    EXPECT_FLOAT_EQ (r.at (2.0f), 2500);
    EXPECT_FLOAT_EQ (r.at (std::numeric_limits<float>::quiet_NaN()), 200);

    // The same rule is what the desks use: "Solid 4E" LMF at mid-travel.
    EXPECT_NEAR (cs::desk (0).bands[1].freq.at (0.5f), 707.1, 0.1);
}
