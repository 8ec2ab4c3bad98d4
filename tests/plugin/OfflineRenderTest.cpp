// An export as hosts run one: the session plays in real time, the host
// renders offline (an LV2 host's freewheel or a VST3 host's offline
// processing, told block by block, or a VST3 host that prepares again for
// it), then plays on. Every export plays as the renderer does, bit for bit
// from its first sample and with no fade, and the latency the host hears
// never moves.

#include "ProcessorFixture.h"
#include "TestMaterial.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

struct Setting
{
    const char* id;
    float value;
};

std::unique_ptr<ConsoleProcessor> made (const std::vector<Setting>& settings)
{
    auto p = std::make_unique<ConsoleProcessor>();
    p->setSeed (777);
    for (const auto& s : settings)
        setParam (*p, s.id, s.value);
    return p;
}

// The input played in blocks of `blockSize`, followed by the latency's worth
// of silence, as a host's export runs it; what came out.
juce::AudioBuffer<float> play (ConsoleProcessor& processor, const juce::AudioBuffer<float>& in, int blockSize)
{
    const int latency = processor.getLatencySamples();
    juce::AudioBuffer<float> out (2, in.getNumSamples() + latency);
    out.clear();
    for (int c = 0; c < 2; ++c)
        out.copyFrom (c, 0, in, c, 0, in.getNumSamples());
    juce::MidiBuffer midi;
    for (int pos = 0; pos < out.getNumSamples(); pos += blockSize)
    {
        juce::AudioBuffer<float> part (out.getArrayOfWritePointers(), 2, pos,
                                       juce::jmin (blockSize, out.getNumSamples() - pos));
        processor.processBlock (part, midi);
    }
    return out;
}

// The output with the latency taken out, as a host's export and the renderer write it.
juce::AudioBuffer<float> lined (const juce::AudioBuffer<float>& out, int latency)
{
    juce::AudioBuffer<float> b (2, out.getNumSamples() - latency);
    for (int c = 0; c < 2; ++c)
        b.copyFrom (c, 0, out, c, latency, b.getNumSamples());
    return b;
}

// The same bits in the first `length` samples (all of them by default) and the same length.
bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int length = -1)
{
    if (a.getNumSamples() != b.getNumSamples())
        return false;
    const int n = length < 0 ? a.getNumSamples() : length;
    for (int c = 0; c < 2; ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) n) != 0)
            return false;
    return true;
}

float peak (const juce::AudioBuffer<float>& b, int from, int length)
{
    return juce::jmax (b.getMagnitude (0, from, length), b.getMagnitude (1, from, length));
}

// A steady tone from the first sample, then a drum loop.
juce::AudioBuffer<float> exportMaterial()
{
    const auto drums = material::make (material::Kind::drumLoop, rate, 1.0);
    const int toneLength = (int) (0.2 * rate);
    juce::AudioBuffer<float> in (2, toneLength + drums.getNumSamples());
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < toneLength; ++i)
            in.setSample (c, i, 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate));
        in.copyFrom (c, toneLength, drums, c, 0, drums.getNumSamples());
    }
    return in;
}

enum class HostWay
{
    toldByBlock,    // the offline flag changes just before a block
    preparedAgain   // the host prepares the plug-in again once offline
};
} // namespace

TEST (OfflineRender, EveryExportOfASessionPlaysAsTheRendererBitForBit)
{
    const struct
    {
        const char* name;
        std::vector<Setting> settings;
        bool hiss;
    } sessions[] = {
        { "a new instance (Standard, Clean offline)", { { "desk", 3.0f }, { "drive", 12.0f } }, false },
        { "Clean, Standard offline, gain match",
          { { "quality", 2.0f }, { "render_quality", 1.0f }, { "drive", 6.0f }, { "gain_match", 1.0f } }, false },
        { "as in real time", { { "render_quality", 0.0f }, { "desk", 5.0f }, { "drive", 9.0f } }, false },
        { "High, Clean offline, hiss, compressor, gain match, mix",
          { { "quality", 1.0f }, { "render_quality", 3.0f }, { "noise", 1.0f }, { "comp_on", 1.0f },
            { "comp_thresh", -30.0f }, { "gain_match", 1.0f }, { "mix", 60.0f }, { "gate_on", 1.0f } },
          true },
        { "Standard, High offline, hiss", { { "render_quality", 2.0f }, { "noise", 1.0f }, { "drive", 12.0f } }, true },
    };
    const auto exportIn = exportMaterial();
    const auto between = material::make (material::Kind::vocalTone, rate, 0.4);
    for (const auto& session : sessions)
        for (const int blockSize : { 512, 100 })
            for (const auto way : { HostWay::toldByBlock, HostWay::preparedAgain })
            {
                SCOPED_TRACE (juce::String (session.name) + ", blocks of " + juce::String (blockSize)
                              + (way == HostWay::toldByBlock ? ", told by block" : ", prepared again"));
                // The renderer's way: offline from the start, at the offline quality's own latency.
                auto renderer = made (session.settings);
                renderer->setOfflineOnly (true);
                renderer->setNonRealtime (true);
                renderer->prepareToPlay (rate, blockSize);
                const auto rendered = lined (play (*renderer, exportIn, blockSize), renderer->getLatencySamples());

                auto host = made (session.settings);
                host->prepareToPlay (rate, blockSize);
                const int latency = host->getLatencySamples();
                juce::AudioBuffer<float> first;
                for (int round = 0; round < 3; ++round)
                {
                    play (*host, between, blockSize);
                    host->setNonRealtime (true);
                    if (way == HostWay::preparedAgain)
                        host->prepareToPlay (rate, blockSize);
                    host->timerCallback();
                    ASSERT_EQ (host->getLatencySamples(), latency) << "offline as in real time";
                    const auto exported = play (*host, exportIn, blockSize);
                    if (round == 0)
                        first = exported;
                    EXPECT_TRUE (sameBits (exported, first)) << "export " << round + 1;
                    // The hiss's draws for the right side follow the length of the last block, which
                    // the padded latency makes longer; before it the bits are the renderer's.
                    const int sameUpTo = session.hiss ? exportIn.getNumSamples() - blockSize : exportIn.getNumSamples();
                    EXPECT_TRUE (sameBits (lined (exported, latency), rendered, sameUpTo)) << "export " << round + 1;
                    // The tone plays at its level throughout its first 0.1 s: no fade through silence.
                    const float steady = peak (exported, latency + 4800, 4800);
                    float dip = steady;
                    for (int at = latency; at < latency + 4800; at += 120)
                        dip = juce::jmin (dip, peak (exported, at, 120));
                    EXPECT_GT (dip, 0.5f * steady) << "export " << round + 1;
                    host->setNonRealtime (false);
                    host->timerCallback();
                    EXPECT_EQ (host->getLatencySamples(), latency) << "back in real time";
                }
            }
}

// Back in real time the session plays as a fresh real-time instance does
// from that block on: nothing of the export is left in the strip.
TEST (OfflineRender, PlayingOnAfterAnExportOwesNothingToIt)
{
    const std::vector<Setting> settings { { "quality", 0.0f }, { "render_quality", 3.0f }, { "drive", 12.0f } };
    const auto in = material::make (material::Kind::vocalTone, rate, 0.5);
    auto fresh = made (settings);
    fresh->prepareToPlay (rate, 256);
    const auto reference = play (*fresh, in, 256);

    auto host = made (settings);
    host->prepareToPlay (rate, 256);
    host->setNonRealtime (true);
    play (*host, exportMaterial(), 256);
    host->setNonRealtime (false);
    EXPECT_TRUE (sameBits (play (*host, in, 256), reference));
}
