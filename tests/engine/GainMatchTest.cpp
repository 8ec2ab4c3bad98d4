#include "GainMatch.h"
#include "KWeighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

// `blocks` blocks of a sine at `hz`, amplitude `dryLevel`, as the dry signal,
// and one at `wetHz`, `wetRatio` times as large, as the processed one.
void feed (cs::GainMatch& match, double rate, float dryLevel, float wetRatio, int blocks, int n = 512,
           double hz = 1000.0, double wetHz = 1000.0)
{
    std::vector<float> dry ((size_t) n), wet ((size_t) n);
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < n; ++i)
        {
            const double t = (b * n + i) / rate;
            dry[(size_t) i] = dryLevel * (float) std::sin (twoPi * hz * t);
            wet[(size_t) i] = dryLevel * wetRatio * (float) std::sin (twoPi * wetHz * t);
        }
        match.measure (dry.data(), dry.data(), wet.data(), wet.data(), n);
    }
}
} // namespace

TEST (GainMatch, TargetEqualisesLoudnessWithinTwentyFourDecibels)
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
        feed (match, 48000.0, 0.25f, c.wetRatio, 200);
        EXPECT_NEAR (match.targetGain (true), c.expectedGain, 1e-3 * c.expectedGain) << "wet ratio " << c.wetRatio;
        EXPECT_EQ (match.targetGain (false), 1.0) << "off is exactly unity";
    }
}

// The weighting is the loudness standard's: its published coefficients at 48 kHz.
TEST (GainMatch, WeightsAsTheLoudnessStandardDoes)
{
    const auto k = cs::KWeighting::design (48000.0);
    EXPECT_NEAR (k.shelf.b0, 1.53512485958697, 1e-9);
    EXPECT_NEAR (k.shelf.b1, -2.69169618940638, 1e-9);
    EXPECT_NEAR (k.shelf.b2, 1.19839281085285, 1e-9);
    EXPECT_NEAR (k.shelf.a1, -1.69065929318241, 1e-9);
    EXPECT_NEAR (k.shelf.a2, 0.73248077421585, 1e-9);
    EXPECT_NEAR (k.highPass.a1, -1.99004745483398, 1e-9);
    EXPECT_NEAR (k.highPass.a2, 0.99007225036621, 1e-9);

    // The same curve at every rate: within a few hundredths of a dB up to 16 kHz.
    const auto at48 = cs::KWeighting::design (48000.0);
    for (double rate : { 44100.0, 96000.0, 192000.0 })
    {
        const auto other = cs::KWeighting::design (rate);
        for (double hz : { 20.0, 40.0, 100.0, 1000.0, 2000.0, 5000.0, 10000.0, 16000.0 })
            EXPECT_NEAR (other.magnitudeDb (hz, rate), at48.magnitudeDb (hz, 48000.0), 0.05) << hz << " Hz at " << rate;
    }
}

// A result as strong in raw power but moved from the lows to the presence
// range is louder to the ear: the match takes it down by the weighting's
// difference between the two, not by nothing.
TEST (GainMatch, ABrighterResultOfEqualPowerIsTurnedDown)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        cs::GainMatch match;
        match.reset (rate);
        feed (match, rate, 0.25f, 1.0f, (int) (4.0 * rate / 512), 512, 100.0, 4000.0);
        const auto k = cs::KWeighting::design (rate);
        const double expectedDb = k.magnitudeDb (100.0, rate) - k.magnitudeDb (4000.0, rate);
        EXPECT_LT (expectedDb, -3.0);
        EXPECT_NEAR (20.0 * std::log10 (match.targetGain (true)), expectedDb, 0.05) << rate;
    }
}

// The level is that of the last four seconds heard: a change is fully taken
// in four seconds after it, and half way through it weighs half.
TEST (GainMatch, MeasuresTheLastFourSecondsHeard)
{
    const double weighted = std::pow (10.0, cs::KWeighting::design (48000.0).magnitudeDb (1000.0, 48000.0) / 10.0);
    const double loud = 0.5 * 0.25 * weighted, quiet = 0.5 * 0.0625 * weighted; // sines of 0.5 and 0.25
    cs::GainMatch match;
    match.reset (48000.0);
    feed (match, 48000.0, 0.5f, 1.0f, 400, 480); // four seconds
    EXPECT_NEAR (match.dryMeanSquare(), loud, 1e-3 * loud);

    // Quieter (the sine goes on in phase, at half the size).
    std::vector<float> dry (480);
    for (int b = 0; b < 430; ++b)
    {
        for (int i = 0; i < 480; ++i)
            dry[(size_t) i] = 0.25f * (float) std::sin (twoPi * 1000.0 * ((400 + b) * 480 + i) / 48000.0);
        match.measure (dry.data(), dry.data(), dry.data(), dry.data(), 480);
        if (b == 199)
            EXPECT_NEAR (match.dryMeanSquare(), 0.5 * (loud + quiet), 0.03 * loud) << "half way";
    }
    EXPECT_NEAR (match.dryMeanSquare(), quiet, 1e-3 * quiet) << "four seconds after the last window with the louder sine";
}

TEST (GainMatch, SilentInputHoldsTheCorrection)
{
    cs::GainMatch match;
    match.reset (44100.0);
    feed (match, 44100.0, 0.5f, 0.5f, 30, 441); // three whole 100 ms steps
    EXPECT_NEAR (match.targetGain (true), 2.0, 0.01);
    double before = 0.0, dryBefore = 0.0;

    // Near-silent dry input, even with loud processed output, changes nothing
    // once the last window that held the sound before is done.
    std::vector<float> dry (441), wet (441);
    for (int b = 0; b < 100; ++b)
    {
        if (b == 45) // 450 ms: the last window with sound in it is done
        {
            before = match.targetGain (true);
            dryBefore = match.dryMeanSquare();
        }
        for (int i = 0; i < 441; ++i)
        {
            const double t = (b * 441 + i) / 44100.0;
            dry[(size_t) i] = 1e-4f * (float) std::sin (twoPi * 1000.0 * t);
            wet[(size_t) i] = 0.9f * (float) std::sin (twoPi * 1000.0 * t);
        }
        match.measure (dry.data(), dry.data(), wet.data(), wet.data(), 441);
    }

    EXPECT_EQ (match.dryMeanSquare(), dryBefore);
    EXPECT_EQ (match.targetGain (true), before);
}

// The weighting's memories die away to exact zero in silence, so a silent
// track can come to rest.
TEST (GainMatch, ComesToRestInSilence)
{
    cs::GainMatch match;
    match.reset (48000.0);
    EXPECT_TRUE (match.atRest());
    feed (match, 48000.0, 0.5f, 1.0f, 10);
    EXPECT_FALSE (match.atRest());
    std::vector<float> silence (512, 0.0f);
    int blocks = 0;
    while (! match.atRest() && blocks < 48000)
    {
        match.measure (silence.data(), silence.data(), silence.data(), silence.data(), 512);
        ++blocks;
    }
    EXPECT_TRUE (match.atRest());
    EXPECT_LT (blocks, 20 * 48000 / 512) << "at rest within twenty seconds";
}

TEST (GainMatch, NoMeasurementMeansUnity)
{
    cs::GainMatch match;
    match.reset (48000.0);
    EXPECT_EQ (match.targetGain (true), 1.0);
}
