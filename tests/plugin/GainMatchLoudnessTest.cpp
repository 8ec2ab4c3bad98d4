#include "LoudnessMeasure.h"
#include "ProcessorFixture.h"
#include "TestMaterial.h"

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

double loudnessOfTheLast (const juce::AudioBuffer<float>& b, double seconds)
{
    return loudness::ofTheLast (b, seconds, rate);
}

juce::AudioBuffer<float> render (ConsoleProcessor& processor, const juce::AudioBuffer<float>& in)
{
    return loudness::render (processor, in, rate, block);
}

// How far factory preset `index` moves the loudness of the last 4 s of `in`
// (LU), with gain match on or off, on a channel of a fixed seed.
double loudnessChange (int index, const juce::AudioBuffer<float>& in, bool gainMatch)
{
    ConsoleProcessor processor;
    processor.setSeed (1234);
    processor.bank.load (index);
    setParam (processor, "gain_match", gainMatch ? 1.0f : 0.0f);
    return loudnessOfTheLast (render (processor, in), 4.0) - loudnessOfTheLast (in, 4.0);
}

int presetCount()
{
    return ConsoleProcessor().bank.size();
}
} // namespace

// Matched by loudness as the ear and a loudness meter hear it, not by raw
// power: a preset that thins the lows and lifts the highs must not come out
// louder than it went in, nor one that takes the kick out of a drum loop.
TEST (GainMatchLoudness, EveryPresetOnRealMaterialComesOutAsLoudAsItWentIn)
{
    for (const auto kind : { material::Kind::pinkNoise, material::Kind::drumLoop, material::Kind::vocalTone })
    {
        const auto in = material::make (kind, rate, 8.0);
        const double inLufs = loudnessOfTheLast (in, 4.0);
        double worst = 0.0;
        for (int index = 0; index < presetCount(); ++index)
        {
            const double difference = loudnessChange (index, in, true);
            EXPECT_NEAR (difference, 0.0, 0.5) << ConsoleProcessor().bank.list()[(size_t) index].name << " on "
                                                << material::nameOf (kind);
            worst = std::max (worst, std::fabs (difference));
        }
        std::cout << material::nameOf (kind) << " at " << inLufs << " LUFS: largest difference " << worst << " LU"
                  << std::endl;
    }
}

// Without matching the same presets part from their input by several LU, so
// the test above is not passed by presets that hardly change the level.
TEST (GainMatchLoudness, WithoutMatchingThePresetsMoveTheLevel)
{
    const auto in = material::make (material::Kind::pinkNoise, rate, 8.0);
    double largest = 0.0;
    for (int index = 0; index < presetCount(); ++index)
        largest = std::max (largest, std::fabs (loudnessChange (index, in, false)));
    EXPECT_GT (largest, 3.0);
}
