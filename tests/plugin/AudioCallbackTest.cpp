#include "OversamplerDesign.h"
#include "SampleDelay.h"
#include "ProcessorFixture.h"

namespace
{
constexpr double rate = 48000.0;

// A processor prepared as a host would, with the channel layout given.
struct Prepared
{
    explicit Prepared (juce::AudioChannelSet in = juce::AudioChannelSet::stereo(),
                       juce::AudioChannelSet out = juce::AudioChannelSet::stereo())
    {
        EXPECT_TRUE (processor.setBusesLayout (makeLayout (in, out)));
    }

    void prepare (int blockSize = 512) { processor.prepareToPlay (rate, blockSize); }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    ConsoleProcessor processor;
};

// Two different sines on left and right, so that a swap or a mix-up shows.
juce::AudioBuffer<float> stereoSines (int n, int offset = 0, float left = 0.5f, float right = 0.25f)
{
    juce::AudioBuffer<float> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        const double t = (offset + i) / rate;
        b.setSample (0, i, left * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * t));
        b.setSample (1, i, right * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t));
    }
    return b;
}

// The dry signal's own path: the oversampler's filters without the preamp,
// then the whole samples that bring it to the host's latency (on "Solid 4E",
// whose own filters hardly delay a tone, the latency less the filters' delay),
// so that it lines up with the processed signal. Carries on across blocks.
struct DryPath
{
    DryPath() : DryPath (latencyOfANewInstance()) {}

    explicit DryPath (int latency)
    {
        cs::designOversampler (filters);
        pad.setDelay (latency - (int) std::lround (filters.delayAt (1000.0 / rate)));
    }

    static int latencyOfANewInstance()
    {
        ConsoleProcessor processor;
        processor.prepareToPlay (rate, 512);
        return processor.getLatencySamples();
    }

    juce::AudioBuffer<float> operator() (const juce::AudioBuffer<float>& in)
    {
        juce::AudioBuffer<float> out (2, in.getNumSamples());
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, 0, in, juce::jmin (c, in.getNumChannels() - 1), 0, in.getNumSamples());
        filters.upDown (out.getWritePointer (0), out.getWritePointer (1), out.getNumSamples());
        pad.process (out.getWritePointer (0), out.getWritePointer (1), out.getNumSamples());
        out.setSize (in.getNumChannels(), in.getNumSamples(), true);
        return out;
    }

    cs::HalfBandOversampler filters;
    cs::SampleDelay pad;
};

void expectScaled (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& in, float gain,
                   float tolerance = 1e-6f)
{
    ASSERT_EQ (out.getNumSamples(), in.getNumSamples());
    for (int c = 0; c < out.getNumChannels(); ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_NEAR (out.getSample (c, i), in.getSample (c, i) * gain, tolerance) << "channel " << c << " sample " << i;
}
} // namespace

TEST (AudioCallback, MixAtZeroPlaysTheDryPathAtTheOutputLevel)
{
    Prepared p;
    setParam (p.processor, "drive", 12.0f);
    setParam (p.processor, "lf_gain", 9.0f);
    setParam (p.processor, "mix", 0.0f);
    setParam (p.processor, "output", -6.0f);
    p.prepare();

    DryPath dry;
    for (int block = 0; block < 4; ++block)
    {
        auto in = stereoSines (512, block * 512);
        auto out = in;
        p.process (out);
        expectScaled (out, dry (in), gainOfDb (-6.0f));
    }
}

TEST (AudioCallback, CompareFadesToTheDryInputWithinTwentyMilliseconds)
{
    Prepared p;
    setParam (p.processor, "drive", 12.0f);
    setParam (p.processor, "gain_match", 1.0f);
    setParam (p.processor, "output", 3.0f);
    // One quality in real time and offline: nothing pads the output after the fade.
    setParam (p.processor, "render_quality", 0.0f);
    p.prepare();

    DryPath dry (p.processor.getLatencySamples());
    auto warmUp = stereoSines (512);
    dry (warmUp);
    p.process (warmUp);

    setParam (p.processor, "compare", 1.0f);
    auto fading = stereoSines (960, 512); // exactly the 20 ms cross-fade
    dry (fading);
    p.process (fading);

    auto in = stereoSines (512, 1472);
    auto out = in;
    p.process (out);
    expectScaled (out, dry (in), gainOfDb (3.0f)); // dry, with the output level but no gain-match correction
}

TEST (AudioCallback, OutputLevelRampsOverThirtyMilliseconds)
{
    Prepared p;
    setParam (p.processor, "mix", 0.0f);
    // One quality in real time and offline: nothing pads the output after its ramp.
    setParam (p.processor, "render_quality", 0.0f);
    p.prepare();
    setParam (p.processor, "output", -12.0f);

    juce::AudioBuffer<float> buffer (2, 2048);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, 2048);
    const auto dryStep = DryPath (p.processor.getLatencySamples()) (buffer);
    p.process (buffer);

    // A linear ramp of floor(0.03 * 48000) = 1440 steps from unity to the target.
    const float target = gainOfDb (-12.0f);
    auto expected = [target, &dryStep] (int i)
    { return dryStep.getSample (0, i) * (1.0f + (target - 1.0f) * juce::jmin (i + 1, 1440) / 1440.0f); };
    for (int i : { 0, 359, 719, 1438, 1439, 2047 })
        EXPECT_NEAR (buffer.getSample (0, i), expected (i), 1e-5f) << "sample " << i;
    EXPECT_GT (buffer.getSample (0, 1438), dryStep.getSample (0, 1438) * target);
}

