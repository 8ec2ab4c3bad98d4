#include "ProcessorFixture.h"

#include <functional>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Two seconds of a low sine on the left and a bright one on the right.
juce::AudioBuffer<float> programme()
{
    juce::AudioBuffer<float> b (2, (int) (2.0 * rate));
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const double t = i / rate;
        b.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * t));
        b.setSample (1, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 3000.0 * t));
    }
    return b;
}

// Runs `in` through a processor set up by `setUp`, block by block; `atBlock`
// may change parameters before any block.
juce::AudioBuffer<float> run (const std::function<void (ConsoleProcessor&)>& setUp, const juce::AudioBuffer<float>& in,
                              const std::function<void (ConsoleProcessor&, int)>& atBlock = {})
{
    ConsoleProcessor processor;
    processor.setSeed (4242);
    setUp (processor);
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> out (in);
    juce::MidiBuffer midi;
    for (int pos = 0, k = 0; pos < out.getNumSamples(); pos += blockSize, ++k)
    {
        if (atBlock)
            atBlock (processor, k);
        juce::AudioBuffer<float> part (out.getArrayOfWritePointers(), 2, pos, juce::jmin (blockSize, out.getNumSamples() - pos));
        processor.processBlock (part, midi);
    }
    return out;
}
} // namespace

// The whole channel turns over, dry path included: at every Mix, with Compare
// and with gain match, the output is the same one negated, to the bit.
TEST (Polarity, TurnsTheWholeOutputOverBitForBit)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, float>> values;
    } cases[] = {
        { "defaults", {} },
        { "mix 50 %", { { "mix", 50.0f }, { "drive", 12.0f } } },
        { "mix 0 %", { { "mix", 0.0f } } },
        { "compare", { { "compare", 1.0f }, { "drive", 9.0f } } },
        { "gain match", { { "gain_match", 1.0f }, { "drive", 18.0f }, { "hf_gain", 9.0f }, { "comp_on", 1.0f } } },
        { "every desk's hiss and output", { { "desk", 3.0f }, { "noise", 1.0f }, { "output", -7.5f }, { "mix", 80.0f } } },
    };
    const auto in = programme();
    for (const auto& c : cases)
    {
        auto setUp = [&] (bool turned)
        {
            return [&c, turned] (ConsoleProcessor& p)
            {
                for (const auto& [id, value] : c.values)
                    setParam (p, id, value);
                setParam (p, "polarity", turned ? 1.0f : 0.0f);
            };
        };
        const auto straight = run (setUp (false), in), turned = run (setUp (true), in);
        int differing = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < in.getNumSamples(); ++i)
                differing += turned.getSample (ch, i) != -straight.getSample (ch, i);
        EXPECT_EQ (differing, 0) << c.name;
        EXPECT_GT (straight.getMagnitude (0, in.getNumSamples()), 0.05f) << c.name;
    }
}

// Switching while playing fades through silence in a few milliseconds: no
// sample steps further than the signal itself moves, and afterwards the
// output is the negated one exactly.
TEST (Polarity, SwitchingWhilePlayingMakesNoClick)
{
    const auto in = programme();
    const auto straight = run ([] (ConsoleProcessor&) {}, in);
    const auto switched = run ([] (ConsoleProcessor&) {}, in,
                               [] (ConsoleProcessor& p, int k)
                               {
                                   if (k == 40)
                                       setParam (p, "polarity", 1.0f);
                               });
    const int at = 40 * blockSize;
    float largestStep = 0.0f, naturalStep = 0.0f;
    for (int i = at - 2000; i < at + 4000; ++i)
    {
        largestStep = std::max (largestStep, std::fabs (switched.getSample (0, i + 1) - switched.getSample (0, i)));
        naturalStep = std::max (naturalStep, std::fabs (straight.getSample (0, i + 1) - straight.getSample (0, i)));
    }
    EXPECT_LT (largestStep, 1.2f * naturalStep);
    for (int i = at + (int) (0.065 * rate); i < in.getNumSamples(); ++i)
        ASSERT_EQ (switched.getSample (0, i), -straight.getSample (0, i)) << i;
}

TEST (Polarity, IsKeptWithTheSongAndLeftAloneByPresets)
{
    ConsoleProcessor processor;
    setParam (processor, "polarity", 1.0f);
    processor.bank.load (7);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("polarity")->load(), 1.0f) << "a preset keeps the polarity";
    EXPECT_FALSE (processor.bank.isEdited()) << "and the polarity is no edit of the preset";

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    ConsoleProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.apvts.getRawParameterValue ("polarity")->load(), 1.0f);
}
