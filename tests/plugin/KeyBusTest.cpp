// The key input as a host meets it: which layouts are taken, and that the
// key's channels reach the detectors and nothing else.

#include "ProcessorFixture.h"

namespace
{
using Set = juce::AudioChannelSet;
constexpr double rate = 48000.0;

// A steady tone on the main input's channels and, from frame `keyFrom` on, a
// loud one on the key's, through a keyed gate; the output's level, in dB,
// over the last half of two seconds (a gate 60 dB deep, open as it starts,
// takes most of a second to close).
double keyedGateLevel (ConsoleProcessor& processor, int mainChannels, int keyChannels, int keyFrom)
{
    plainChannel (processor, solid);
    setParam (processor, "gate_on", 1.0f);
    setParam (processor, "gate_key", 1.0f);
    setParam (processor, "gate_thresh", -30.0f);
    setParam (processor, "gate_range", 60.0f);
    processor.prepareToPlay (rate, 512);
    juce::AudioBuffer<float> buffer (juce::jmax (2, mainChannels + keyChannels), 512);
    juce::MidiBuffer midi;
    double sum = 0.0;
    int counted = 0;
    for (int pos = 0; pos < 96000; pos += 512)
    {
        buffer.clear();
        for (int i = 0; i < 512; ++i)
        {
            const float tone = 0.1f * (float) std::sin (2.0 * M_PI * 440.0 * (pos + i) / rate);
            const float key = pos + i >= keyFrom ? 0.5f * (float) std::sin (2.0 * M_PI * 2000.0 * (pos + i) / rate) : 0.0f;
            for (int c = 0; c < mainChannels; ++c)
                buffer.setSample (c, i, tone);
            for (int c = 0; c < keyChannels; ++c)
                buffer.setSample (mainChannels + c, i, key);
        }
        processor.processBlock (buffer, midi);
        if (pos >= 48000)
            for (int i = 0; i < 512; ++i, ++counted)
                sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
    }
    return 10.0 * std::log10 (sum / counted + 1e-30);
}
} // namespace

TEST (KeyBus, IsAnOptionalMonoOrStereoInput)
{
    ConsoleProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 2);
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Key");
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabled()); // a host that offers no side-chain sees today's layout
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);

    const struct
    {
        Set in, out, key;
        bool accepted;
    } cases[] = {
        { Set::stereo(), Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), Set::mono(), true },
        { Set::mono(), Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), Set::create5point1(), false },
        { Set::stereo(), Set::mono(), Set::stereo(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (makeLayout (c.in, c.out, c.key)), c.accepted)
            << c.in.getDescription() << " + " << c.key.getDescription() << " -> " << c.out.getDescription();
}

// Every layout: silent key, gate shut; key sounding, gate open at the tone's level.
TEST (KeyBus, TheKeysChannelsOpenAKeyedGateInEveryLayout)
{
    const struct
    {
        Set in, out, key;
    } layouts[] = {
        { Set::stereo(), Set::stereo(), Set::stereo() },
        { Set::stereo(), Set::stereo(), Set::mono() },
        { Set::mono(), Set::stereo(), Set::stereo() },
        { Set::mono(), Set::mono(), Set::mono() },
    };
    for (const auto& l : layouts)
    {
        SCOPED_TRACE (l.in.getDescription() + " + " + l.key.getDescription());
        for (const bool keySounds : { false, true })
        {
            ConsoleProcessor processor;
            ASSERT_TRUE (processor.setBusesLayout (makeLayout (l.in, l.out, l.key)));
            const double level = keyedGateLevel (processor, l.in.size(), l.key.size(), keySounds ? 0 : 1 << 30);
            if (keySounds)
                EXPECT_NEAR (level, -23.0, 1.0); // the tone's own level
            else
                EXPECT_LT (level, -75.0);
        }
    }
}

// With the key switches off, a mono track with a stereo key plays exactly
// as a mono track without one: the key's channels are never the track's.
TEST (KeyBus, AKeyIsNeverReadAsTheTrack)
{
    ConsoleProcessor keyed, plain;
    ASSERT_TRUE (keyed.setBusesLayout (makeLayout (Set::mono(), Set::stereo(), Set::stereo())));
    ASSERT_TRUE (plain.setBusesLayout (makeLayout (Set::mono(), Set::stereo())));
    keyed.setSeed (5);
    plain.setSeed (5);
    for (auto* p : { &keyed, &plain })
    {
        setParam (*p, "drive", 12.0f);
        p->prepareToPlay (rate, 256);
    }
    juce::AudioBuffer<float> withKey (3, 256), without (2, 256);
    juce::MidiBuffer midi;
    for (int pos = 0; pos < 4096; pos += 256)
    {
        withKey.clear();
        without.clear();
        for (int i = 0; i < 256; ++i)
        {
            const float x = 0.3f * (float) std::sin (0.02 * (pos + i));
            withKey.setSample (0, i, x);
            withKey.setSample (1, i, 0.9f);
            withKey.setSample (2, i, -0.9f);
            without.setSample (0, i, x);
        }
        keyed.processBlock (withKey, midi);
        plain.processBlock (without, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (withKey.getSample (c, i), without.getSample (c, i)) << "channel " << c << " at " << pos + i;
    }
}

// The key switches say how the track was routed: a preset leaves them as
// they are and is not edited by them; the song keeps them.
TEST (KeyBus, TheSwitchesAreKeptWithTheSongAndLeftAloneByPresets)
{
    ConsoleProcessor processor;
    const char* switches[] = { "comp_key", "gate_key", "key_listen" };
    for (const char* id : switches)
        setParam (processor, id, 1.0f);
    processor.bank.load (7);
    for (const char* id : switches)
        EXPECT_EQ (processor.apvts.getRawParameterValue (id)->load(), 1.0f) << id;
    EXPECT_FALSE (processor.bank.isEdited());

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    ConsoleProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    for (const char* id : switches)
        EXPECT_EQ (restored.apvts.getRawParameterValue (id)->load(), 1.0f) << id;
}
