#include "GainMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Feeds `blocks` blocks of a constant dry level and a wet level `wetRatio` times it.
void feed (cs::GainMatch& match, float dryLevel, float wetRatio, int blocks, int n = 512)
{
    std::vector<float> dry ((size_t) n, dryLevel), wet ((size_t) n, dryLevel * wetRatio);
    for (int b = 0; b < blocks; ++b)
        match.measure (dry.data(), dry.data(), wet.data(), wet.data(), n);
}
} // namespace

TEST (GainMatch, TargetEqualisesPowerWithinTwentyFourDecibels)
{
    const struct
    {
        float wetRatio;
        double expectedGain;
    } cases[] = {
        { 1.0f, 1.0 },
        { 0.5f, 2.0 },
        { 4.0f, 0.25 },
        { 0.001f, cs::GainMatch::maxGain }, // -60 dB quieter: limited to +24 dB
        { 1000.0f, cs::GainMatch::minGain },
    };
    for (const auto& c : cases)
    {
        cs::GainMatch match;
        match.reset (48000.0);
        feed (match, 0.25f, c.wetRatio, 10);
        EXPECT_NEAR (match.targetGain (true), c.expectedGain, 1e-6 * c.expectedGain) << "wet ratio " << c.wetRatio;
        EXPECT_EQ (match.targetGain (false), 1.0) << "off is exactly unity";
    }
}

TEST (GainMatch, AveragesWithATwoSecondTimeConstant)
{
    cs::GainMatch match;
    match.reset (48000.0);
    feed (match, 0.5f, 1.0f, 2 * 48000 / 480, 480); // two seconds in blocks of 480
    EXPECT_NEAR (match.dryMeanSquare(), 0.25 * (1.0 - std::exp (-1.0)), 1e-9);
}

TEST (GainMatch, SilentInputHoldsTheCorrection)
{
    cs::GainMatch match;
    match.reset (44100.0);
    feed (match, 0.5f, 0.5f, 20);
    const double before = match.targetGain (true);
    const double dryBefore = match.dryMeanSquare();

    // Near-silent dry input, even with loud processed output, changes nothing.
    std::vector<float> dry (512, 1e-4f), wet (512, 0.9f);
    for (int b = 0; b < 50; ++b)
        match.measure (dry.data(), dry.data(), wet.data(), wet.data(), 512);

    EXPECT_EQ (match.dryMeanSquare(), dryBefore);
    EXPECT_EQ (match.targetGain (true), before);
}

TEST (GainMatch, NoMeasurementMeansUnity)
{
    cs::GainMatch match;
    match.reset (48000.0);
    EXPECT_EQ (match.targetGain (true), 1.0);
}
