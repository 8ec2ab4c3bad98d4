/*
 * Pins down how a seed and a drift amount become one channel's deviations from nominal.
 * Multipliers deviate around 1 and offsets around 0, so zero drift must give exactly those values
 * and half the drift half the distance from them. The same seed must always give the same channel,
 * which the table of known values holds fixed across changes to the code.
 */
#include "Tolerances.h"

#include <gtest/gtest.h>

#include <cstring>

TEST (Tolerances, SeedOneAtFullDriftGivesItsKnownChannel)
{
    const auto t = cs::Tolerances::make (1, 1.0f);
    const float eqFreq[2][4] = { { 0.983589f, 0.986653f, 0.969161f, 0.978775f },
                                 { 0.983373f, 1.023424f, 1.025661f, 0.995368f } };
    const float eqGain[2][4] = { { -0.005350f, -0.032940f, -0.005205f, 0.020052f },
                                 { -0.042707f, -0.032663f, 0.044678f, 0.001338f } };
    const float drive[2] = { 0.221925f, -0.815179f };
    const float bias[2] = { 0.026222f, 0.028385f };
    const float trim[2] = { -0.171956f, -0.191534f };
    const float bandwidth[2] = { 0.865108f, 1.042400f };
    const float cut[2] = { 0.999127f, 0.995973f };
    // The expected values are rounded to six decimals, which alone can be off by 0.5e-6; the rest
    // leaves room for float rounding.
    constexpr float sixDecimals = 0.6e-6f;

    for (int s = 0; s < 2; ++s)
    {
        for (int b = 0; b < 4; ++b)
        {
            EXPECT_NEAR (t.eqFreq[s][b], eqFreq[s][b], sixDecimals) << s << "," << b;
            EXPECT_NEAR (t.eqGain[s][b], eqGain[s][b], sixDecimals) << s << "," << b;
        }
        EXPECT_NEAR (t.driveDb[s], drive[s], sixDecimals) << s;
        EXPECT_NEAR (t.biasOffset[s], bias[s], sixDecimals) << s;
        EXPECT_NEAR (t.trimDb[s], trim[s], sixDecimals) << s;
        EXPECT_NEAR (t.bandwidthMul[s], bandwidth[s], sixDecimals) << s;
        EXPECT_NEAR (t.cutMul[s], cut[s], sixDecimals) << s;
    }
    EXPECT_NEAR (t.thresholdDb, -0.621844f, sixDecimals);
    EXPECT_NEAR (t.noiseDb, 0.947090f, sixDecimals);
}

TEST (Tolerances, NoDriftIsAPerfectChannelWhateverTheSeed)
{
    // Exact comparisons hold here because no trace of the seed may remain at zero drift, even for
    // a seed just under 2^31.
    for (uint32_t seed : { 1u, 2u, 12345u, 2147483632u })
    {
        const auto t = cs::Tolerances::make (seed, 0.0f);
        for (int s = 0; s < 2; ++s)
        {
            for (int b = 0; b < 4; ++b)
            {
                EXPECT_EQ (t.eqFreq[s][b], 1.0f);
                EXPECT_EQ (t.eqGain[s][b], 0.0f);
            }
            EXPECT_EQ (t.driveDb[s], 0.0f);
            EXPECT_EQ (t.biasOffset[s], 0.0f);
            EXPECT_EQ (t.trimDb[s], 0.0f);
            EXPECT_EQ (t.bandwidthMul[s], 1.0f);
            EXPECT_EQ (t.cutMul[s], 1.0f);
        }
        EXPECT_EQ (t.thresholdDb, 0.0f);
        EXPECT_EQ (t.noiseDb, 0.0f);
    }
}

TEST (Tolerances, HalfTheDriftGivesHalfTheDeviation)
{
    const auto full = cs::Tolerances::make (77, 1.0f);
    const auto half = cs::Tolerances::make (77, 0.5f);
    for (int s = 0; s < 2; ++s)
    {
        for (int b = 0; b < 4; ++b)
        {
            // A multiplier is halved by its distance from 1, not as a whole: 0.98 at full drift
            // becomes 0.99 at half, not 0.49. Offsets such as the gain are halved directly.
            EXPECT_NEAR (half.eqFreq[s][b] - 1.0f, (full.eqFreq[s][b] - 1.0f) * 0.5f, 1e-6f);
            EXPECT_NEAR (half.eqGain[s][b], full.eqGain[s][b] * 0.5f, 1e-6f);
        }
        EXPECT_NEAR (half.driveDb[s], full.driveDb[s] * 0.5f, 1e-6f);
        EXPECT_NEAR (half.cutMul[s] - 1.0f, (full.cutMul[s] - 1.0f) * 0.5f, 1e-6f);
    }
    EXPECT_NEAR (half.noiseDb, full.noiseDb * 0.5f, 1e-6f);
}

TEST (Tolerances, SameSeedSameChannelOtherSeedOtherChannel)
{
    const auto a = cs::Tolerances::make (424242, 0.7f);
    const auto again = cs::Tolerances::make (424242, 0.7f);
    // The neighbouring seed is the closest case: a step of one must already change the channel.
    const auto other = cs::Tolerances::make (424243, 0.7f);
    // Comparing bytes takes in every field at once, including ones added later, and is stricter
    // than ==, since 0.0f and -0.0f would differ.
    EXPECT_EQ (std::memcmp (&a, &again, sizeof (a)), 0);
    EXPECT_NE (std::memcmp (&a, &other, sizeof (a)), 0);
    EXPECT_NE (a.driveDb[0], a.driveDb[1]) << "left and right are drawn separately";
}