TEST (AudioCallback, MonoLayoutsKeepOneSignalOnEveryChannel)
{
    using Set = juce::AudioChannelSet;

    {
        Prepared p (Set::mono(), Set::mono());
        setParam (p.processor, "mix", 0.0f);
        setParam (p.processor, "output", -3.0f);
        p.prepare();
        auto stereo = stereoSines (512);
        juce::AudioBuffer<float> in (1, 512), out (1, 512);
        in.copyFrom (0, 0, stereo, 0, 0, 512);
        out.makeCopyOf (in);
        p.process (out);
        expectScaled (out, DryPath() (in), gainOfDb (-3.0f));
    }
    {
        // The host hands a two-channel buffer whose first channel is the mono input.
        Prepared p (Set::mono(), Set::stereo());
        setParam (p.processor, "mix", 0.0f);
        p.prepare();
        auto buffer = stereoSines (512);
        buffer.clear (1, 0, 512);
        juce::AudioBuffer<float> mono (1, 512);
        mono.copyFrom (0, 0, buffer, 0, 0, 512);
        const auto input = DryPath() (mono);
        p.process (buffer);
        for (int i = 0; i < 512; ++i)
        {
            ASSERT_NEAR (buffer.getSample (0, i), input.getSample (0, i), 1e-6f);
            ASSERT_NEAR (buffer.getSample (1, i), input.getSample (0, i), 1e-6f);
        }
    }
}

TEST (AudioCallback, ABlockLongerThanAnnouncedIsProcessedWhole)
{
    Prepared p;
    setParam (p.processor, "mix", 0.0f);
    setParam (p.processor, "output", 6.0f);
    p.prepare (512);

    auto in = stereoSines (2048);
    auto out = in;
    p.process (out);
    expectScaled (out, DryPath() (in), gainOfDb (6.0f), 2e-6f);
    EXPECT_NEAR (p.processor.meters().inputDb, 20.0f * std::log10 (0.5f), 0.01f);
}

TEST (AudioCallback, PublishesMetersAndDesk)
{
    Prepared p;
    setParam (p.processor, "mix", 0.0f);
    setParam (p.processor, "output", -6.0f);
    setParam (p.processor, "desk", 3.0f);
    p.prepare();

    auto buffer = stereoSines (4800); // whole cycles of both sines, so the peaks are reached
    p.process (buffer);
    EXPECT_NEAR (p.processor.meters().inputDb, -6.02f, 0.01f);
    EXPECT_NEAR (p.processor.meters().outputDb, -12.02f, 0.01f);
    EXPECT_EQ (p.processor.currentDesk.load(), 3); // from the block, before any timer tick
    EXPECT_EQ (p.processor.meters().matchDb, 0.0f);

    // Once the filters have rung out, silence is exact.
    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> silence (2, 512);
        silence.clear();
        p.process (silence);
    }
    EXPECT_EQ (p.processor.meters().inputDb, -100.0f);
    EXPECT_EQ (p.processor.meters().outputDb, -100.0f);
}

TEST (AudioCallback, GainMatchReportsItsCorrectionOnlyWhileOn)
{
    Prepared p;
    setParam (p.processor, "mix", 0.0f); // the processed signal is the dry one: nothing to correct
    p.prepare();
    p.processor.showMeters ({ .matchDb = 42.0f });

    setParam (p.processor, "gain_match", 1.0f);
    auto on = stereoSines (512);
    p.process (on);
    EXPECT_NEAR (p.processor.meters().matchDb, 0.0f, 0.01f);

    setParam (p.processor, "gain_match", 0.0f);
    auto off = stereoSines (512, 512);
    p.process (off);
    EXPECT_EQ (p.processor.meters().matchDb, 0.0f); // exactly zero while off
}

TEST (AudioCallback, EmptyBlocksPublishNothing)
{
    Prepared p;
    p.prepare();
    p.processor.showMeters ({ .inputDb = 1.0f, .outputDb = 2.0f });

    juce::AudioBuffer<float> empty (2, 0);
    p.process (empty);
    EXPECT_EQ (p.processor.meters().inputDb, 1.0f);
    EXPECT_EQ (p.processor.meters().outputDb, 2.0f);
}

// The colour meter falls at one rate in time, whatever the host's block size.
TEST (AudioCallback, ColourMeterFallsAtOneRateWhateverTheBlockSize)
{
    auto colourAfterSilence = [] (int block)
    {
        Prepared p;
        setParam (p.processor, "desk", 5.0f);
        setParam (p.processor, "drive", 24.0f);
        p.prepare (block);
        for (int pos = 0; pos < 12288; pos += block)
        {
            auto loud = stereoSines (block, pos, 0.9f, 0.9f);
            p.process (loud);
        }
        const float driven = p.processor.meters().colourDb;
        for (int pos = 0; pos < 4096; pos += block)
        {
            juce::AudioBuffer<float> silence (2, block);
            silence.clear();
            p.process (silence);
        }
        EXPECT_GT (driven, -30.0f);
        return p.processor.meters().colourDb;
    };
    // A fall of 15 % of the way per 512 samples: once a block of 64 would be
    // near the bottom by now, once a block of 4096 still near the top.
    const float fromLong = colourAfterSilence (512);
    EXPECT_LT (fromLong, -40.0f);
    EXPECT_NEAR (colourAfterSilence (64), fromLong, 3.0f);
    EXPECT_NEAR (colourAfterSilence (256), fromLong, 3.0f);
}
