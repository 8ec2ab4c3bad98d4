// Dry and processed signals line up: Mix sums in phase at every setting,
// Compare switches without a shift, and the latency the host is told is the
// delay a tone really takes.

#include "DeskTable.h"
#include "ProcessorFixture.h"
#include "FrequencyMeasures.h"

#include <vector>

namespace
{
std::vector<float> whiteNoise (size_t n, float amplitude)
{
    juce::Random random (77);
    std::vector<float> x (n);
    for (auto& v : x)
        v = amplitude * (random.nextFloat() * 2.0f - 1.0f);
    return x;
}

std::vector<float> sine (size_t n, double freq, double rate, float amplitude)
{
    std::vector<float> x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = amplitude * (float) std::sin (2.0 * M_PI * freq * (double) i / rate);
    return x;
}

// The input on both sides of a fresh stereo processor, in 512-sample blocks;
// the left output.
std::vector<float> render (ConsoleProcessor& processor, const std::vector<float>& input, double rate)
{
    processor.prepareToPlay (rate, 512);
    std::vector<float> out (input.size());
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (size_t pos = 0; pos < input.size(); pos += 512)
    {
        const int n = (int) std::min<size_t> (512, input.size() - pos);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
        for (int c = 0; c < 2; ++c)
            std::copy (input.begin() + (long) pos, input.begin() + (long) pos + n, block.getWritePointer (c));
        processor.processBlock (block, midi);
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, out.begin() + (long) pos);
    }
    return out;
}
} // namespace

// Parallel settings: at Mix m the response to white noise never falls more
// than 1 dB below the in-phase sum (1 - m) + m |H100|, 20 Hz to 16 kHz.
TEST (Alignment, MixSumsDryAndProcessedInPhase)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int desk = 0; desk < 6; ++desk)
        {
            SCOPED_TRACE (juce::String (cs::desk (desk).name) + " at " + juce::String (rate));
            const auto noise = whiteNoise ((size_t) (1.5 * rate), 0.1f);
            auto responseAt = [&] (float mix)
            {
                ConsoleProcessor processor;
                plainChannel (processor, desk);
                setParam (processor, "mix", mix);
                return Spectra::transferMagnitude (noise, render (processor, noise, rate));
            };
            const auto wet = responseAt (100.0f);
            for (float mix : { 50.0f, 30.0f })
            {
                const auto mixed = responseAt (mix);
                const double m = mix * 0.01;
                double worst = 0.0, worstHz = 0.0;
                for (size_t k = 1; k < wet.size(); ++k)
                {
                    const double hz = (double) k * rate / Spectra::size;
                    if (hz < 20.0 || hz > 16000.0)
                        continue;
                    const double below = 20.0 * std::log10 (((1.0 - m) + m * wet[k]) / mixed[k]);
                    if (below > worst)
                    {
                        worst = below;
                        worstHz = hz;
                    }
                }
                EXPECT_LT (worst, 1.0) << "mix " << mix << ": " << worst << " dB below the in-phase sum at "
                                       << worstHz << " Hz";
            }
        }
}

// The latency reported to the host is the delay of a 1 kHz tone through the
// channel, to the nearest sample, on every desk and at every rate: each desk is
// padded to the slowest desk's delay, so the latency is one number per rate.
TEST (Alignment, ReportedLatencyIsTheDelayOfAOneKilohertzToneOnEveryDesk)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        int latencies[6];
        for (int desk = 0; desk < 6; ++desk)
        {
            SCOPED_TRACE (juce::String (cs::desk (desk).name) + " at " + juce::String (rate));
            ConsoleProcessor processor;
            plainChannel (processor, desk);
            const auto tone = sine ((size_t) rate / 2, 1000.0, rate, 0.25f);
            const auto out = render (processor, tone, rate);
            latencies[desk] = processor.getLatencySamples();
            EXPECT_GT (latencies[desk], 0);
            const double delay = phaseDelay (tone, out, (size_t) rate / 4, 1000.0, rate);
            EXPECT_NEAR (delay, (double) latencies[desk], 0.5);
        }
        for (int desk = 1; desk < 6; ++desk)
            EXPECT_EQ (latencies[desk], latencies[0]) << rate;
    }
}

// Compare plays the dry signal on the processed signal's time line: switched
// in, a tone keeps its place (give or take the desk's own filters' phase).
TEST (Alignment, CompareKeepsTheProcessedSignalsTimeLine)
{
    const double rate = 48000.0;
    for (int desk = 0; desk < 6; ++desk)
        for (double freq : { 1000.0, 5000.0 })
        {
            SCOPED_TRACE (juce::String (cs::desk (desk).name) + " at " + juce::String (freq) + " Hz");
            const auto tone = sine (24000, freq, rate, 0.25f);
            std::vector<float> outputs[2];
            for (int compare = 0; compare < 2; ++compare)
            {
                ConsoleProcessor processor;
                plainChannel (processor, desk);
                setParam (processor, "compare", (float) compare);
                outputs[compare] = render (processor, tone, rate);
            }
            // Measured against the processed output itself, so that no turn of the tone's phase hides a shift.
            EXPECT_NEAR (phaseDelay (outputs[0], outputs[1], 12000, freq, rate), 0.0, 1.0);
        }
}

// Moving Mix down from 100 % brings in a dry signal that had not been needed:
// after the Mix glide the output is what it would be had the dry path run
// all along.
TEST (Alignment, MixMovedFromFullyWetBringsTheDryPathInAsIfItHadRunAllAlong)
{
    const double rate = 48000.0;
    const auto noise = whiteNoise (48000, 0.2f);
    auto renderMovingMix = [&] (float before)
    {
        ConsoleProcessor processor;
        processor.setSeed (99);
        setParam (processor, "mix", before);
        processor.prepareToPlay (rate, 256);
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (size_t pos = 0; pos + 256 <= noise.size(); pos += 256)
        {
            if (pos == 24064)
                setParam (processor, "mix", 50.0f);
            for (int c = 0; c < 2; ++c)
                std::copy (noise.begin() + (long) pos, noise.begin() + (long) pos + 256, buffer.getWritePointer (c));
            processor.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
        }
        return out;
    };
    const auto fromWet = renderMovingMix (100.0f);
    const auto fromAlmostWet = renderMovingMix (99.9f); // the dry path runs from the start
    for (size_t i = 24064 + 1440; i < fromWet.size(); ++i)
        ASSERT_NEAR (fromWet[i], fromAlmostWet[i], 1e-5f) << "sample " << i;
}
