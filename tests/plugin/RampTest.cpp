// The engine's ramps glide exactly as JUCE's smoothed values do, sample for
// sample, so songs mixed with earlier builds play the same.

#include "Ramp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

namespace
{
// Targets set between blocks of uneven lengths, including one set again
// while gliding, one reached and left at once, and a reset mid-glide.
struct Move
{
    float target;
    int samples;
};
constexpr Move moves[] = { { 0.5f, 100 }, { 0.5f, 10 }, { 2.0f, 700 }, { 0.25f, 1440 }, { 1.0f, 1 },
                           { 0.001f, 3000 }, { 4.0f, 37 }, { 4.0f, 2000 } };

template <cs::RampShape shape, typename Smoothing>
void expectSameGlide (float start)
{
    cs::Ramp<shape> ours (start);
    juce::SmoothedValue<float, Smoothing> theirs (start);
    ours.reset (48000.0, 0.03);
    theirs.reset (48000.0, 0.03);
    int sample = 0;
    for (const auto& move : moves)
    {
        ours.setTarget (move.target);
        theirs.setTargetValue (move.target);
        ASSERT_EQ (ours.moving(), theirs.isSmoothing()) << "at sample " << sample;
        for (int i = 0; i < move.samples; ++i, ++sample)
            ASSERT_EQ (ours.next(), theirs.getNextValue()) << "at sample " << sample;
        ASSERT_EQ (ours.value(), theirs.getCurrentValue());
    }
    ours.reset (44100.0, 0.02);
    theirs.reset (44100.0, 0.02);
    EXPECT_FALSE (ours.moving());
    EXPECT_EQ (ours.value(), theirs.getCurrentValue());
}
} // namespace

TEST (Ramp, GlidesAsJucesSmoothedValue)
{
    expectSameGlide<cs::RampShape::linear, juce::ValueSmoothingTypes::Linear> (0.0f);
    expectSameGlide<cs::RampShape::ratio, juce::ValueSmoothingTypes::Multiplicative> (1.0f);
}
