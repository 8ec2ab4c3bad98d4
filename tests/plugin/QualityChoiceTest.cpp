// The quality choice as hosts meet it: switched while playing, told to the
// host as latency, taken over by the offline choice in an offline render,
// kept with the song and left alone by presets.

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
        b.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t));
        b.setSample (1, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 3000.0 * t));
    }
    return b;
}

juce::AudioBuffer<float> run (float quality, const juce::AudioBuffer<float>& in,
                              const std::function<void (ConsoleProcessor&, int)>& atBlock = {})
{
    ConsoleProcessor processor;
    processor.setSeed (4242);
    setParam (processor, "drive", 12.0f);
    setParam (processor, "quality", quality);
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> out (in);
    juce::MidiBuffer midi;
    for (int pos = 0, k = 0; pos < out.getNumSamples(); pos += blockSize, ++k)
    {
        if (atBlock)
            atBlock (processor, k);
        juce::AudioBuffer<float> part (out.getArrayOfWritePointers(), 2, pos,
                                       juce::jmin (blockSize, out.getNumSamples() - pos));
        processor.processBlock (part, midi);
    }
    return out;
}

float quality (ConsoleProcessor& processor, const char* id = "quality")
{
    return processor.apvts.getRawParameterValue (id)->load();
}
} // namespace

// Another quality has another latency, so the output fades through silence
// and the change comes between two blocks: no sample steps further than the
// signal itself moves, and soon the output is what the new quality plays.
TEST (QualityChoice, SwitchingWhilePlayingFadesWithoutAClick)
{
    const auto in = programme();
    for (const auto& [from, to] : { std::pair { 0.0f, 2.0f }, std::pair { 2.0f, 0.0f }, std::pair { 1.0f, 2.0f } })
    {
        const auto before = run (from, in), after = run (to, in);
        const auto switched = run (from, in,
                                   [to] (ConsoleProcessor& p, int k)
                                   {
                                       if (k == 40)
                                           setParam (p, "quality", to);
                                   });
        const int at = 40 * blockSize;
        for (int ch = 0; ch < 2; ++ch)
        {
            float largestStep = 0.0f, naturalStep = 0.0f;
            for (int i = at - 2000; i < at + 6000; ++i)
            {
                largestStep = std::max (largestStep, std::fabs (switched.getSample (ch, i + 1) - switched.getSample (ch, i)));
                naturalStep = std::max (naturalStep, std::fabs (before.getSample (ch, i + 1) - before.getSample (ch, i)));
            }
            EXPECT_LT (largestStep, 1.2f * naturalStep) << from << " to " << to << ", side " << ch;
            float settled = 0.0f;
            for (int i = at + (int) (0.4 * rate); i < in.getNumSamples(); ++i)
                settled = std::max (settled, std::fabs (switched.getSample (ch, i) - after.getSample (ch, i)));
            EXPECT_LT (settled, 1e-4f) << from << " to " << to << ", side " << ch;
        }
    }
}

TEST (QualityChoice, TheHostIsToldTheLatencyOfTheChoiceInUse)
{
    ConsoleProcessor processor;
    processor.prepareToPlay (rate, blockSize);
    const int standard = processor.getLatencySamples();
    EXPECT_GT (standard, 0);

    // The change reaches the host from the message thread's timer.
    setParam (processor, "quality", 2.0f);
    processor.timerCallback();
    const int clean = processor.getLatencySamples();
    EXPECT_GT (clean, standard) << "the finer filters delay more";

    // The desk does not move it.
    for (int desk = 0; desk < 6; ++desk)
    {
        setParam (processor, "desk", (float) desk);
        processor.timerCallback();
        EXPECT_EQ (processor.getLatencySamples(), clean);
    }

    // Offline, the offline choice's.
    setParam (processor, "render_quality", 1.0f); // "Standard (2x)"
    processor.setNonRealtime (true);
    processor.timerCallback();
    EXPECT_EQ (processor.getLatencySamples(), standard);
    processor.setNonRealtime (false);
    processor.timerCallback();
    EXPECT_EQ (processor.getLatencySamples(), clean);
}

TEST (QualityChoice, AnOfflineRenderTakesTheOfflineChoice)
{
    const struct
    {
        float quality, offline;
        bool nonRealtime;
        cs::Quality expected;
    } cases[] = {
        { 0, 0, false, cs::Quality::twice }, { 2, 0, false, cs::Quality::eight }, { 2, 0, true, cs::Quality::eight },
        { 0, 3, true, cs::Quality::eight },  { 0, 3, false, cs::Quality::twice }, { 2, 1, true, cs::Quality::twice },
        { 1, 2, true, cs::Quality::four },
    };
    for (const auto& c : cases)
    {
        ConsoleProcessor processor;
        setParam (processor, "quality", c.quality);
        setParam (processor, "render_quality", c.offline);
        processor.setNonRealtime (c.nonRealtime);
        EXPECT_EQ (processor.currentParams().quality, c.expected)
            << c.quality << " " << c.offline << (c.nonRealtime ? " offline" : " real time");
    }
}

TEST (QualityChoice, IsKeptWithTheSongLeftAloneByPresetsAndAnOlderSongOpensAtTheDefault)
{
    ConsoleProcessor processor;
    setParam (processor, "quality", 2.0f);
    setParam (processor, "render_quality", 1.0f);
    processor.bank.load (7);
    EXPECT_EQ (quality (processor), 2.0f) << "a preset keeps the quality";
    EXPECT_EQ (quality (processor, "render_quality"), 1.0f);
    EXPECT_FALSE (processor.bank.isEdited()) << "and the quality is no edit of the preset";

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    ConsoleProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (quality (restored), 2.0f);
    EXPECT_EQ (quality (restored, "render_quality"), 1.0f);

    // A song saved before the choice existed opens at the standard quality,
    // whatever the instance had before.
    juce::MemoryBlock older;
    ASSERT_TRUE (juce::File (VUVEZED_STATE_FIXTURES).getChildFile ("preset-08.state").loadFileAsData (older));
    restored.setStateInformation (older.getData(), (int) older.getSize());
    EXPECT_EQ (quality (restored), 0.0f);
    EXPECT_EQ (quality (restored, "render_quality"), 0.0f);
}
