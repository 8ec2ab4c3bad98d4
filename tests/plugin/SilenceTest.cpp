// A silent track costs next to nothing once every memory has come to rest;
// what it plays must not change by a single bit for that.

#include "ProcessorFixture.h"

#include <cstring>
#include <vector>

namespace
{
// Everything in that keeps memories: filters, bands, compressor, gate,
// drive, Mix below 100 % (the dry path runs), crosstalk, Drift.
void busySettings (ConsoleProcessor& p, int desk)
{
    setParam (p, "desk", (float) desk);
    setParam (p, "drive", 9.0f);
    setParam (p, "hpf", 0.4f);
    setParam (p, "lpf", 0.6f);
    for (const char* id : { "lf_gain", "lmf_gain", "hmf_gain", "hf_gain" })
        setParam (p, id, 5.0f);
    setParam (p, "comp_on", 1.0f);
    setParam (p, "comp_thresh", -30.0f);
    setParam (p, "comp_release", desk % 2 == 0 ? 0.5f : 1.0f); // odd desks: Auto, which keeps a long average
    setParam (p, "gate_on", 1.0f);
    setParam (p, "gate_thresh", -40.0f);
    setParam (p, "mix", 70.0f);
    setParam (p, "drift", 100.0f);
    setParam (p, "crosstalk", 60.0f);
}

struct Meters
{
    float in, out, colour, gr, gate, match;
    explicit Meters (const ConsoleProcessor& p) : Meters (p.meters()) {}
    explicit Meters (const cs::StripMeters& m)
        : in (m.inputDb), out (m.outputDb), colour (m.colourDb), gr (m.grDb), gate (m.gateDb), match (m.matchDb)
    {
    }
    bool operator== (const Meters& o) const
    {
        return in == o.in && out == o.out && colour == o.colour && gr == o.gr && gate == o.gate && match == o.match;
    }
};

// Sound, then silences of these lengths (in blocks), each followed by sound;
// the envelopes of a compressor that was working take 7 to 16 s to come to
// rest (about 40 s with Auto release), so only the last gap skips much.
const int gaps[] = { 1, 3, 40, 200, 700, 6000 };
}

TEST (Silence, SkippingItChangesNoBitOnAnyDesk)
{
    for (int desk = 0; desk < 6; ++desk)
    {
        SCOPED_TRACE (desk);
        ConsoleProcessor skipping, running;
        running.setSkipsSilence (false);
        for (auto* p : { &skipping, &running })
        {
            busySettings (*p, desk);
            p->setSeed (4711);
            p->prepareToPlay (48000.0, 512);
        }

        juce::Random random (desk);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> a (2, 512), b (2, 512);
        int64_t block = 0;
        auto play = [&] (int blocks, bool sound)
        {
            for (int k = 0; k < blocks; ++k, ++block)
            {
                // Hosts cut blocks short at automation points: sizes vary.
                const int n = block % 7 == 3 ? 100 + (int) (block % 300) : 512;
                a.setSize (2, n, false, false, true);
                b.setSize (2, n, false, false, true);
                if (sound)
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < n; ++i)
                            a.setSample (c, i, 0.3f * (random.nextFloat() - 0.5f) + 0.2f * std::sin (0.02f * (float) i));
                else
                    a.clear();
                b.makeCopyOf (a, true);
                skipping.processBlock (a, midi);
                running.processBlock (b, midi);
                for (int c = 0; c < 2; ++c)
                    ASSERT_EQ (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) n), 0)
                        << "block " << block << " side " << c << (sound ? " (sound)" : " (silence)");
                ASSERT_TRUE (Meters (skipping) == Meters (running)) << "block " << block;
            }
        };
        play (60, true);
        for (int gap : gaps)
        {
            play (gap, false);
            play (30, true);
        }
        EXPECT_GT (skipping.silentBlocksSkipped(), 1000) << "the long silences were never skipped";
        EXPECT_EQ (running.silentBlocksSkipped(), 0);
    }
}

// Hiss plays through silence, so it never rests; nor does a moving knob.
TEST (Silence, HissAndMovingKnobsAreNeverSkipped)
{
    ConsoleProcessor processor;
    busySettings (processor, 2);
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int k = 0; k < 400; ++k)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
    const auto skipped = processor.silentBlocksSkipped();
    ASSERT_GT (skipped, 100); // the gate closes from open in about 2.7 s

    setParam (processor, "noise", 1.0f);
    float loudest = 0.0f;
    for (int k = 0; k < 50; ++k)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        loudest = juce::jmax (loudest, buffer.getMagnitude (0, 0, 512));
    }
    EXPECT_GT (loudest, 0.0f) << "the hiss is silent";
    EXPECT_EQ (processor.silentBlocksSkipped(), skipped);

    setParam (processor, "noise", 0.0f);
    for (int k = 0; k < 50; ++k)
    {
        setParam (processor, "output", (float) (k % 2)); // automation during silence
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
    EXPECT_EQ (processor.silentBlocksSkipped(), skipped);
}
