#include "LoudnessMeasure.h"
#include "ProcessorFixture.h"
#include "TestMaterial.h"
#include "Voicing.h"

#include <algorithm>
#include <vector>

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

// Compare plays the input as loud as the processed signal plays, with gain
// match on or off and through Output, so that pressing it changes the sound
// and never the level: on every preset, the two agree within 1 LU.
TEST (GainMatchLoudness, CompareIsAsLoudAsTheProcessedSignalOnEveryPreset)
{
    const auto in = material::make (material::Kind::pinkNoise, rate, 8.0);
    double worst = 0.0;
    for (int index = 0; index < presetCount(); ++index)
        for (const float output : { -6.0f, 0.0f, 6.0f })
            for (const bool gainMatch : { false, true })
            {
                double lufs[2];
                for (const bool compare : { false, true })
                {
                    ConsoleProcessor processor;
                    processor.setSeed (1234);
                    processor.bank.load (index);
                    setParam (processor, "output", output);
                    setParam (processor, "gain_match", gainMatch ? 1.0f : 0.0f);
                    setParam (processor, "compare", compare ? 1.0f : 0.0f);
                    lufs[compare] = loudnessOfTheLast (render (processor, in), 4.0);
                }
                EXPECT_NEAR (lufs[1], lufs[0], 1.0) << ConsoleProcessor().bank.list()[(size_t) index].name
                                                    << ", output " << output << ", gain match " << gainMatch;
                worst = std::max (worst, std::fabs (lufs[1] - lufs[0]));
            }
    std::cout << "Compare against processed: largest difference " << worst << " LU" << std::endl;
}

// A render that starts with gain match on plays no louder than the match it
// settles to: the first sound sets the gain, instead of the whole makeup
// playing until the glide comes down. Songs made before keep their start.
TEST (GainMatchLoudness, GainMatchStartsWhereItSettles)
{
    const auto in = material::make (material::Kind::pinkNoise, rate, 4.0);
    const struct
    {
        const char* what;
        std::vector<std::pair<const char*, float>> settings;
    } cases[] = {
        { "makeup", { { "comp_on", 1.0f }, { "comp_thresh", 0.0f }, { "comp_makeup", 10.0f } } },
        { "boost", { { "lf_gain", 12.0f }, { "hf_gain", 12.0f }, { "drive", 12.0f } } },
        { "cut", { { "lmf_gain", -15.0f }, { "hmf_gain", -15.0f }, { "output", 6.0f } } },
    };
    for (const auto& c : cases)
        for (const int32_t voicing : { 1, cs::latestVoicing })
        {
            ConsoleProcessor processor;
            processor.setSeed (1234);
            processor.setVoicing (voicing);
            for (const auto& [id, value] : c.settings)
                setParam (processor, id, value);
            setParam (processor, "gain_match", 1.0f);
            // The gain applied block by block; the settled gain is the last second's.
            processor.prepareToPlay (rate, block);
            juce::AudioBuffer<float> out (in);
            juce::MidiBuffer midi;
            std::vector<double> gains;
            for (int pos = 0; pos + block <= out.getNumSamples(); pos += block)
            {
                juce::AudioBuffer<float> part (out.getArrayOfWritePointers(), 2, pos, block);
                processor.processBlock (part, midi);
                gains.push_back (processor.meters().matchDb);
            }
            const size_t lastSecond = (size_t) (rate / block);
            double settled = 0.0;
            for (size_t k = gains.size() - lastSecond; k < gains.size(); ++k)
                settled += gains[k] / (double) lastSecond;
            const double loudest = *std::max_element (gains.begin(), gains.end());
            SCOPED_TRACE (juce::String (c.what) + ", voicing " + juce::String (voicing));
            std::cout << c.what << ", voicing " << voicing << ": at most " << loudest - settled
                      << " dB over the settled match" << std::endl;
            if (voicing >= cs::latestVoicing)
            {
                EXPECT_LE (loudest - settled, 1.0);
            }
            else if (juce::String (c.what) == "makeup")
            {
                EXPECT_GT (loudest - settled, 3.0) << "an older song's start is kept";
            }
        }
}

// A compressor starts with no reduction, so the first block it plays is
// louder than it will settle: gain match on the current voicing forgets those
// moments within 50 ms and keeps them out of its windows, so the start plays
// as loud as the input instead of far under it.
TEST (GainMatchLoudness, ACompressorsFirstMomentsDoNotHoldTheStartDown)
{
    const auto in = material::make (material::Kind::pinkNoise, rate, 3.0);
    for (const int desk : { 0, 3, 5 })
    {
        ConsoleProcessor processor;
        processor.setSeed (1234);
        setParam (processor, "desk", (float) desk);
        setParam (processor, "comp_on", 1.0f);
        setParam (processor, "comp_thresh", -35.0f);
        setParam (processor, "comp_makeup", 10.0f);
        setParam (processor, "gain_match", 1.0f);
        const auto out = render (processor, in);
        for (const double from : { 0.0, 0.5, 1.0 })
        {
            const double under = loudness::between (in, from, from + 0.4, rate) - loudness::between (out, from, from + 0.4, rate);
            EXPECT_LT (std::fabs (under), 1.5) << "desk " << desk << ", from " << from << " s";
        }
    }
}

// Switched on while playing, gain match glides to its correction as it
// always did: the first sound's jump is for a start only.
TEST (GainMatchLoudness, SwitchedOnWhilePlayingItGlides)
{
    const auto in = material::make (material::Kind::pinkNoise, rate, 2.0);
    ConsoleProcessor processor;
    processor.setSeed (1234);
    setParam (processor, "comp_on", 1.0f);
    setParam (processor, "comp_thresh", 0.0f);
    setParam (processor, "comp_makeup", 10.0f);
    processor.prepareToPlay (rate, block);
    juce::AudioBuffer<float> out (in);
    juce::MidiBuffer midi;
    double last = 0.0, largestStep = 0.0, reached = 0.0;
    for (int pos = 0; pos + block <= out.getNumSamples(); pos += block)
    {
        if (pos >= (int) rate && pos < (int) rate + block)
            setParam (processor, "gain_match", 1.0f);
        juce::AudioBuffer<float> part (out.getArrayOfWritePointers(), 2, pos, block);
        processor.processBlock (part, midi);
        const double now = processor.meters().matchDb;
        largestStep = std::max (largestStep, std::fabs (now - last));
        reached = std::min (reached, now);
        last = now;
    }
    EXPECT_LT (reached, -9.0) << "the correction is reached";
    EXPECT_LT (largestStep, 1.0) << "no block jumps";
}
