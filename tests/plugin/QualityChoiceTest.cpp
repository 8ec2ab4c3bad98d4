// The quality choice as hosts meet it: switched while playing, told to the
// host as latency, taken over by the offline choice in an offline render,
// kept with the song and left alone by presets.

#include "ProcessorFixture.h"

#include <complex>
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
                              const std::function<void (ConsoleProcessor&, int)>& atBlock = {}, float offline = 3.0f)
{
    ConsoleProcessor processor;
    processor.setSeed (4242);
    setParam (processor, "drive", 12.0f);
    setParam (processor, "quality", quality);
    setParam (processor, "render_quality", offline);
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
// An offline choice that pads the real-time quality otherwise moves the
// signal in time as well, and fades the same way.
TEST (QualityChoice, SwitchingWhilePlayingFadesWithoutAClick)
{
    const auto in = programme();
    const struct
    {
        const char* id;
        float from, to;
    } switches[] = { { "quality", 0, 2 }, { "quality", 2, 0 }, { "quality", 1, 2 }, { "render_quality", 0, 3 },
                     { "render_quality", 3, 1 } };
    for (const auto& [id, from, to] : switches)
    {
        SCOPED_TRACE (id);
        const bool offlineMoves = std::string (id) == "render_quality";
        auto runAt = [&] (float value, const std::function<void (ConsoleProcessor&, int)>& atBlock = {})
        { return offlineMoves ? run (0.0f, in, atBlock, value) : run (value, in, atBlock); };
        const auto before = runAt (from), after = runAt (to);
        const auto switched = runAt (from,
                                     [id, to] (ConsoleProcessor& p, int k)
                                     {
                                         if (k == 40)
                                             setParam (p, id, to);
                                     });
        const int at = 40 * blockSize;
        for (int ch = 0; ch < 2; ++ch)
        {
            // A jump in time shows in the steps, and more plainly in how the steps change.
            float largestStep = 0.0f, naturalStep = 0.0f, largestBend = 0.0f, naturalBend = 0.0f;
            for (int i = at - 2000; i < at + 6000; ++i)
            {
                auto step = [ch, i] (const juce::AudioBuffer<float>& b, int k)
                { return b.getSample (ch, i + k + 1) - b.getSample (ch, i + k); };
                largestStep = std::max (largestStep, std::fabs (step (switched, 0)));
                naturalStep = std::max (naturalStep, std::fabs (step (before, 0)));
                largestBend = std::max (largestBend, std::fabs (step (switched, 0) - step (switched, -1)));
                naturalBend = std::max (naturalBend, std::fabs (step (before, 0) - step (before, -1)));
            }
            EXPECT_LT (largestStep, 1.2f * naturalStep) << from << " to " << to << ", side " << ch;
            // (The fade's own corners bend the low tone's steps by about half as much again.)
            EXPECT_LT (largestBend, 2.0f * naturalBend) << from << " to " << to << ", side " << ch;
            float settled = 0.0f;
            for (int i = at + (int) (0.4 * rate); i < in.getNumSamples(); ++i)
                settled = std::max (settled, std::fabs (switched.getSample (ch, i) - after.getSample (ch, i)));
            EXPECT_LT (settled, 1e-4f) << from << " to " << to << ", side " << ch;
        }
    }
}

// How late a 1 kHz tone comes out of the processor as it plays now, in samples.
double toneDelay (ConsoleProcessor& processor)
{
    const int total = (int) rate / 2;
    juce::AudioBuffer<float> in (2, total);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < total; ++i)
            in.setSample (c, i, 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate));
    juce::AudioBuffer<float> out (in);
    juce::MidiBuffer midi;
    for (int pos = 0; pos < total; pos += blockSize)
    {
        juce::AudioBuffer<float> part (out.getArrayOfWritePointers(), 2, pos, juce::jmin (blockSize, total - pos));
        processor.processBlock (part, midi);
    }
    std::complex<double> a, b;
    for (int i = total / 2; i < total; ++i)
    {
        const auto e = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate);
        a += (double) in.getSample (0, i) * e;
        b += (double) out.getSample (0, i) * e;
    }
    return -std::arg (b / a) / (2.0 * juce::MathConstants<double>::pi * 1000.0 / rate);
}

// The host hears one latency in real time and offline: with both choices
// alike, that quality's own; otherwise the slower one's, the lighter
// quality padded to it. Offline only changes what plays, never when.
TEST (QualityChoice, TheHostHearsOneLatencyInRealTimeAndOffline)
{
    // Each quality's own latency, with the offline choice following it.
    int own[cs::qualityCount];
    for (int q = 0; q < cs::qualityCount; ++q)
    {
        ConsoleProcessor processor;
        setParam (processor, "quality", (float) q);
        setParam (processor, "render_quality", 0.0f);
        processor.prepareToPlay (rate, blockSize);
        own[q] = processor.getLatencySamples();
        EXPECT_NEAR (toneDelay (processor), own[q], 0.5) << q;
    }
    EXPECT_GT (own[0], 0);
    EXPECT_GT (own[2], own[0]) << "the finer filters delay more";

    for (int q = 0; q < cs::qualityCount; ++q)
        for (int offline = 0; offline <= cs::qualityCount; ++offline)
        {
            SCOPED_TRACE (juce::String ("quality ") + juce::String (q) + ", offline " + juce::String (offline));
            const int heard = offline == 0 ? own[q] : std::max (own[q], own[offline - 1]);
            ConsoleProcessor processor;
            setParam (processor, "drift", 0.0f);
            setParam (processor, "quality", (float) q);
            setParam (processor, "render_quality", (float) offline);
            processor.timerCallback();
            EXPECT_EQ (processor.getLatencySamples(), heard) << "before it is prepared";
            processor.prepareToPlay (rate, blockSize);
            EXPECT_EQ (processor.getLatencySamples(), heard);
            EXPECT_NEAR (toneDelay (processor), heard, 0.5) << "in real time";
            // The desk does not move it.
            for (int desk = 0; desk < 6; ++desk)
            {
                setParam (processor, "desk", (float) desk);
                processor.timerCallback();
                EXPECT_EQ (processor.getLatencySamples(), heard);
            }
            setParam (processor, "desk", 0.0f);
            processor.setNonRealtime (true);
            processor.timerCallback();
            EXPECT_EQ (processor.getLatencySamples(), heard);
            EXPECT_NEAR (toneDelay (processor), heard, 0.5) << "offline";
            processor.setNonRealtime (false);
            processor.timerCallback();
            EXPECT_EQ (processor.getLatencySamples(), heard);
            EXPECT_NEAR (toneDelay (processor), heard, 0.5) << "in real time again";
        }

    // Moved while playing, the offline choice moves the latency as Quality does.
    ConsoleProcessor processor;
    setParam (processor, "render_quality", 0.0f);
    processor.prepareToPlay (rate, blockSize);
    EXPECT_EQ (processor.getLatencySamples(), own[0]);
    setParam (processor, "render_quality", 3.0f);
    processor.timerCallback();
    EXPECT_EQ (processor.getLatencySamples(), own[2]);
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
